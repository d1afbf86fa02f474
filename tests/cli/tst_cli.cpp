#include "browser/plansearch.h"
#include "exchange/icsimport.h"
#include "platform/database.h"
#include "store/planstore.h"
#include "store/reminderstore.h"
#include "tests/support/clirun.h"
#include "tests/support/suiteguard.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using CliRun::Result;

namespace {

// The reminders of the store at path, one text a row in ID order: Title, ReminderText (line
// breaks as "\r\n" and "\n" written out), BeginDate, EndDate, IsValid, IsWholeDay, the rule and
// its Workdays, and the warning's minutes, "|" between them. Nothing for a store not there.
QStringList StoredRows(const QString &path)
{
    if (!QFileInfo::exists(path))
        return {};
    Database db;
    db.Open(path, Database::Mode::ReadOnly);
    QStringList rows;
    for (const DbRow &row : db.Query(QStringLiteral(
             "select p.Title, p.ReminderText, p.BeginDate, p.EndDate, p.IsValid, p.IsWholeDay, "
             "r.Rule, r.Workdays, w.Minutes from TPlan p left join TRepeat r on r.PlanID = p.ID "
             "left join TWarning w on w.PlanID = p.ID order by p.ID"))) {
        QStringList fields;
        for (int column = 0; column < row.ColumnCount(); ++column)
            fields.append(row.Text(column));
        QString text = fields.join(u'|');
        text.replace(QStringLiteral("\r"), QStringLiteral("\\r"));
        text.replace(QStringLiteral("\n"), QStringLiteral("\\n"));
        rows.append(text);
    }
    db.Close();
    return rows;
}

const QString kProgram = QStringLiteral(QUANDEL_BINARY);

// "TODAY" in an expected text is today's date, as the program takes it.
QStringList Today(QStringList rows)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    for (QString &row : rows)
        row.replace(QStringLiteral("TODAY"), today);
    return rows;
}

// The reminders of the list fixture, in the order they are added (IDs 1 to 4).
const QList<QStringList> kListFixture = {
    {QStringLiteral("add"), QStringLiteral("会议"), QStringLiteral("--content"),
     QStringLiteral("议程\n\"预算\""), QStringLiteral("--begin"), QStringLiteral("2025-03-01 09:00")},
    {QStringLiteral("add"), QStringLiteral("周会"), QStringLiteral("--repeat"), QStringLiteral("weekly"),
     QStringLiteral("--begin"), QStringLiteral("2025-03-03 08:00"), QStringLiteral("--end"),
     QStringLiteral("2025-03-03 09:00"), QStringLiteral("--count"), QStringLiteral("10")},
    {QStringLiteral("add"), QStringLiteral("a\tb 100%"), QStringLiteral("--begin"),
     QStringLiteral("2025-02-10 10:00"), QStringLiteral("--end"), QStringLiteral("2025-02-10 11:00")},
    {QStringLiteral("add"), QStringLiteral("国庆"), QStringLiteral("--whole-day"),
     QStringLiteral("2025-10-01"), QStringLiteral("--warn"), QStringLiteral("60")},
};

const QString kTsvHeader = QStringLiteral(
    "id\ttitle\tcontent\tbegin\tend\twholeDay\treminding\trepeat\twarnMinutes\tfirstBegin\tfirstEnd\n");

} // namespace

// The command line as a script uses it: the built program run as a process on a store in a
// temporary directory, without any display; what it prints, its exit status and the store it
// leaves.
class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_pinned.reset(); }
    void init();
    void add_data();
    void add();
    void list_data();
    void list();
    void addThenListRoundTrip_data();
    void addThenListRoundTrip();
    void tsvIsWhatTheQuerySearchFinds_data();
    void tsvIsWhatTheQuerySearchFinds();
    void stopAndDelete_data();
    void stopAndDelete();
    void deleteAsksOnTerminal_data();
    void deleteAsksOnTerminal();
    void exchange_data();
    void exchange();
    void listAsIcsIsReadByTheReader();
    void storeThatIsNotThere_data();
    void storeThatIsNotThere();
    void dataDirectoryAsTheCalendars();
    void storeLockedByALongWrite();
    void help_data();
    void help();

private:
    // The program on the test's store, with --store before the words.
    Result Quandel(const QStringList &words, const QStringList &env = {}, const QByteArray &input = {});
    QString Store() const { return m_dir->filePath(QStringLiteral("s.jep")); }
    void FillListFixture();

    std::optional<SuiteGuard> m_pinned;
    QTemporaryDir m_home;
    std::optional<QTemporaryDir> m_dir;
};

void TestCli::initTestCase()
{
    m_pinned.emplace("Asia/Shanghai", "C.UTF-8");
    QVERIFY(m_home.isValid());
}

void TestCli::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
}

Result TestCli::Quandel(const QStringList &words, const QStringList &env, const QByteArray &input)
{
    return CliRun::Run(kProgram, QStringList{QStringLiteral("--store"), Store()} + words,
                       CliRun::Environment(m_home, env), m_dir->path(), input);
}

void TestCli::FillListFixture()
{
    for (const QStringList &words : kListFixture)
        QCOMPARE(Quandel(words).code, 0);
}

