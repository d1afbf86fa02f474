#include "desk/deskpictures.h"
#include "res/resources.h"

#include <QApplication>
#include <QTest>

// The desk's pictures as it loads them: skins, calendar pictures and the program's icons.
class TestDeskPictures : public QObject
{
    Q_OBJECT

private slots:
    void skinsHoldEachPictureOnce_data();
    void skinsHoldEachPictureOnce();
    void iconPixmapsAsQtMakesThem_data();
    void iconPixmapsAsQtMakesThem();
};

void TestDeskPictures::skinsHoldEachPictureOnce_data()
{
    QTest::addColumn<int>("select");
    QTest::addColumn<bool>("shown");
    for (const Skin &skin : kSkins)
        QTest::addRow("skin %d", skin.select) << skin.select << true;
    QTest::newRow("unknown") << 9 << false;
}

// The two pictures of every shipped skin are one picture (one file, or two of the same
// bytes): held once, under one key, so one scaled copy is made of them.
void TestDeskPictures::skinsHoldEachPictureOnce()
{
    QFETCH(int, select);
    QFETCH(bool, shown);
    DeskPictures pictures(0);
    pictures.LoadSkin(select);
    const CalendarPictures &calendar = pictures.Calendar();
    QCOMPARE(!calendar.skinA.IsNull(), shown);
    QCOMPARE(calendar.skinB.Key(), calendar.skinA.Key());
    if (shown) {
        const QImage decoded =
            QImage(PicturePath(SkinPictures(select)->first)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(calendar.skinA.Size(), decoded.size());
        QVERIFY(calendar.skinA.Decoded() == decoded);
    }
    for (int id : kCalendarPictures) {
        QVERIFY2(!calendar.Get(id).IsNull(), qPrintable(QString::number(id)));
        QCOMPARE(calendar.Get(id).Size(), QImage(PicturePath(id)).size());
    }
}

void TestDeskPictures::iconPixmapsAsQtMakesThem_data()
{
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("side");
    QTest::addColumn<QIcon::Mode>("mode");
    for (int icon : {IDR_MAINFRAME, IDI_BLINK}) {
        for (int side : {16, 20, 22, 30, 48, 100, 256, 300})
            QTest::addRow("%d at %d", icon, side) << icon << side << QIcon::Normal;
        QTest::addRow("%d at 24, disabled", icon) << icon << 24 << QIcon::Disabled;
        QTest::addRow("%d at 64, selected", icon) << icon << 64 << QIcon::Selected;
    }
}

// The icons decode their files only when asked, and give what an icon of the same files made by
// Qt gives: the same sizes, and at every size the same pixels.
void TestDeskPictures::iconPixmapsAsQtMakesThem()
{
    QFETCH(int, icon);
    QFETCH(int, side);
    QFETCH(QIcon::Mode, mode);
    QIcon qts;
    for (const QString &path : IconPaths(icon))
        qts.addFile(path);
    const QIcon ours = DeskPictures(0).Icon(icon);
    QVERIFY(!ours.isNull());
    QCOMPARE(ours.availableSizes(), qts.availableSizes());
    const QSize size(side, side);
    QCOMPARE(ours.actualSize(size, mode), qts.actualSize(size, mode));
    const QImage expected = qts.pixmap(size, 1.0, mode).toImage();
    const QImage actual = ours.pixmap(size, 1.0, mode).toImage();
    QCOMPARE(actual.size(), expected.size());
    QVERIFY(actual.convertToFormat(QImage::Format_ARGB32) == expected.convertToFormat(QImage::Format_ARGB32));
    QVERIFY(DeskPictures(0).Icon(IDC_HAND).isNull());
}

QTEST_MAIN(TestDeskPictures)
#include "tst_deskpictures.moc"
