#include "platform/layeredwindow.h"
#include "tests/support/suiteguard.h"

#include <QApplication>
#include <QBackingStore>
#include <QPainter>
#include <QTest>

#include <optional>

namespace {

constexpr QSize kSize(240, 160);
// A band at the bottom, as the rotating reminder lines are.
constexpr QRect kLines(20, 120, 200, 30);

// A calendar-like image: discs on transparency, text in the band at the bottom. lines and marks
// vary what the band and a disc above it show, keeping the footprint; hole punches a
// transparent square into the band, which changes it.
QImage Picture(qreal dpr, int lines, int marks, bool hole = false)
{
    QImage image(kSize * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 110, 200));
    for (int i = 0; i < 4; ++i)
        painter.drawEllipse(QRectF(10 + 55 * i, 20, 45, 45));
    painter.setBrush(QColor(200, 30 + 40 * marks, 30, 160 + marks));
    painter.drawEllipse(QRectF(30, 75, 30, 30));
    painter.fillRect(kLines, QColor(250, 250, 240, 200));
    painter.setPen(QColor(220, 0, 0));
    painter.drawText(kLines, Qt::AlignCenter, QStringLiteral("line %1").arg(lines));
    if (hole) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(kLines.left() + 5, kLines.top() + 5, 10, 10), Qt::transparent);
    }
    return image;
}

// What the window's backing store holds, the pixels the window system is shown.
QImage Shown(LayeredWindow &window)
{
    QApplication::processEvents();
    const auto *image = dynamic_cast<const QImage *>(window.backingStore()->paintDevice());
    return image ? image->copy() : QImage();
}

// What a window shows of image pushed to it alone.
QImage ShownAlone(const QImage &image)
{
    LayeredWindow window;
    window.Push(image, QPoint(30, 40));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return {};
    return Shown(window);
}

} // namespace

class TestLayeredWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void repaintsWhatTheHintSays_data();
    void repaintsWhatTheHintSays();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestLayeredWindow::repaintsWhatTheHintSays_data()
{
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<std::optional<QRegion>>("changed");
    QTest::addColumn<bool>("footprintMayChange");
    QTest::addColumn<bool>("hole");
    QTest::addColumn<bool>("rebuilt");

    const std::optional<QRegion> lines = QRegion(kLines);
    const std::optional<QRegion> anywhere;
    // The new image differs outside the band too (the red disc's colour): a repaint beyond the
    // band would show it.
    QTest::newRow("the lines alone, footprint kept") << 1.0 << lines << false << false << false;
    QTest::newRow("the lines alone, device pixel ratio 2") << 2.0 << lines << false << false << false;
    QTest::newRow("the lines, footprint may change and does") << 1.0 << lines << true << true << true;
    QTest::newRow("the lines, footprint may change but does not")
        << 1.0 << lines << true << false << false;
    QTest::newRow("no hint: everything, footprint kept") << 1.0 << anywhere << true << false << false;
    QTest::newRow("no hint: everything, footprint changed") << 1.0 << anywhere << true << true << true;
}

void TestLayeredWindow::repaintsWhatTheHintSays()
{
    QFETCH(qreal, dpr);
    QFETCH(std::optional<QRegion>, changed);
    QFETCH(bool, footprintMayChange);
    QFETCH(bool, hole);
    QFETCH(bool, rebuilt);

    const QImage first = Picture(dpr, 1, 1);
    const QImage second = Picture(dpr, 2, 3, hole);
    const QImage before = ShownAlone(first);
    const QImage full = ShownAlone(second);
    QVERIFY(!before.isNull() && !full.isNull());

    LayeredWindow window;
    window.Push(first, QPoint(30, 40));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(Shown(window), before);
    QCOMPARE(window.ShapeRebuilds(), 1);
    QCOMPARE(window.InputShape(), LayeredWindow::OpaqueRegion(first));

    window.Push(second, QPoint(30, 40), PushHint{changed, footprintMayChange});
    const QImage after = Shown(window);
    QCOMPARE(window.geometry(), QRect(QPoint(30, 40), kSize));
    QCOMPARE(window.ShapeRebuilds(), rebuilt ? 2 : 1);
    QCOMPARE(window.InputShape(), LayeredWindow::OpaqueRegion(rebuilt ? second : first));

    const QRect device = changed ? QRect(kLines.topLeft() * after.devicePixelRatio(),
                                         kLines.size() * after.devicePixelRatio())
                                 : after.rect();
    QCOMPARE(after.size(), before.size());
    QCOMPARE(full.size(), before.size());
    // Painting is clipped to the window's shape; what lies outside it is never shown.
    const qreal scale = after.devicePixelRatio();
    int differing = 0;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            if (!window.InputShape().contains(QPoint(int(x / scale), int(y / scale))))
                continue;
            const QRgb expected = device.contains(x, y) ? full.pixel(x, y) : before.pixel(x, y);
            if (after.pixel(x, y) != expected && differing++ < 5)
                qWarning("pixel %d,%d: %08x, expected %08x", x, y, after.pixel(x, y), expected);
        }
    }
    QCOMPARE(differing, 0);
    // The fixture changes the band and the rest both.
    QVERIFY(full.copy(device) != before.copy(device));
    QVERIFY(!changed || full != before);
}

QTEST_MAIN(TestLayeredWindow)
#include "tst_layeredwindow.moc"