void TestCli::add_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QStringList>("stored");

    const QString refused = QStringLiteral("quandel: %1\n");
    const auto usage = [](const QString &message) {
        return QStringLiteral("quandel: %1 (see 'quandel add --help')\n").arg(message);
    };
    const QString one = QStringLiteral("1\n");

    QTest::newRow("a title alone: today from 08:00 to 17:00, as the add dialog opens")
        << QStringList{QStringLiteral("add"), QStringLiteral("买菜")} << 0 << one << QString()
        << Today({QStringLiteral("买菜||TODAY 08:00:00|TODAY 17:00:00|1|0|||")});
    QTest::newRow("begin and end given")
        << QStringList{QStringLiteral("add"), QStringLiteral("会议"), QStringLiteral("--begin"),
                       QStringLiteral("2025-03-01 09:30"), QStringLiteral("--end"),
                       QStringLiteral("2025-03-02 10:15:20")}
        << 0 << one << QString()
        << QStringList{QStringLiteral("会议||2025-03-01 09:30:00|2025-03-02 10:15:20|1|0|||")};
    QTest::newRow("days alone take 08:00 and 17:00")
        << QStringList{QStringLiteral("add"), QStringLiteral("出差"), QStringLiteral("--begin"),
                       QStringLiteral("2025-3-1"), QStringLiteral("--end"), QStringLiteral("2025/03/04")}
        << 0 << one << QString()
        << QStringList{QStringLiteral("出差||2025-03-01 08:00:00|2025-03-04 17:00:00|1|0|||")};
    QTest::newRow("a begin after 17:00 without an end ends at the begin")
        << QStringList{QStringLiteral("add"), QStringLiteral("晚饭"), QStringLiteral("--begin"),
                       QStringLiteral("2025-03-01T19:00")}
        << 0 << one << QString()
        << QStringList{QStringLiteral("晚饭||2025-03-01 19:00:00|2025-03-01 19:00:00|1|0|||")};
    QTest::newRow("a whole day on its date")
        << QStringList{QStringLiteral("add"), QStringLiteral("国庆"), QStringLiteral("--whole-day"),
                       QStringLiteral("2025-10-01")}
        << 0 << one << QString()
        << QStringList{QStringLiteral("国庆||2025-10-01 00:00:00|2025-10-01 23:59:59|1|1|||")};
    QTest::newRow("a whole day over the days given, their times dropped")
        << QStringList{QStringLiteral("add"), QStringLiteral("假期"), QStringLiteral("--whole-day"),
                       QStringLiteral("--begin"), QStringLiteral("2014-10-28 09:00"),
                       QStringLiteral("--end"), QStringLiteral("2014-10-30")}
        << 0 << one << QString()
        << QStringList{QStringLiteral("假期||2014-10-28 00:00:00|2014-10-30 23:59:59|1|1|||")};
    QTest::newRow("the content's line breaks stored as CR LF, quotes and bars as typed")
        << QStringList{QStringLiteral("add"), QStringLiteral("引号\"与|竖线"), QStringLiteral("--content"),
                       QStringLiteral("一\n二\r\n三"), QStringLiteral("--begin"), QStringLiteral("2025-01-01")}
        << 0 << one << QString()
        << QStringList{QStringLiteral("引号\"与|竖线|一\\r\\n二\\r\\n三|2025-01-01 08:00:00|2025-01-01 17:00:00|1|0|||")};
    QTest::newRow("SQL in a title is text")
        << QStringList{QStringLiteral("add"), QStringLiteral("x');drop table TPlan"),
                       QStringLiteral("--begin"), QStringLiteral("2025-01-01")}
        << 0 << one << QString()
        << QStringList{QStringLiteral("x');drop table TPlan||2025-01-01 08:00:00|2025-01-01 17:00:00|1|0|||")};
    QTest::newRow("a title starting with a dash after --, --store after the command")
        << QStringList{QStringLiteral("add"), QStringLiteral("--begin=2025-01-01"), QStringLiteral("--"),
                       QStringLiteral("-5度")}
        << 0 << one << QString()
        << QStringList{QStringLiteral("-5度||2025-01-01 08:00:00|2025-01-01 17:00:00|1|0|||")};
    QTest::newRow("20 Chinese characters pass")
        << QStringList{QStringLiteral("add"), QStringLiteral("一二三四五六七八九十一二三四五六七八九十"),
                       QStringLiteral("--begin"), QStringLiteral("2025-01-01")}
        << 0 << one << QString()
        << QStringList{QStringLiteral("一二三四五六七八九十一二三四五六七八九十||2025-01-01 08:00:00|2025-01-01 17:00:00|1|0|||")};
    QTest::newRow("weekly on two weekdays, five times")
        << QStringList{QStringLiteral("add"), QStringLiteral("周会"), QStringLiteral("--begin"),
                       QStringLiteral("2025-03-03 09:00"), QStringLiteral("--end"),
                       QStringLiteral("2025-03-03 10:00"), QStringLiteral("--repeat"), QStringLiteral("weekly"),
                       QStringLiteral("--weekdays"), QStringLiteral("we,MO"), QStringLiteral("--count"),
                       QStringLiteral("5")}
        << 0 << one << QString()
        << QStringList{QStringLiteral("周会||2025-03-03 09:00:00|2025-03-03 10:00:00|1|0|FREQ=WEEKLY;BYDAY=MO,WE;COUNT=5|0|")};
    QTest::newRow("the editor's name, every second month, to a day")
        << QStringList{QStringLiteral("add"), QStringLiteral("交房租"), QStringLiteral("--begin"),
                       QStringLiteral("2025-01-15"), QStringLiteral("--repeat"), QStringLiteral("每月"),
                       QStringLiteral("--every"), QStringLiteral("2"), QStringLiteral("--until"),
                       QStringLiteral("2025-12-31")}
        << 0 << one << QString()
        << QStringList{QStringLiteral("交房租||2025-01-15 08:00:00|2025-01-15 17:00:00|1|0|FREQ=MONTHLY;INTERVAL=2;UNTIL=20251231T235959|0|")};
    QTest::newRow("workdays by the holiday table")
        << QStringList{QStringLiteral("add"), QStringLiteral("打卡"), QStringLiteral("--begin"),
                       QStringLiteral("2025-03-03 08:50"), QStringLiteral("--end"),
                       QStringLiteral("2025-03-03 09:00"), QStringLiteral("--repeat"), QStringLiteral("workdays"),
                       QStringLiteral("--until"), QStringLiteral("2025-12-31")}
        << 0 << one << QString()
        << QStringList{QStringLiteral("打卡||2025-03-03 08:50:00|2025-03-03 09:00:00|1|0|FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR;UNTIL=20251231T235959|1|")};
    QTest::newRow("lunar yearly")
        << QStringList{QStringLiteral("add"), QStringLiteral("中秋"), QStringLiteral("--whole-day"),
                       QStringLiteral("2025-10-06"), QStringLiteral("--repeat"), QStringLiteral("Lunar-Yearly")}
        << 0 << one << QString()
        << QStringList{QStringLiteral("中秋||2025-10-06 00:00:00|2025-10-06 23:59:59|1|1|RSCALE=CHINESE;FREQ=YEARLY|0|")};
    QTest::newRow("an RRULE text, stored as the store writes it")
        << QStringList{QStringLiteral("add"), QStringLiteral("月中"), QStringLiteral("--begin"),
                       QStringLiteral("2025-01-15"), QStringLiteral("--repeat"),
                       QStringLiteral("RRULE:freq=monthly;count=3")}
        << 0 << one << QString()
        << QStringList{QStringLiteral("月中||2025-01-15 08:00:00|2025-01-15 17:00:00|1|0|FREQ=MONTHLY;COUNT=3|0|")};
    QTest::newRow("a warning 15 minutes ahead")
        << QStringList{QStringLiteral("add"), QStringLiteral("开会"), QStringLiteral("--begin"),
                       QStringLiteral("2025-01-01 10:00"), QStringLiteral("--warn"), QStringLiteral("15")}
        << 0 << one << QString()
        << QStringList{QStringLiteral("开会||2025-01-01 10:00:00|2025-01-01 17:00:00|1|0|||15")};
    QTest::newRow("a warning of 0 is none")
        << QStringList{QStringLiteral("add"), QStringLiteral("开会"), QStringLiteral("--begin"),
                       QStringLiteral("2025-01-01 10:00"), QStringLiteral("--warn"), QStringLiteral("0")}
        << 0 << one << QString()
        << QStringList{QStringLiteral("开会||2025-01-01 10:00:00|2025-01-01 17:00:00|1|0|||")};

    // The editor's refusals, in its words; no store is made for them.
    QTest::newRow("empty title") << QStringList{QStringLiteral("add"), QString()} << 1 << QString()
                                 << refused.arg(QStringLiteral("提醒标题不能为空")) << QStringList();
    QTest::newRow("21 characters")
        << QStringList{QStringLiteral("add"), QStringLiteral("一二三四五六七八九十一二三四五六七八九十一")} << 1
        << QString() << refused.arg(QStringLiteral("请输入不多于 20 个的字符。")) << QStringList();
    QTest::newRow("a content of 200 with a line break counting two")
        << QStringList{QStringLiteral("add"), QStringLiteral("长"), QStringLiteral("--content"),
                       QString(199, u'字') + u'\n'}
        << 1 << QString() << refused.arg(QStringLiteral("请输入不多于 200 个的字符。")) << QStringList();
    QTest::newRow("end before begin")
        << QStringList{QStringLiteral("add"), QStringLiteral("x"), QStringLiteral("--begin"),
                       QStringLiteral("2025-01-02 10:00"), QStringLiteral("--end"), QStringLiteral("2025-01-01")}
        << 1 << QString() << refused.arg(QStringLiteral("结束时间不能小于开始时间")) << QStringList();
    QTest::newRow("a begin before 1970")
        << QStringList{QStringLiteral("add"), QStringLiteral("x"), QStringLiteral("--begin"),
                       QStringLiteral("1969-12-31")}
        << 1 << QString()
        << refused.arg(QStringLiteral("开始时间 1969-12-31 08:00:00 超出了可以保存的范围（1970-01-01 08:00:00 至 3000-12-31 23:59:59）。"))
        << QStringList();
    QTest::newRow("weekly with no weekday")
        << QStringList{QStringLiteral("add"), QStringLiteral("x"), QStringLiteral("--repeat"),
                       QStringLiteral("weekly"), QStringLiteral("--weekdays"), QString()}
        << 1 << QString() << refused.arg(QStringLiteral("每周重复时请至少勾选一天。")) << QStringList();
    QTest::newRow("an interval of 0")
        << QStringList{QStringLiteral("add"), QStringLiteral("x"), QStringLiteral("--repeat"),
                       QStringLiteral("daily"), QStringLiteral("--every"), QStringLiteral("0")}
        << 1 << QString() << refused.arg(QStringLiteral("重复间隔应为1到32767。")) << QStringList();
    QTest::newRow("an interval beyond every integer")
        << QStringList{QStringLiteral("add"), QStringLiteral("x"), QStringLiteral("--repeat"),
                       QStringLiteral("daily"), QStringLiteral("--every"), QString(30, u'9')}
        << 1 << QString() << refused.arg(QStringLiteral("重复间隔应为1到32767。")) << QStringList();
    QTest::newRow("occurrences that would overlap")
        << QStringList{QStringLiteral("add"), QStringLiteral("x"), QStringLiteral("--begin"),
                       QStringLiteral("2025-01-01"), QStringLiteral("--end"), QStringLiteral("2025-01-02 08:00"),
                       QStringLiteral("--repeat"), QStringLiteral("daily")}
        << 1 << QString()
        << refused.arg(QStringLiteral("提醒的时长应短于两次重复之间的间隔，否则前后两次提醒会重叠。")) << QStringList();
    QTest::newRow("an RRULE of several a day")
        << QStringList{QStringLiteral("add"), QStringLiteral("x"), QStringLiteral("--repeat"),
                       QStringLiteral("FREQ=HOURLY")}
        << 1 << QString() << refused.arg(QStringLiteral("不支持这种重复规则：一天之内多次重复。")) << QStringList();
    QTest::newRow("a warning of 43201 minutes")
        << QStringList{QStringLiteral("add"), QStringLiteral("x"), QStringLiteral("--warn"), QStringLiteral("43201")}
        << 1 << QString() << refused.arg(QStringLiteral("提前提醒的分钟数应为1到43200。")) << QStringList();

    // Words that say no reminder.
    QTest::newRow("no title") << QStringList{QStringLiteral("add")} << 2 << QString()
                              << usage(QStringLiteral("add needs a title")) << QStringList();
    QTest::newRow("two titles")
        << QStringList{QStringLiteral("add"), QStringLiteral("a"), QStringLiteral("b")} << 2 << QString()
        << usage(QStringLiteral("add takes one title: put a title of several words in quotes")) << QStringList();
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("add"), QStringLiteral("a"), QStringLiteral("--colour")} << 2
        << QString() << usage(QStringLiteral("unknown option '--colour'")) << QStringList();
    QTest::newRow("a value missing")
        << QStringList{QStringLiteral("add"), QStringLiteral("a"), QStringLiteral("--begin")} << 2
        << QString() << usage(QStringLiteral("option '--begin' needs a value")) << QStringList();
    QTest::newRow("30 February")
        << QStringList{QStringLiteral("add"), QStringLiteral("a"), QStringLiteral("--begin"),
                       QStringLiteral("2025-02-30")}
        << 2 << QString() << usage(QStringLiteral("--begin: '2025-02-30' is no date (YYYY-MM-DD [HH:MM])"))
        << QStringList();
    QTest::newRow("24:00")
        << QStringList{QStringLiteral("add"), QStringLiteral("a"), QStringLiteral("--end"),
                       QStringLiteral("2025-02-01 24:00")}
        << 2 << QString() << usage(QStringLiteral("--end: '2025-02-01 24:00' is no date (YYYY-MM-DD [HH:MM])"))
        << QStringList();
    QTest::newRow("an unknown rule")
        << QStringList{QStringLiteral("add"), QStringLiteral("a"), QStringLiteral("--repeat"),
                       QStringLiteral("hourly")}
        << 2 << QString()
        << usage(QStringLiteral("--repeat: unknown rule 'hourly' (daily, workdays, weekly, monthly, yearly, lunar-monthly, lunar-yearly or an RRULE)"))
        << QStringList();
    QTest::newRow("--every without a rule")
        << QStringList{QStringLiteral("add"), QStringLiteral("a"), QStringLiteral("--every"), QStringLiteral("2")}
        << 2 << QString()
        << usage(QStringLiteral("--every, --until, --count and --weekdays go with a --repeat rule name"))
        << QStringList();
    QTest::newRow("--count with an RRULE")
        << QStringList{QStringLiteral("add"), QStringLiteral("a"), QStringLiteral("--repeat"),
                       QStringLiteral("FREQ=DAILY"), QStringLiteral("--count"), QStringLiteral("2")}
        << 2 << QString()
        << usage(QStringLiteral("--every, --until, --count and --weekdays go with a --repeat rule name"))
        << QStringList();
    QTest::newRow("--until and --count")
        << QStringList{QStringLiteral("add"), QStringLiteral("a"), QStringLiteral("--repeat"),
                       QStringLiteral("daily"), QStringLiteral("--count"), QStringLiteral("2"),
                       QStringLiteral("--until"), QStringLiteral("2030-01-01")}
        << 2 << QString() << usage(QStringLiteral("--until and --count exclude each other")) << QStringList();
    QTest::newRow("--weekdays of a daily rule")
        << QStringList{QStringLiteral("add"), QStringLiteral("a"), QStringLiteral("--repeat"),
                       QStringLiteral("daily"), QStringLiteral("--weekdays"), QStringLiteral("mo")}
        << 2 << QString() << usage(QStringLiteral("--weekdays goes with a weekly repeat")) << QStringList();
    QTest::newRow("a weekday no week has")
        << QStringList{QStringLiteral("add"), QStringLiteral("a"), QStringLiteral("--repeat"),
                       QStringLiteral("weekly"), QStringLiteral("--weekdays"), QStringLiteral("mo,xx")}
        << 2 << QString()
        << usage(QStringLiteral("--weekdays: 'mo,xx' is not a list of mo, tu, we, th, fr, sa, su")) << QStringList();
    QTest::newRow("a count that is no number")
        << QStringList{QStringLiteral("add"), QStringLiteral("a"), QStringLiteral("--repeat"),
                       QStringLiteral("daily"), QStringLiteral("--count"), QStringLiteral("-3")}
        << 2 << QString() << usage(QStringLiteral("--count: '-3' is no whole number")) << QStringList();
}

