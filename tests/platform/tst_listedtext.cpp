#include "platform/listedtext.h"
#include "tests/support/suiteguard.h"

#include <QTest>

#include <optional>

namespace {

QString Repeat(const QString &piece, int times)
{
    return piece.repeated(times);
}

// Every surrogate of text stands in a pair.
bool PairsWhole(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return false;
            ++i;
        } else if (text[i].isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

} // namespace

class TestListedText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void oneLine_data();
    void oneLine();
    void shortened_data();
    void shortened();
    void listedLine_data();
    void listedLine();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestListedText::oneLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("listed");

    QTest::newRow("a short title as it is") << QStringLiteral("周会") << QStringLiteral("周会");
    QTest::newRow("60 characters: whole") << Repeat(QStringLiteral("长"), 60) << Repeat(QStringLiteral("长"), 60);
    QTest::newRow("line breaks of every kind: one blank each")
        << QStringLiteral("一\r\n二\n三\r四\u2028五\u2029六\u0085七") << QStringLiteral("一 二 三 四 五 六 七");
    QTest::newRow("tab, vertical tab, form feed: blanks") << QStringLiteral("a\tb\vc\fd")
                                                         << QStringLiteral("a b c d");
    QTest::newRow("other controls shown as the replacement character")
        << QStringLiteral("a\u0000b\u0001c\u001bd\u007fe\u0080f\u009f")
        << QStringLiteral("a\uFFFDb\uFFFDc\uFFFDd\uFFFDe\uFFFDf\uFFFD");
    QTest::newRow("characters that reorder the text shown as the replacement character")
        << QStringLiteral("报告\u202Etxt.exe\u2066x\u2069") << QStringLiteral("报告\uFFFDtxt.exe\uFFFDx\uFFFD");
    QTest::newRow("characters beyond the basic plane stay") << QStringLiteral("😀𠀀") << QStringLiteral("😀𠀀");
}

void TestListedText::oneLine()
{
    QFETCH(QString, text);
    QFETCH(QString, listed);
    QCOMPARE(ListedText(text), listed);
}

void TestListedText::shortened_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("start"); // what the result starts with
    QTest::addColumn<QString>("end");   // and ends with

    QTest::newRow("61 characters: cut to 60")
        << QStringLiteral("A") + Repeat(QStringLiteral("-"), 59) + QStringLiteral("Z") << QStringLiteral("A-")
        << QStringLiteral("-Z");
    QTest::newRow("a long path keeps its start and its file name")
        << QStringLiteral("/home/li/") + Repeat(QStringLiteral("很深的目录/"), 20) + QStringLiteral("holidays.txt")
        << QStringLiteral("/home/li/很深的目录/") << QStringLiteral("/holidays.txt");
    QTest::newRow("5000 characters of a binary file with line breaks: one line of 60")
        << Repeat(QStringLiteral("\u0001x\ny\r\n乱"), 1000) << QStringLiteral("\uFFFDx y 乱") << QStringLiteral("x y 乱");
    QTest::newRow("pairs all the way: none split")
        << Repeat(QStringLiteral("😀"), 40) << QStringLiteral("😀") << QStringLiteral("😀");
    QTest::newRow("a pair at the start's cut") << Repeat(QStringLiteral("a"), 38) + Repeat(QStringLiteral("😀"), 20)
                                               << QStringLiteral("aaa") << QStringLiteral("😀");
    QTest::newRow("a pair at the end's cut")
        << Repeat(QStringLiteral("a"), 40) + Repeat(QStringLiteral("😀"), 15) + QStringLiteral("b")
        << QStringLiteral("aaa") << QStringLiteral("😀b");
}

void TestListedText::shortened()
{
    QFETCH(QString, text);
    QFETCH(QString, start);
    QFETCH(QString, end);
    const QString listed = ListedText(text);
    QVERIFY2(listed.size() <= kListedChars && listed.size() >= kListedChars - 2, qPrintable(listed));
    QCOMPARE(listed.count(u'…'), 1);
    QVERIFY2(listed.startsWith(start), qPrintable(listed));
    QVERIFY2(listed.endsWith(end), qPrintable(listed));
    QVERIFY2(PairsWhole(listed), qPrintable(listed));
    QVERIFY(!listed.contains(u'\n') && !listed.contains(u'\r'));
    // Shortening a shortened text changes nothing.
    QCOMPARE(ListedText(listed), listed);
}

void TestListedText::listedLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("listed");

    const QString path = QStringLiteral("/home/li/下载/") + Repeat(QStringLiteral("x"), 100) + QStringLiteral("/a.txt");
    const QString value = Repeat(QStringLiteral("\u0002乱码\n"), 300);
    QTest::newRow("a refused row of a binary file: the path and the value shortened, the words whole")
        << QStringLiteral("文件“%1”第3行没有导入：开始时间“%2”不是有效的日期时间").arg(path, value)
        << QStringLiteral("文件“%1”第3行没有导入：开始时间“%2”不是有效的日期时间")
               .arg(ListedText(path), ListedText(value));
    QTest::newRow("short quoted texts stay whole")
        << QStringLiteral("文件“/tmp/a.txt”第3行没有导入：开始时间“2024-02-30 08:00:00”不是有效的日期时间")
        << QStringLiteral("文件“/tmp/a.txt”第3行没有导入：开始时间“2024-02-30 08:00:00”不是有效的日期时间");
    QTest::newRow("an empty quoted text") << QStringLiteral("结束时间“”不是有效的日期时间")
                                          << QStringLiteral("结束时间“”不是有效的日期时间");
    QTest::newRow("a quote without its end: shortened to the end of the line")
        << QStringLiteral("开始时间“") + value << QStringLiteral("开始时间“") + ListedText(value);
    QTest::newRow("line breaks outside the quotes too") << QStringLiteral("第一行\n“a\nb”\r\n末尾")
                                                        << QStringLiteral("第一行 “a b” 末尾");
    QTest::newRow("no quotes: the line on one line, words whole")
        << Repeat(QStringLiteral("字"), 100) + QStringLiteral("\n") << Repeat(QStringLiteral("字"), 100) + QStringLiteral(" ");
}

void TestListedText::listedLine()
{
    QFETCH(QString, line);
    QFETCH(QString, listed);
    QCOMPARE(ListedLine(line), listed);
}

QTEST_GUILESS_MAIN(TestListedText)
#include "tst_listedtext.moc"
