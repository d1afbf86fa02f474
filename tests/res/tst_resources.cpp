// The pictures, icons and cursor as the program finds them: loaded from the resources compiled
// into this executable through the static library, never from the source tree.

#include "res/resources.h"
#include "tests/support/suiteguard.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QResource>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <optional>

namespace {

QImage Load(const QString &path)
{
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

// Lowest and highest alpha over the whole image.
std::pair<int, int> AlphaRange(const QImage &image)
{
    int low = 255;
    int high = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            low = std::min(low, qAlpha(line[x]));
            high = std::max(high, qAlpha(line[x]));
        }
    }
    return {low, high};
}

// Mean over all pixels of the largest difference of one colour channel, alpha included.
double MeanDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return sum / (a.width() * a.height());
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void pictures_data();
    void pictures();
    void equalPairs_data();
    void equalPairs();
    void transparentSkin();
    void mouseCatchers_data();
    void mouseCatchers();
    void skins_data();
    void skins();
    void icons_data();
    void icons();
    void blinkPartnerStandsOut();
    void handCursor();
    void unknownIds();
    void releasedPagesReadBack();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestResources::pictures_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QSize>("size");

    QTest::newRow("130 skin 无 A") << 130 << QSize(1024, 767);
    QTest::newRow("153 skin 无 B") << 153 << QSize(1024, 767);
    QTest::newRow("156 skin 美女 A") << 156 << QSize(742, 972);
    QTest::newRow("157 skin 美女 B") << 157 << QSize(742, 972);
    QTest::newRow("159 skin 帅哥") << 159 << QSize(1023, 692);
    QTest::newRow("160 skin 古人") << 160 << QSize(780, 520);
    QTest::newRow("158 skin 风景") << 158 << QSize(960, 600);
    QTest::newRow("133 collapse") << 133 << QSize(127, 125);
    QTest::newRow("134 expand") << 134 << QSize(127, 125);
    QTest::newRow("151 expand red") << 151 << QSize(127, 125);
    QTest::newRow("132 drag handle") << 132 << QSize(829, 604);
    QTest::newRow("135 previous month") << 135 << QSize(247, 255);
    QTest::newRow("138 next month") << 138 << QSize(247, 255);
    QTest::newRow("136 previous year") << 136 << QSize(633, 458);
    QTest::newRow("137 next year") << 137 << QSize(633, 458);
    QTest::newRow("140 title background") << 140 << QSize(142, 34);
    QTest::newRow("146 full view") << 146 << QSize(866, 663);
    QTest::newRow("147 restore") << 147 << QSize(866, 663);
    QTest::newRow("154 resize") << 154 << QSize(484, 356);
    QTest::newRow("155 overlay") << 155 << QSize(57, 55);
}

void TestResources::pictures()
{
    QFETCH(int, id);
    QFETCH(QSize, size);

    const QString path = PicturePath(id);
    QCOMPARE(path, QStringLiteral(":/png/%1.png").arg(id));
    QVERIFY2(QFile::exists(path), qPrintable(path + QStringLiteral(" is not compiled in")));
    const QImage image(path);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), size);
    // Decoded as 32 bits with alpha, even where every pixel is opaque.
    QVERIFY(image.hasAlphaChannel());
    QCOMPARE(image.depth(), 32);
}

void TestResources::equalPairs_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");

    QTest::newRow("无: 153 equals 130") << 130 << 153;
    QTest::newRow("美女: 157 equals 156") << 156 << 157;
}

void TestResources::equalPairs()
{
    QFETCH(int, a);
    QFETCH(int, b);

    const QImage first = Load(PicturePath(a));
    const QImage second = Load(PicturePath(b));
    QVERIFY(!first.isNull());
    QCOMPARE(second, first);
}

void TestResources::transparentSkin()
{
    const QImage skin = Load(PicturePath(130));
    QVERIFY(!skin.isNull());
    QCOMPARE(AlphaRange(skin), std::make_pair(0, 0));
}