void TestCli::add()
{
    QFETCH(QStringList, words);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(QStringList, stored);

    const Result result = Quandel(words);
    QCOMPARE(result.err, err);
    QCOMPARE(result.out, out);
    QCOMPARE(result.code, code);
    QCOMPARE(StoredRows(Store()), stored);
    if (code != 0)
        QVERIFY(!QFileInfo::exists(Store()));
}

void TestCli::list_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("env");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QStringList none;
    QTest::newRow("tsv of every reminder, latest begin first")
        << QStringList{QStringLiteral("--format"), QStringLiteral("tsv")} << none << 0
        << kTsvHeader
               + QStringLiteral(
                   "4\t国庆\t\t2025-10-01 00:00:00\t2025-10-01 23:59:59\t1\t1\t\t60\t2025-10-01 00:00:00\t2025-10-01 23:59:59\n"
                   "2\t周会\t\t2025-03-03 08:00:00\t2025-03-03 09:00:00\t0\t1\t每周的周一，共10次\t0\t2025-03-03 08:00:00\t2025-03-03 09:00:00\n"
                   "1\t会议\t议程\\n\"预算\"\t2025-03-01 09:00:00\t2025-03-01 17:00:00\t0\t1\t\t0\t2025-03-01 09:00:00\t2025-03-01 17:00:00\n"
                   "3\ta\\tb 100%\t\t2025-02-10 10:00:00\t2025-02-10 11:00:00\t0\t1\t\t0\t2025-02-10 10:00:00\t2025-02-10 11:00:00\n")
        << QString();
    QTest::newRow("a range meets the weekly at its occurrence there")
        << QStringList{QStringLiteral("--from"), QStringLiteral("2025-03-12"), QStringLiteral("--to"),
                       QStringLiteral("2025-03-20"), QStringLiteral("--format=tsv")}
        << none << 0
        << kTsvHeader
               + QStringLiteral("2\t周会\t\t2025-03-17 08:00:00\t2025-03-17 09:00:00\t0\t1\t每周的周一，共10次\t0\t2025-03-03 08:00:00\t2025-03-03 09:00:00\n")
        << QString();
    QTest::newRow("--to alone: every day up to it, both ends of a day included")
        << QStringList{QStringLiteral("--to"), QStringLiteral("2025-03-01"), QStringLiteral("--format"),
                       QStringLiteral("tsv")}
        << none << 0
        << kTsvHeader
               + QStringLiteral(
                   "1\t会议\t议程\\n\"预算\"\t2025-03-01 09:00:00\t2025-03-01 17:00:00\t0\t1\t\t0\t2025-03-01 09:00:00\t2025-03-01 17:00:00\n"
                   "3\ta\\tb 100%\t\t2025-02-10 10:00:00\t2025-02-10 11:00:00\t0\t1\t\t0\t2025-02-10 10:00:00\t2025-02-10 11:00:00\n")
        << QString();
    QTest::newRow("a keyword of % matches only a %")
        << QStringList{QStringLiteral("--keyword"), QStringLiteral("%"), QStringLiteral("--format"),
                       QStringLiteral("tsv")}
        << none << 0
        << kTsvHeader
               + QStringLiteral("3\ta\\tb 100%\t\t2025-02-10 10:00:00\t2025-02-10 11:00:00\t0\t1\t\t0\t2025-02-10 10:00:00\t2025-02-10 11:00:00\n")
        << QString();
    QTest::newRow("text, its columns aligned by the width a terminal gives them")
        << QStringList() << none << 0
        << QStringLiteral(
               "ID  Begin                End                  All day  Reminding  Title     Repeat              Content\n"
               "4   2025-10-01 00:00:00  2025-10-01 23:59:59  yes      yes        国庆\n"
               "2   2025-03-03 08:00:00  2025-03-03 09:00:00  no       yes        周会      每周的周一，共10次\n"
               "1   2025-03-01 09:00:00  2025-03-01 17:00:00  no       yes        会议                          议程↵\"预算\"\n"
               "3   2025-02-10 10:00:00  2025-02-10 11:00:00  no       yes        a b 100%\n")
        << QString();
    QTest::newRow("text in Chinese under a Chinese locale")
        << QStringList{QStringLiteral("--keyword"), QStringLiteral("预算")}
        << QStringList{QStringLiteral("LC_ALL="), QStringLiteral("LANG=zh_CN.UTF-8")} << 0
        << QStringLiteral(
               "ID  开始时间             结束时间             全天  提醒  标题  重复  内容\n"
               "1   2025-03-01 09:00:00  2025-03-01 17:00:00  否    是    会议        议程↵\"预算\"\n")
        << QString();
    QTest::newRow("nothing found: text prints nothing")
        << QStringList{QStringLiteral("--keyword"), QStringLiteral("没有")} << none << 0 << QString() << QString();
    QTest::newRow("nothing found: tsv prints its header")
        << QStringList{QStringLiteral("--keyword"), QStringLiteral("没有"), QStringLiteral("--format"),
                       QStringLiteral("tsv")}
        << none << 0 << kTsvHeader << QString();
    QTest::newRow("nothing found: json an empty array")
        << QStringList{QStringLiteral("--keyword"), QStringLiteral("没有"), QStringLiteral("--format"),
                       QStringLiteral("json")}
        << none << 0 << QStringLiteral("[\n]\n") << QString();
    QTest::newRow("an unknown format")
        << QStringList{QStringLiteral("--format"), QStringLiteral("xml")} << none << 2 << QString()
        << QStringLiteral("quandel: --format: unknown format 'xml' (text, tsv, json, ics) (see 'quandel list --help')\n");
    QTest::newRow("a range that ends before it begins, as the query dialog refuses it")
        << QStringList{QStringLiteral("--from"), QStringLiteral("2025-03-02"), QStringLiteral("--to"),
                       QStringLiteral("2025-03-01")}
        << none << 1 << QString() << QStringLiteral("quandel: 搜索开始时间不能大于结束时间\n");
    QTest::newRow("a day that is no date")
        << QStringList{QStringLiteral("--from"), QStringLiteral("yesterday")} << none << 2 << QString()
        << QStringLiteral("quandel: --from: 'yesterday' is no date (YYYY-MM-DD) (see 'quandel list --help')\n");
    QTest::newRow("a word list does not take")
        << QStringList{QStringLiteral("all")} << none << 2 << QString()
        << QStringLiteral("quandel: list takes no 'all' (see 'quandel list --help')\n");
}

