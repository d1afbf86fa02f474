#include "cli/commandline.h"
#include "cli/listformats.h"

#include <QTest>

// Which words start the calendar and which are a command, and how wide a text stands on a
// terminal.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void withoutQtOptions_data();
    void withoutQtOptions();
    void displayWidth_data();
    void displayWidth();
};

void TestCommandLine::withoutQtOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("left");

    const QStringList calendar;
    QTest::newRow("nothing: the calendar") << QStringList() << calendar;
    QTest::newRow("a platform with its value: the calendar")
        << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")} << calendar;
    QTest::newRow("two dashes and =, as Qt takes them too")
        << QStringList{QStringLiteral("--style=fusion"), QStringLiteral("-reverse"),
                       QStringLiteral("--display"), QStringLiteral(":1")}
        << calendar;
    QTest::newRow("a command after Qt's options")
        << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("list")}
        << QStringList{QStringLiteral("list")};
    QTest::newRow("a Qt option's name after the command is the command's")
        << QStringList{QStringLiteral("add"), QStringLiteral("--"), QStringLiteral("-reverse")}
        << QStringList{QStringLiteral("add"), QStringLiteral("--"), QStringLiteral("-reverse")};
    QTest::newRow("an option that is not Qt's is ours")
        << QStringList{QStringLiteral("--help")} << QStringList{QStringLiteral("--help")};
    QTest::newRow("-- alone is ours") << QStringList{QStringLiteral("--")} << QStringList{QStringLiteral("--")};
    QTest::newRow("a value-taking option at the very end")
        << QStringList{QStringLiteral("-platform")} << calendar;
}

void TestCommandLine::withoutQtOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, left);
    QCOMPARE(WithoutQtOptions(arguments), left);
}

void TestCommandLine::displayWidth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");

    QTest::newRow("ASCII") << QStringLiteral("Title") << 5;
    QTest::newRow("CJK ideographs") << QStringLiteral("会议") << 4;
    QTest::newRow("CJK punctuation and fullwidth forms") << QStringLiteral("，（Ａ）") << 8;
    QTest::newRow("Hangul and kana") << QStringLiteral("한글かな") << 8;
    QTest::newRow("Extension B, outside the BMP") << QStringLiteral("𠮷") << 2;
    QTest::newRow("emoji") << QStringLiteral("🎂") << 2;
    QTest::newRow("a combining accent takes none") << QStringLiteral("e\u0301") << 1;
    QTest::newRow("a zero-width joiner takes none") << QStringLiteral("a\u200db") << 2;
    QTest::newRow("Latin-1 and box drawing") << QStringLiteral("é─↵") << 3;
}

void TestCommandLine::displayWidth()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QCOMPARE(DisplayWidth(text), width);
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