void TestResources::mouseCatchers_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("maxAlpha");

    QTest::newRow("140 title background, alpha at most 2") << 140 << 2;
    QTest::newRow("155 overlay, alpha at most 1") << 155 << 1;
}

// Invisible, yet every pixel above zero so that the whole region takes the mouse.
void TestResources::mouseCatchers()
{
    QFETCH(int, id);
    QFETCH(int, maxAlpha);

    const QImage image = Load(PicturePath(id));
    QVERIFY(!image.isNull());
    const auto [low, high] = AlphaRange(image);
    QVERIFY2(high <= maxAlpha, qPrintable(QStringLiteral("highest alpha %1").arg(high)));
    QVERIFY2(low >= 1, qPrintable(QStringLiteral("lowest alpha %1").arg(low)));
}

void TestResources::skins_data()
{
    QTest::addColumn<int>("id");

    QTest::newRow("156 美女") << 156;
    QTest::newRow("159 帅哥") << 159;
    QTest::newRow("160 古人") << 160;
    QTest::newRow("158 风景") << 158;
}

// A themed skin is a picture, not a colour field, and covers the whole window image but for
// the top-left unit of the calendar's 8 by 9.5 unit grid, where the move icon drawn before the
// skin shows through.
void TestResources::skins()
{
    QFETCH(int, id);

    const QImage skin = Load(PicturePath(id));
    QVERIFY(!skin.isNull());
    const int unitWidth = skin.width() / 8;
    const int unitHeight = int(skin.height() / 9.5);
    QCOMPARE(qAlpha(skin.pixel(unitWidth / 2, unitHeight / 2)), 0);
    QCOMPARE(qAlpha(skin.pixel(unitWidth + 2, unitHeight / 2)), 255);
    QCOMPARE(qAlpha(skin.pixel(unitWidth / 2, unitHeight + 2)), 255);
    QImage rest = skin.copy();
    QPainter cover(&rest);
    cover.setCompositionMode(QPainter::CompositionMode_Source);
    cover.fillRect(0, 0, unitWidth + 1, unitHeight + 1, Qt::white);
    cover.end();
    QCOMPARE(AlphaRange(rest), std::make_pair(255, 255));

    QSet<QRgb> colours;
    for (int y = 0; y < skin.height(); y += 2)
        for (int x = 0; x < skin.width(); x += 2)
            colours.insert(skin.pixel(x, y));
    QVERIFY2(colours.size() > 2000, qPrintable(QStringLiteral("%1 colours").arg(colours.size())));

    // Light enough at the top for the black title and at the foot for the red reminder lines.
    for (const double band : {0.05, 0.92}) {
        const int y = int(band * skin.height());
        double lightness = 0;
        for (int x = 0; x < skin.width(); ++x)
            lightness += QColor(skin.pixel(x, y)).lightnessF();
        QVERIFY2(lightness / skin.width() > 0.6,
                 qPrintable(QStringLiteral("row %1 is too dark").arg(y)));
    }
}

void TestResources::icons_data()
{
    QTest::addColumn<int>("id");

    QTest::newRow("128 program icon") << 128;
    QTest::newRow("161 blink partner") << 161;
}

void TestResources::icons()
{
    QFETCH(int, id);

    const QStringList paths = IconPaths(id);
    QList<int> sizes;
    for (const QString &path : paths) {
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.width(), image.height());
        QVERIFY(image.hasAlphaChannel());
        sizes.append(image.width());
    }
    for (int wanted : {16, 22, 32, 48, 256})
        QVERIFY2(sizes.contains(wanted), qPrintable(QStringLiteral("no %1 px size").arg(wanted)));
    QVERIFY(std::is_sorted(sizes.cbegin(), sizes.cend()));

    QCOMPARE(IconPath(id), paths.last());
    QCOMPARE(QImage(IconPath(id)).width(), 256);
}