void TestCli::list()
{
    QFETCH(QStringList, words);
    QFETCH(QStringList, env);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);

    FillListFixture();
    const Result result = Quandel(QStringList{QStringLiteral("list")} + words, env);
    QCOMPARE(result.err, err);
    QCOMPARE(result.out, out);
    QCOMPARE(result.code, code);
}

void TestCli::addThenListRoundTrip_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("content");

    QTest::newRow("Chinese") << QStringLiteral("春节回家") << QStringLiteral("买票、收拾行李");
    QTest::newRow("quotes, backslashes and a tab")
        << QStringLiteral("\"引号\" 'single'") << QStringLiteral("C:\\路径\\\t\"x\"");
    QTest::newRow("line breaks, one at the end") << QStringLiteral("多行") << QStringLiteral("第一行\n第二行\n");
    QTest::newRow("characters outside the BMP") << QStringLiteral("生日🎂") << QStringLiteral("𠮷野家");
}

void TestCli::addThenListRoundTrip()
{
    QFETCH(QString, title);
    QFETCH(QString, content);

    const Result added = Quandel({QStringLiteral("add"), title, QStringLiteral("--content"), content,
                                  QStringLiteral("--begin"), QStringLiteral("2025-06-01 14:00"),
                                  QStringLiteral("--end"), QStringLiteral("2025-06-01 15:30")});
    QCOMPARE(added.code, 0);
    const Result listed = Quandel({QStringLiteral("list"), QStringLiteral("--format"), QStringLiteral("json")});
    QCOMPARE(listed.code, 0);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(listed.out.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray array = document.array();
    QCOMPARE(array.size(), 1);
    const QJsonObject object = array.first().toObject();
    QCOMPARE(object.value(QStringLiteral("id")).toInt(), added.out.trimmed().toInt());
    QCOMPARE(object.value(QStringLiteral("title")).toString(), title);
    QCOMPARE(object.value(QStringLiteral("content")).toString(), content);
    QCOMPARE(object.value(QStringLiteral("begin")).toString(), QStringLiteral("2025-06-01 14:00:00"));
    QCOMPARE(object.value(QStringLiteral("end")).toString(), QStringLiteral("2025-06-01 15:30:00"));
    QCOMPARE(object.value(QStringLiteral("wholeDay")).toBool(), false);
    QCOMPARE(object.value(QStringLiteral("reminding")).toBool(), true);
}

void TestCli::tsvIsWhatTheQuerySearchFinds_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");

    QTest::newRow("everything") << QString() << QString() << QString();
    QTest::newRow("one day") << QString() << QStringLiteral("2025-03-01") << QStringLiteral("2025-03-01");
    QTest::newRow("a month of the weekly") << QString() << QStringLiteral("2025-03-02") << QStringLiteral("2025-04-30");
    QTest::newRow("after the weekly's last") << QString() << QStringLiteral("2025-05-13") << QStringLiteral("2025-12-31");
    QTest::newRow("a keyword") << QStringLiteral("会") << QString() << QString();
    QTest::newRow("a keyword and days") << QStringLiteral("会") << QStringLiteral("2025-03-05")
                                        << QStringLiteral("2025-03-25");
}

void TestCli::tsvIsWhatTheQuerySearchFinds()
{
    QFETCH(QString, keyword);
    QFETCH(QString, from);
    QFETCH(QString, to);

    FillListFixture();
    QStringList words{QStringLiteral("list"), QStringLiteral("--format"), QStringLiteral("tsv"),
                      QStringLiteral("--keyword"), keyword};
    std::optional<DayRange> range;
    if (!from.isEmpty()) {
        words << QStringLiteral("--from") << from << QStringLiteral("--to") << to;
        range = DayRange{QDate::fromString(from, Qt::ISODate), QDate::fromString(to, Qt::ISODate)};
    }
    const Result result = Quandel(words);
    QCOMPARE(result.code, 0);
    QStringList lines = result.out.split(u'\n');
    QCOMPARE(lines.takeLast(), QString());
    lines.removeFirst(); // the header

    // What the query dialog lists for the same search, read from the same store here.
    Database db;
    QVERIFY(OpenPlanStore(db, Store()).ok);
    ReminderStore store(db);
    store.Reload();
    QStringList found;
    for (const FoundPlan &plan : SearchPlans(store, keyword, range))
        found.append(QStringList{QString::number(plan.id), plan.shownBegin, plan.shownEnd}.join(u'\t'));
    QStringList listed;
    for (const QString &line : lines) {
        const QStringList fields = line.split(u'\t');
        listed.append(QStringList{fields[0], fields[3], fields[4]}.join(u'\t'));
    }
    QCOMPARE(listed, found);
}