// The tray alternates 128 and 161 while a reminder shows; the change must catch the eye at
// every size, the 16 pixel tray size above all.
void TestResources::blinkPartnerStandsOut()
{
    const QStringList normal = IconPaths(128);
    const QStringList blink = IconPaths(161);
    QCOMPARE(blink.size(), normal.size());
    for (int i = 0; i < normal.size(); ++i) {
        const QImage a = Load(normal[i]);
        const QImage b = Load(blink[i]);
        QCOMPARE(b.size(), a.size());
        const double difference = MeanDifference(a, b);
        QVERIFY2(difference > 40, qPrintable(QStringLiteral("%1: mean difference %2")
                                                 .arg(normal[i]).arg(difference)));
    }
}

void TestResources::handCursor()
{
    const QString path = CursorPath(131);
    QCOMPARE(path, QStringLiteral(":/cursors/131.png"));
    const QImage cursor = Load(path);
    QVERIFY(!cursor.isNull());
    QCOMPARE(cursor.size(), QSize(32, 32));
    QCOMPARE(qAlpha(cursor.pixel(kHandHotSpotX, kHandHotSpotY)), 255);

    // The hot spot is the fingertip: the top row holds only the tip of the finger.
    for (int x = 0; x < cursor.width(); ++x) {
        if (qAlpha(cursor.pixel(x, 0)) > 0)
            QVERIFY2(std::abs(x - kHandHotSpotX) <= 2,
                     qPrintable(QStringLiteral("pixel (%1, 0) is drawn").arg(x)));
    }
}

void TestResources::unknownIds()
{
    QVERIFY(PicturePath(131).isEmpty());
    QVERIFY(PicturePath(161).isEmpty());
    QVERIFY(PicturePath(0).isEmpty());
    QVERIFY(IconPaths(130).isEmpty());
    QVERIFY(IconPath(131).isEmpty());
    QVERIFY(CursorPath(128).isEmpty());
}

namespace {

// Resident kB of this process's mapping that holds address, from /proc/self/smaps; -1 when
// none does or the file cannot be read.
qint64 ResidentKbAt(const void *address)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    const auto at = quintptr(address);
    bool inside = false;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        if (dash > 0 && space > dash) {
            bool okBegin = false, okEnd = false;
            const quintptr begin = line.left(dash).toULongLong(&okBegin, 16);
            const quintptr end = line.mid(dash + 1, space - dash - 1).toULongLong(&okEnd, 16);
            if (okBegin && okEnd) {
                inside = begin <= at && at < end;
                continue;
            }
        }
        if (inside && line.startsWith("Rss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

// Released pages come back as the same bytes when the file is read again, and they do leave
// the process: the largest picture's pages are resident after a read and not after a release.
void TestResources::releasedPagesReadBack()
{
    const QString largest = PicturePath(kPngSkinAncient);
    QFile file(largest);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before(file.readAll()); // a deep copy: the file's bytes are the resource's
    file.close();
    QVERIFY(before.size() > 600 * 1024);

    const QResource resource(largest);
    const qint64 read = ResidentKbAt(resource.data());
    if (read < 0)
        QSKIP("no /proc/self/smaps here");
    ReleaseResourcePages(largest);
    const qint64 released = ResidentKbAt(resource.data());
    QVERIFY2(read - released > 500,
             qPrintable(QStringLiteral("%1 kB resident after the read, %2 kB after the release")
                            .arg(read)
                            .arg(released)));
    for (int id : kCalendarPictures)
        ReleaseResourcePages(PicturePath(id));
    ReleaseResourcePages(QStringLiteral(":/no/such/file.png"));
    ReleaseResourcePages(QString());

    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    for (int id : kCalendarPictures)
        QVERIFY2(!Load(PicturePath(id)).isNull(), qPrintable(PicturePath(id)));
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