void TestCli::stopAndDelete_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QStringList>("left"); // ID, Title and IsValid of the rows afterwards

    const QStringList all = {QStringLiteral("1 会议 1"), QStringLiteral("2 周会 1"),
                             QStringLiteral("3 a\tb 100% 1"), QStringLiteral("4 国庆 1")};
    QTest::newRow("stop")
        << QStringList{QStringLiteral("stop"), QStringLiteral("2")} << 0 << QString()
        << QStringList{all[0], QStringLiteral("2 周会 0"), all[2], all[3]};
    QTest::newRow("stop a reminder not there")
        << QStringList{QStringLiteral("stop"), QStringLiteral("9")} << 1
        << QStringLiteral("quandel: no reminder has ID 9\n") << all;
    QTest::newRow("stop takes an ID")
        << QStringList{QStringLiteral("stop"), QStringLiteral("1;2")} << 2
        << QStringLiteral("quandel: '1;2' is no reminder ID (see 'quandel stop --help')\n") << all;
    QTest::newRow("delete several with --yes; their rule and warning go with them")
        << QStringList{QStringLiteral("delete"), QStringLiteral("--yes"), QStringLiteral("2"), QStringLiteral("4")}
        << 0 << QString() << QStringList{all[0], all[2]};
    QTest::newRow("delete -y")
        << QStringList{QStringLiteral("delete"), QStringLiteral("3"), QStringLiteral("-y")} << 0 << QString()
        << QStringList{all[0], all[1], all[3]};
    QTest::newRow("delete without a terminal and without --yes")
        << QStringList{QStringLiteral("delete"), QStringLiteral("1")} << 1
        << QStringLiteral("quandel: not deleting without a terminal to ask on: pass --yes\n") << all;
    QTest::newRow("delete with one ID not there deletes nothing")
        << QStringList{QStringLiteral("delete"), QStringLiteral("--yes"), QStringLiteral("1"), QStringLiteral("7")}
        << 1 << QStringLiteral("quandel: no reminder has ID 7: nothing deleted\n") << all;
    QTest::newRow("delete needs IDs")
        << QStringList{QStringLiteral("delete"), QStringLiteral("--yes")} << 2
        << QStringLiteral("quandel: delete needs reminder IDs (see 'quandel delete --help')\n") << all;
}

void TestCli::stopAndDelete()
{
    QFETCH(QStringList, words);
    QFETCH(int, code);
    QFETCH(QString, err);
    QFETCH(QStringList, left);

    FillListFixture();
    const Result result = Quandel(words);
    QCOMPARE(result.err, err);
    QCOMPARE(result.out, QString());
    QCOMPARE(result.code, code);
    Database db;
    db.Open(Store(), Database::Mode::ReadOnly);
    QStringList rows;
    for (const DbRow &row : db.Query(QStringLiteral("select ID, Title, IsValid from TPlan order by ID")))
        rows.append(QStringList{row.Text(0), row.Text(1), row.Text(2)}.join(u' '));
    QCOMPARE(rows, left);
    // No rule or warning outlives its reminder.
    QCOMPARE(db.Query(QStringLiteral("select PlanID from TRepeat where PlanID not in (select ID from TPlan) "
                                     "union select PlanID from TWarning where PlanID not in (select ID from TPlan)"))
                 .size(),
             std::size_t(0));
}

void TestCli::deleteAsksOnTerminal_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("left");

    QTest::newRow("y deletes") << QByteArray("y\n") << 0 << 3;
    QTest::newRow("no keeps") << QByteArray("no\n") << 1 << 4;
    QTest::newRow("Enter keeps") << QByteArray("\n") << 1 << 4;
}

void TestCli::deleteAsksOnTerminal()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, code);
    QFETCH(int, left);

    // script(1) gives the program a terminal of its own, the answer typed into it.
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        QSKIP("script (util-linux) missing");
    FillListFixture();
    QProcessEnvironment env = CliRun::Environment(m_home);
    const QString command = QStringLiteral("'%1' --store '%2' delete 1; echo \"exit=$?\"").arg(kProgram, Store());
    const Result result = CliRun::Run(QStringLiteral("script"),
                                      {QStringLiteral("-qec"), command, QStringLiteral("/dev/null")}, env,
                                      m_dir->path(), answer);
    QVERIFY2(result.out.contains(QStringLiteral("Delete 1 reminder(s)? [y/N]")), qPrintable(result.out));
    QVERIFY2(result.out.contains(QStringLiteral("2025-03-01 09:00:00  会议")), qPrintable(result.out));
    QVERIFY2(result.out.contains(QStringLiteral("exit=%1").arg(code)), qPrintable(result.out));
    QCOMPARE(StoredRows(Store()).size(), left);
}

void TestCli::exchange_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("exportWords");
    QTest::addColumn<QString>("exported");
    QTest::addColumn<QString>("imported");
    QTest::addColumn<QStringList>("stored"); // the other store's rows after the import

    const QStringList firstOccurrences{
        QStringLiteral("周会||2025-03-03 08:00:00|2025-03-03 09:00:00|1|0|||"),
        QStringLiteral("会议|议程\\r\\n\"预算\"|2025-03-01 09:00:00|2025-03-01 17:00:00|1|0|||")};
    const QString twoRows = QStringLiteral("总共导入新提醒2条(不包括重复或已存在的提醒0条)\n");
    QTest::newRow("text file, by a keyword")
        << QStringLiteral("out.txt") << QStringList{QStringLiteral("--keyword"), QStringLiteral("会")}
        << QStringLiteral("导出成功\n其中1条为重复提醒，仅导出首次\n"
                          "其中1条提醒的文字含有双引号(\")。文本文件中每段文字的两边也是双引号，读回时分不清，这些提醒会读错：\n"
                          "    “会议” 2025-03-01 09:00:00\n"
                          "要完整保存它们，请把它们导出为Excel文件(*.xls)。\n")
        << twoRows << firstOccurrences;
    QTest::newRow("workbook, by days")
        << QStringLiteral("out.xls")
        << QStringList{QStringLiteral("--from"), QStringLiteral("2025-03-01"), QStringLiteral("--to"),
                       QStringLiteral("2025-03-03")}
        << QStringLiteral("导出成功\n其中1条为重复提醒，仅导出首次\n") << twoRows << firstOccurrences;
    // iCalendar keeps the rule; the UIDs make the second import all duplicates.
    QTest::newRow("iCalendar file, by a keyword")
        << QStringLiteral("out.ICS") << QStringList{QStringLiteral("--keyword"), QStringLiteral("会")}
        << QStringLiteral("导出成功\n") << twoRows
        << QStringList{QStringLiteral("周会||2025-03-03 08:00:00|2025-03-03 09:00:00|1|0|FREQ=WEEKLY;COUNT=10|0|"),
                       firstOccurrences[1]};
}

void TestCli::exchange()
{
    QFETCH(QString, file);
    QFETCH(QStringList, exportWords);
    QFETCH(QString, exported);
    QFETCH(QString, imported);
    QFETCH(QStringList, stored);

    FillListFixture();
    const QString path = m_dir->filePath(file);
    const Result exportRun = Quandel(QStringList{QStringLiteral("export"), path} + exportWords);
    QCOMPARE(exportRun.err, QString());
    QCOMPARE(exportRun.out, exported);
    QCOMPARE(exportRun.code, 0);

    // Into a store not there yet: import makes it; the rows are the reminders' own, the weekly
    // as its first occurrence; a second import finds them stored already.
    QTemporaryDir other;
    const QString otherStore = other.filePath(QStringLiteral("o.jep"));
    const QStringList import{QStringLiteral("--store"), otherStore, QStringLiteral("import"), path};
    const QProcessEnvironment env = CliRun::Environment(m_home);
    Result importRun = CliRun::Run(kProgram, import, env, m_dir->path());
    QCOMPARE(importRun.err, QString());
    QCOMPARE(importRun.out, imported);
    QCOMPARE(importRun.code, 0);
    QCOMPARE(StoredRows(otherStore), stored);
    importRun = CliRun::Run(kProgram, import, env, m_dir->path());
    QCOMPARE(importRun.out, QStringLiteral("总共导入新提醒0条(不包括重复或已存在的提醒2条)\n"));
    QCOMPARE(importRun.code, 0);
}

// `list --format ics` writes what the program's own iCalendar reader reads back as the reminders
// listed, with the weekly rule, and the same UIDs each time.
void TestCli::listAsIcsIsReadByTheReader()
{
    FillListFixture();
    const QStringList words{QStringLiteral("list"), QStringLiteral("--keyword"), QStringLiteral("会"),
                            QStringLiteral("--format"), QStringLiteral("ics")};
    const Result first = Quandel(words);
    QCOMPARE(first.err, QString());
    QCOMPARE(first.code, 0);
    const IcsImport read = ReadIcsImport(first.out.toUtf8());
    QVERIFY(read.problems.empty());
    QCOMPARE(read.reminders.size(), std::size_t(2));
    QStringList got;
    for (const IcsEvent &event : read.reminders) {
        QVERIFY(!event.uid.uid.isEmpty());
        got << event.title + u'|' + event.beginText + u'|' + event.endText + u'|'
                + (event.repeat ? event.repeat->rrule : QString());
    }
    got.sort();
    QCOMPARE(got, (QStringList{QStringLiteral("会议|2025-03-01 09:00:00|2025-03-01 17:00:00|"),
                               QStringLiteral("周会|2025-03-03 08:00:00|2025-03-03 09:00:00|FREQ=WEEKLY;COUNT=10")}));
    const Result second = Quandel(words);
    const IcsImport again = ReadIcsImport(second.out.toUtf8());
    QCOMPARE(again.reminders.size(), std::size_t(2));
    for (std::size_t i = 0; i < again.reminders.size(); ++i)
        QCOMPARE(again.reminders[i].uid, read.reminders[i].uid);
}

void TestCli::storeThatIsNotThere_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");
    QTest::addColumn<bool>("made");

    const QString missing = QStringLiteral("quandel: the reminder store %1 does not exist\n");
    QTest::newRow("list") << QStringList{QStringLiteral("list")} << 1 << missing << false;
    QTest::newRow("stop") << QStringList{QStringLiteral("stop"), QStringLiteral("1")} << 1 << missing << false;
    QTest::newRow("delete") << QStringList{QStringLiteral("delete"), QStringLiteral("-y"), QStringLiteral("1")}
                            << 1 << missing << false;
    QTest::newRow("export") << QStringList{QStringLiteral("export"), QStringLiteral("x.txt")} << 1 << missing
                            << false;
    QTest::newRow("export to iCalendar")
        << QStringList{QStringLiteral("export"), QStringLiteral("x.ICS")} << 1 << missing << false;
    QTest::newRow("import of an iCalendar file not there: the store is made, the file named")
        << QStringList{QStringLiteral("import"), QStringLiteral("b.ics")} << 1 << QStringLiteral("b.ics") << true;
    QTest::newRow("import of a file not there: the store is made, the file named")
        << QStringList{QStringLiteral("import"), QStringLiteral("nothing.txt")} << 1 << QStringLiteral("nothing.txt")
        << true;
    QTest::newRow("add") << QStringList{QStringLiteral("add"), QStringLiteral("新")} << 0 << QString() << true;
}

void TestCli::storeThatIsNotThere()
{
    QFETCH(QStringList, words);
    QFETCH(int, code);
    QFETCH(QString, err);
    QFETCH(bool, made);

    const Result result = Quandel(words);
    QCOMPARE(result.code, code);
    if (made)
        QVERIFY2(result.err.contains(err), qPrintable(result.err));
    else
        QCOMPARE(result.err, err.contains(u'%') ? err.arg(Store()) : err);
    QCOMPARE(QFileInfo::exists(Store()), made);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), made ? 1 : 0);
}

void TestCli::dataDirectoryAsTheCalendars()
{
    // A portable copy keeps its store beside itself, for the calendar and the commands alike.
    const QString program = m_dir->filePath(QStringLiteral("quandel"));
    QVERIFY(QFile::copy(kProgram, program));
    const QProcessEnvironment env = CliRun::Environment(m_home);
    const Result listed = CliRun::Run(program, {QStringLiteral("list")}, env, m_home.path());
    QCOMPARE(listed.code, 1);
    const QString store = m_dir->filePath(QStringLiteral("Quandel.jep"));
    QCOMPARE(listed.err, QStringLiteral("quandel: the reminder store %1 does not exist\n").arg(store));
    const Result added = CliRun::Run(program, {QStringLiteral("add"), QStringLiteral("旁边")}, env, m_home.path());
    QCOMPARE(added.code, 0);
    // The calendar's lock is not taken, and nothing is left beside the program but the store.
    QStringList left = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    QCOMPARE(left, (QStringList{QStringLiteral("Quandel.jep"), QStringLiteral("quandel")}));
    QCOMPARE(StoredRows(store).size(), 1);
}

void TestCli::storeLockedByALongWrite()
{
    FillListFixture();
    Database db;
    QVERIFY(OpenPlanStore(db, Store()).ok);
    {
        // Another program's write, held open longer than the command waits.
        Database::Batch batch(db);
        db.Execute(QStringLiteral("update TPlan set Title = ? where ID = ?"), {QStringLiteral("别处"), 1});
        const Result result = Quandel({QStringLiteral("add"), QStringLiteral("等待")});
        QCOMPARE(result.code, 1);
        QCOMPARE(result.out, QString());
        // Said on lines of their own, each a problem's: the store is locked, wait for the other.
        QVERIFY2(result.err.contains(QStringLiteral("\nquandel: 数据库被另一个程序锁定（database is locked）。\n")),
                 qPrintable(result.err));
        QVERIFY2(result.err.endsWith(QStringLiteral("\nquandel: 程序没有改动这个文件。请等另一个程序写完后再试。\n")),
                 qPrintable(result.err));
    }
    QCOMPARE(StoredRows(Store()).size(), 4);
    QCOMPARE(Quandel({QStringLiteral("add"), QStringLiteral("等待")}).code, 0);
}

void TestCli::help_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("env");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("firstLine");

    const QStringList english;
    const QStringList chinese{QStringLiteral("LC_ALL="), QStringLiteral("LANG=zh_CN.UTF-8")};
    const QString usage = QStringLiteral("Usage: quandel [--store FILE] COMMAND [OPTIONS]");
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << english << 0 << usage;
    QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << english << 0 << usage;
    QTest::newRow("help in Chinese by LANG")
        << QStringList{QStringLiteral("--help")} << chinese << 0
        << QStringLiteral("用法：quandel [--store 文件] 命令 [选项]");
    QTest::newRow("LC_ALL before LANG")
        << QStringList{QStringLiteral("--help")}
        << QStringList{QStringLiteral("LC_ALL=en_US.UTF-8"), QStringLiteral("LANG=zh_CN.UTF-8")} << 0 << usage;
    QTest::newRow("LC_MESSAGES before LANG")
        << QStringList{QStringLiteral("--help")}
        << QStringList{QStringLiteral("LC_ALL="), QStringLiteral("LC_MESSAGES=zh_TW.UTF-8"),
                       QStringLiteral("LANG=en_GB.UTF-8")}
        << 0 << QStringLiteral("用法：quandel [--store 文件] 命令 [选项]");
    QTest::newRow("a command's help") << QStringList{QStringLiteral("add"), QStringLiteral("--help")} << english
                                      << 0 << QStringLiteral("Usage: quandel add TITLE [OPTIONS]");
    QTest::newRow("help COMMAND") << QStringList{QStringLiteral("help"), QStringLiteral("delete")} << chinese
                                  << 0 << QStringLiteral("用法：quandel delete [--yes] 编号...");
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << english << 0
                               << QStringLiteral("quandel " QUANDEL_VERSION);
    QTest::newRow("an unknown command")
        << QStringList{QStringLiteral("remove"), QStringLiteral("1")} << english << 2 << QString();
    QTest::newRow("help of an unknown command")
        << QStringList{QStringLiteral("help"), QStringLiteral("remove")} << english << 2 << QString();
    QTest::newRow("nothing after --store") << QStringList() << english << 2 << QString();
}

void TestCli::help()
{
    QFETCH(QStringList, words);
    QFETCH(QStringList, env);
    QFETCH(int, code);
    QFETCH(QString, firstLine);

    const Result result = Quandel(words, env);
    QCOMPARE(result.code, code);
    QCOMPARE(result.out.section(u'\n', 0, 0), firstLine);
    if (code == 2) {
        QCOMPARE(result.err.count(u'\n'), 1);
        QVERIFY2(result.err.startsWith(QStringLiteral("quandel: ")), qPrintable(result.err));
    }
    QVERIFY(!QFileInfo::exists(Store()));
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
