#include "editor/caddreminderdlg.h"
#include "almanac/holidaytable.h"
#include "editor/queryrowsink.h"
#include "editor/warningpanel.h"
#include "platform/dialogunits.h"
#include "platform/messages.h"
#include "repeat/repeatrule.h"
#include "repeat/ruletext.h"
#include "repeat/workdaycalendar.h"
#include "tests/support/dialogcontrols.h"
#include "tests/support/storewriter.h"
#include "tests/support/suiteguard.h"
#include "tests/support/teststore.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextDocument>
#include <QTimeEdit>

#include <memory>
#include <optional>

namespace {

class RecordingSink : public QueryRowSink
{
public:
    void RewriteSelectedRow(const QStringList &columns) override { rows.append(columns); }
    QList<QStringList> rows;
};

struct StoredRow
{
    QString title, text, begin, end;
    int isValid = -1, isWholeDay = -1;
};

struct RuleRow
{
    qint32 planId = 0;
    QString rule;
    int workdays = 0;
};

enum class Action {
    Nothing,
    TabAround,
    TypeTitle,
    TypeAndEraseTitle,
    TypeContent,
    StepBeginTime,
    BeginDateThereAndBack,
    EndDate,
    ClickWholeDay,
    ClickNoRemindTwice,
    ChooseRepeatByKey,
};

// The repeat as a user sets it, on a shown dialog: the kind, the interval (-1 leaves it), the
// weekdays clicked to the bits given, the end with its day or count (an invalid day and -1
// leave them).
struct RepeatSetting
{
    RepeatKind kind = RepeatKind::Once;
    int interval = -1;
    int weekdays = -1; // kLeaveWeekdays
    RepeatEnd end = RepeatEnd::Never;
    QDate until;
    int count = -1;
};

RepeatSetting Repeat(RepeatKind kind = RepeatKind::Once, int interval = -1, int weekdays = -1,
                     RepeatEnd end = RepeatEnd::Never, QDate until = {}, int count = -1)
{
    return {kind, interval, weekdays, end, until, count};
}

} // namespace

Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(RepeatKind)
Q_DECLARE_METATYPE(RepeatEnd)
Q_DECLARE_METATYPE(RepeatSetting)

class TestAddReminderDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void init();
    void cleanup();

    void controls_data();
    void controls();
    void opensInAddMode();
    void opensInModifyMode();
    void opensBeforeTheRangeOnItsFirstDay_data();
    void opensBeforeTheRangeOnItsFirstDay();

    void save_data();
    void save();
    void modifyRewritesTheQueryRow();
    void storedDateBeforeTheRangeIsRefused();

    void changes_data();
    void changes();
    void wholeDayAlwaysGivesTheWorkingDay();
    void twoAddsInARow();
    void leaving_data();
    void leaving();
    void enterDoesNothing();
    void failingStatementKeepsTheDialog_data();
    void failingStatementKeepsTheDialog();
    void failingReloadAfterTheWriteStillEndsTheSave();
    void anotherProgramWritingKeepsTheDialog_data();
    void anotherProgramWritingKeepsTheDialog();

    void tabOrder_data();
    void tabOrder();
    void warningChoices_data();
    void warningChoices();
    void modifyShowsTheWarningAndWritesIt_data();
    void modifyShowsTheWarningAndWritesIt();
    void keyboardOnlyAdd();
    void pickerFieldsChangeWithArrows();
    void typedQuoteAndBarAreDropped();
    void pastedTextIsNotFiltered();
    void limits();

    void templateControlsKeepTheirPlaces_data();
    void templateControlsKeepTheirPlaces();
    void repeatControlsFitBelowThem_data();
    void repeatControlsFitBelowThem();
    void repeatChoices_data();
    void repeatChoices();
    void weekdaysFollowTheBeginDateUntilTicked();
    void workdaysNote_data();
    void workdaysNote();
    void repeatRefusals_data();
    void repeatRefusals();
    void modifyShowsTheRuleAndWritesItBack_data();
    void modifyShowsTheRuleAndWritesItBack();
    void modifyChangesTheRuleAndRemovesIt();
    void importedRuleIsKeptUntilAnotherIsChosen();
    void unreadableRuleIsKeptUnlessTheRepeatIsSet_data();
    void unreadableRuleIsKeptUnlessTheRepeatIsSet();
    void ruleOfAReminderTheListLacksIsKept();
    void typedZeroCountIsRefused();

    void untouchedContentIsWrittenBackAsStored_data();
    void untouchedContentIsWrittenBackAsStored();
    void editedContentStoresBreaksAsCrLf_data();
    void editedContentStoresBreaksAsCrLf();
    void contentLimitCountsABreakAsTwo();

private:
    std::unique_ptr<CAddReminderdlg> AddDialog(CalendarDate day = {2014, 10, 28});
    std::unique_ptr<CAddReminderdlg> ModifyDialog(const PlanItem &plan, QueryRowSink *sink = nullptr);
    PlanItem StorePlan(const QString &title, const QString &text, const QString &begin,
                       const QString &end, int isValid, int isWholeDay);
    std::vector<StoredRow> Rows();
    // The rows of TRepeat, by PlanID.
    std::vector<RuleRow> RuleRows();
    // A reminder written with its rule as a save writes it, the list reloaded (not counted in
    // reloads): the reminder as the list holds it.
    PlanItem StoreRepeating(const QString &begin, const QString &end, const StoredRule &rule);
    PlanItem Loaded(qint32 id) const;
    QByteArray StoredContentBytes();

    // The store over a real table, counting the reloads of its list.
    std::unique_ptr<TestStore> m_board;
    Database *m_db = nullptr;
    std::unique_ptr<Messages::Recorder> m_messages;

    std::optional<SuiteGuard> m_pinned;
};

// Types text as key presses; characters beyond ASCII arrive as the text of an unnamed key, as
// an input method without composition delivers them.
void Type(QWidget *widget, const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Chooses a repeat kind or end as a pick from the combo box's list does.
void ChooseRepeat(QWidget *dialog, RepeatKind kind)
{
    auto *choice = Control<QComboBox>(dialog, 1020);
    const int index = choice->findData(int(kind));
    if (index < 0)
        qFatal("repeat kind %d not offered", int(kind));
    choice->setCurrentIndex(index);
}

void ChooseEnd(QWidget *dialog, RepeatEnd end)
{
    auto *choice = Control<QComboBox>(dialog, 1022);
    choice->setCurrentIndex(choice->findData(int(end)));
}

// The weekdays of a weekly repeat as bits (WeekdayBit); kLeaveWeekdays keeps the ticks shown.
constexpr int kLeaveWeekdays = -1;
constexpr int Days(std::initializer_list<int> weekdays)
{
    int bits = 0;
    for (int weekday : weekdays)
        bits |= WeekdayBit(weekday);
    return bits;
}

int TickedWeekdays(QWidget *dialog)
{
    int bits = 0;
    for (int weekday = 0; weekday < 7; ++weekday)
        if (Control<QCheckBox>(dialog, 1030 + weekday)->isChecked())
            bits |= WeekdayBit(weekday);
    return bits;
}

void SetRepeat(QWidget *dialog, const RepeatSetting &setting)
{
    ChooseRepeat(dialog, setting.kind);
    if (setting.interval >= 0)
        Control<QSpinBox>(dialog, 1021)->setValue(setting.interval);
    if (setting.weekdays != kLeaveWeekdays)
        for (int weekday = 0; weekday < 7; ++weekday) {
            auto *box = Control<QCheckBox>(dialog, 1030 + weekday);
            if (box->isChecked() != bool(setting.weekdays & WeekdayBit(weekday)))
                QTest::mouseClick(box, Qt::LeftButton);
        }
    ChooseEnd(dialog, setting.end);
    if (setting.until.isValid())
        Control<QDateEdit>(dialog, 1023)->setDate(setting.until);
    if (setting.count >= 0)
        Control<QSpinBox>(dialog, 1024)->setValue(setting.count);
}

// Sets the begin and end pickers.
void SetTimes(QWidget *dialog, const QDateTime &begin, const QDateTime &end)
{
    Control<QDateEdit>(dialog, 1001)->setDate(begin.date());
    Control<QTimeEdit>(dialog, 1002)->setTime(begin.time());
    Control<QDateEdit>(dialog, 1003)->setDate(end.date());
    Control<QTimeEdit>(dialog, 1004)->setTime(end.time());
}

QString Words(QWidget *dialog)
{
    return Control<QLabel>(dialog, 1025)->text();
}

QString Note(QWidget *dialog)
{
    return Control<QLabel>(dialog, 1026)->text();
}

QStringList Ids(std::initializer_list<int> ids)
{
    QStringList names;
    for (int id : ids)
        names.append(QString::number(id));
    return names;
}

void TestAddReminderDlg::init()
{
    m_board = std::make_unique<TestStore>();
    // 每个工作日 by the holiday table of the store's directory, as the program sets it up.
    m_board->store.SetWorkdays([dir = m_board->Dir()] {
        return std::make_shared<const WorkdayCalendar>(
            HolidayTableWorkdays(LoadHolidayTable(dir, nullptr)));
    });
    m_db = &m_board->db;
    m_messages = std::make_unique<Messages::Recorder>();
}

void TestAddReminderDlg::cleanup()
{
    m_messages.reset();
    m_db = nullptr;
    m_board.reset();
}

std::unique_ptr<CAddReminderdlg> TestAddReminderDlg::AddDialog(CalendarDate day)
{
    return std::make_unique<CAddReminderdlg>(m_board->store, day, nullptr);
}

std::unique_ptr<CAddReminderdlg> TestAddReminderDlg::ModifyDialog(const PlanItem &plan,
                                                                 QueryRowSink *sink)
{
    return std::make_unique<CAddReminderdlg>(m_board->store, plan, sink, nullptr);
}

PlanItem TestAddReminderDlg::StorePlan(const QString &title, const QString &text,
                                       const QString &begin, const QString &end, int isValid,
                                       int isWholeDay)
{
    m_db->Execute(QStringLiteral("insert into TPlan (Title,ReminderText,BeginDate,EndDate,"
                                 "IsValid,IsWholeDay) values (?,?,?,?,?,?)"),
                  {title, text, begin, end, isValid, isWholeDay});
    std::vector<PlanItem> plans;
    LoadPlans(*m_db, plans);
    PlanItem newest;
    for (const PlanItem &plan : plans)
        if (plan.ID > newest.ID)
            newest = plan;
    return newest;
}

std::vector<StoredRow> TestAddReminderDlg::Rows()
{
    std::vector<StoredRow> rows;
    for (const DbRow &row : m_db->Query(QStringLiteral("select * from TPlan order by ID")))
        rows.push_back({row.Text(QStringLiteral("Title")), row.Text(QStringLiteral("ReminderText")),
                        row.Text(QStringLiteral("BeginDate")), row.Text(QStringLiteral("EndDate")),
                        row.Text(QStringLiteral("IsValid")).toInt(),
                        row.Text(QStringLiteral("IsWholeDay")).toInt()});
    return rows;
}

std::vector<RuleRow> TestAddReminderDlg::RuleRows()
{
    std::vector<RuleRow> rows;
    for (const DbRow &row : m_db->Query(QStringLiteral("select * from TRepeat order by PlanID")))
        rows.push_back({row.Text(QStringLiteral("PlanID")).toInt(), row.Text(QStringLiteral("Rule")),
                        row.Text(QStringLiteral("Workdays")).toInt()});
    return rows;
}

PlanItem TestAddReminderDlg::StoreRepeating(const QString &begin, const QString &end,
                                            const StoredRule &rule)
{
    qint32 id = 0;
    m_board->store.RefreshPlans([&](PlanWriter &writer) {
        id = writer.Insert(QStringLiteral("周会"), QStringLiteral("报表"), begin, end, 1, 0, rule);
    });
    m_board->reloads = 0;
    return Loaded(id);
}

PlanItem TestAddReminderDlg::Loaded(qint32 id) const
{
    for (const PlanItem &plan : m_board->Snapshot()->Items())
        if (plan.ID == id)
            return plan;
    qFatal("reminder %d not loaded", int(id));
}

// The content of the only row as the file holds it (UTF-8), read by the engine itself.
QByteArray TestAddReminderDlg::StoredContentBytes()
{
    const auto rows = m_db->Query(QStringLiteral("select hex(ReminderText) as Bytes from TPlan"));
    if (rows.size() != 1)
        qFatal("expected one row, found %d", int(rows.size()));
    return QByteArray::fromHex(rows.front().Text(QStringLiteral("Bytes")).toLatin1());
}

// ---- the template ---------------------------------------------------------------------------

void TestAddReminderDlg::controls_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shown");

    QTest::newRow("1000 title") << 1000 << QByteArray("QLineEdit") << QString() << true;
    QTest::newRow("1001 begin date") << 1001 << QByteArray("QDateEdit") << QString() << true;
    QTest::newRow("1002 begin time") << 1002 << QByteArray("QTimeEdit") << QString() << true;
    QTest::newRow("1003 end date") << 1003 << QByteArray("QDateEdit") << QString() << true;
    QTest::newRow("1004 end time") << 1004 << QByteArray("QTimeEdit") << QString() << true;
    QTest::newRow("1006 content") << 1006 << QByteArray("QPlainTextEdit") << QString() << true;
    QTest::newRow("1007 whole day") << 1007 << QByteArray("QCheckBox") << QStringLiteral("全天")
                                    << true;
    QTest::newRow("1014 no more reminding")
        << 1014 << QByteArray("QCheckBox") << QStringLiteral("不再提醒") << true;
    QTest::newRow("1017 save") << 1017 << QByteArray("QPushButton") << QStringLiteral("增加")
                               << true;
    QTest::newRow("1 hidden default") << 1 << QByteArray("QPushButton") << QStringLiteral("确定")
                                      << false;
    QTest::newRow("2 hidden cancel") << 2 << QByteArray("QPushButton") << QStringLiteral("取消")
                                     << false;
}

void TestAddReminderDlg::controls()
{
    QFETCH(int, id);
    QFETCH(QByteArray, kind);
    QFETCH(QString, text);
    QFETCH(bool, shown);

    const auto dialog = AddDialog();
    QWidget *control = Control<QWidget>(dialog.get(), id);
    QCOMPARE(QByteArray(control->metaObject()->className()), kind);
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        QCOMPARE(button->text(), text);
    QCOMPARE(control->isVisibleTo(dialog.get()), shown);
    if (shown)
        QVERIFY(dialog->rect().contains(control->geometry()));
}

void TestAddReminderDlg::opensInAddMode()
{
    const auto dialog = AddDialog({2014, 10, 28});
    QCOMPARE(dialog->windowTitle(), QStringLiteral("增加提醒"));
    QVERIFY(!dialog->IsModifyMode());
    QVERIFY(!dialog->IsChanged());
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    QVERIFY(dialog->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    QCOMPARE(Control<QLineEdit>(dialog.get(), 1000)->text(), QString());
    QCOMPARE(Control<QPlainTextEdit>(dialog.get(), 1006)->toPlainText(), QString());
    QCOMPARE(Control<QDateEdit>(dialog.get(), 1001)->date(), QDate(2014, 10, 28));
    QCOMPARE(Control<QDateEdit>(dialog.get(), 1003)->date(), QDate(2014, 10, 28));
    QCOMPARE(Control<QTimeEdit>(dialog.get(), 1002)->time(), QTime(8, 0, 0));
    QCOMPARE(Control<QTimeEdit>(dialog.get(), 1004)->time(), QTime(17, 0, 0));
    QVERIFY(Control<QTimeEdit>(dialog.get(), 1002)->isVisibleTo(dialog.get()));
    QVERIFY(!Control<QCheckBox>(dialog.get(), 1007)->isChecked());
    QVERIFY(!Control<QCheckBox>(dialog.get(), 1014)->isChecked());
    QVERIFY(Control<QPushButton>(dialog.get(), 1017)->isEnabled());
    QVERIFY(Control<QDateEdit>(dialog.get(), 1001)->calendarPopup());

    ShowActive(dialog.get());
    QCOMPARE(QApplication::focusWidget(), Control<QWidget>(dialog.get(), 1000));
    QVERIFY(m_messages->Messages().empty());
}

void TestAddReminderDlg::opensInModifyMode()
{
    const PlanItem plan = StorePlan(QStringLiteral("周会"), QStringLiteral("带上报表\n和纪要"),
                                    QStringLiteral("2014-10-28 00:00:00"),
                                    QStringLiteral("2014-10-30 23:59:59"), 0, 1);
    const auto dialog = ModifyDialog(plan);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("修改提醒"));
    QVERIFY(dialog->IsModifyMode());
    QVERIFY(!dialog->IsChanged());
    QCOMPARE(Control<QPushButton>(dialog.get(), 1017)->text(), QStringLiteral("修改"));
    QVERIFY(!Control<QPushButton>(dialog.get(), 1017)->isEnabled());
    QCOMPARE(Control<QLineEdit>(dialog.get(), 1000)->text(), QStringLiteral("周会"));
    QCOMPARE(Control<QPlainTextEdit>(dialog.get(), 1006)->toPlainText(),
             QStringLiteral("带上报表\n和纪要"));
    QCOMPARE(Control<QDateEdit>(dialog.get(), 1001)->date(), QDate(2014, 10, 28));
    QCOMPARE(Control<QTimeEdit>(dialog.get(), 1002)->time(), QTime(0, 0, 0));
    QCOMPARE(Control<QDateEdit>(dialog.get(), 1003)->date(), QDate(2014, 10, 30));
    QCOMPARE(Control<QTimeEdit>(dialog.get(), 1004)->time(), QTime(23, 59, 59));
    QVERIFY(Control<QCheckBox>(dialog.get(), 1014)->isChecked());
    QVERIFY(Control<QCheckBox>(dialog.get(), 1007)->isChecked());
    QVERIFY(!Control<QTimeEdit>(dialog.get(), 1002)->isVisibleTo(dialog.get()));
    QVERIFY(!Control<QTimeEdit>(dialog.get(), 1004)->isVisibleTo(dialog.get()));

    // Opening and closing at once asks nothing.
    ShowActive(dialog.get());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(m_messages->Messages().empty());
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
}

void TestAddReminderDlg::opensBeforeTheRangeOnItsFirstDay_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");

    QTest::newRow("December 1899") << 1899 << 12 << 31;
    QTest::newRow("January 1900") << 1900 << 1 << 1;
    QTest::newRow("1 January 1970, before the epoch in Shanghai") << 1970 << 1 << 1;
}

void TestAddReminderDlg::opensBeforeTheRangeOnItsFirstDay()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);

    const auto dialog = AddDialog({quint16(year), quint16(month), quint16(day)});
    auto *begin = Control<QDateEdit>(dialog.get(), 1001);
    auto *end = Control<QDateEdit>(dialog.get(), 1003);
    // 1970-01-01 00:00:00 in Shanghai is 16:00 of 31 December 1969 UTC.
    QCOMPARE(begin->date(), QDate(1970, 1, 2));
    QCOMPARE(end->date(), QDate(1970, 1, 2));
    QCOMPARE(begin->minimumDate(), QDate(1970, 1, 2));
    QCOMPARE(end->maximumDate(), QDate(3000, 12, 31));
    QVERIFY(m_messages->Messages().empty());
    QVERIFY(!dialog->IsChanged());

    Control<QLineEdit>(dialog.get(), 1000)->setText(QStringLiteral("t"));
    Control<QPushButton>(dialog.get(), 1017)->click();
    QCOMPARE(m_messages->Texts(), QStringList{QStringLiteral("添加事件提醒成功")});
    QCOMPARE(Rows().at(0).begin, QStringLiteral("1970-01-02 08:00:00"));
}

// ---- saving ---------------------------------------------------------------------------------

void TestAddReminderDlg::save_data()
{
    QTest::addColumn<bool>("modify");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QDateTime>("begin");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<bool>("wholeDay");  // 全天 clicked
    QTest::addColumn<bool>("noRemind");  // 不再提醒 clicked
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("storedBegin"); // empty: nothing written
    QTest::addColumn<QString>("storedEnd");
    QTest::addColumn<int>("isValid");
    QTest::addColumn<int>("isWholeDay");

    const QDateTime eight(QDate(2014, 10, 28), QTime(8, 0, 0));
    const QDateTime five(QDate(2014, 10, 28), QTime(17, 0, 0));
    const QString added = QStringLiteral("添加事件提醒成功");
    const QString modified = QStringLiteral("修改事件提醒成功");
    const QString eightText = QStringLiteral("2014-10-28 08:00:00");
    const QString fiveText = QStringLiteral("2014-10-28 17:00:00");

    QTest::newRow("empty title") << false << QString() << QString() << eight << five << false
                                 << false << QStringLiteral("提醒标题不能为空") << QString()
                                 << QString() << 0 << 0;
    QTest::newRow("blank title accepted")
        << false << QStringLiteral("   ") << QStringLiteral("x") << eight << five << false << false
        << added << eightText << fiveText << 1 << 0;
    QTest::newRow("end one second before begin")
        << false << QStringLiteral("t") << QString() << eight
        << QDateTime(QDate(2014, 10, 28), QTime(7, 59, 59)) << false << false
        << QStringLiteral("结束时间不能小于开始时间") << QString() << QString() << 0 << 0;
    QTest::newRow("end a day before begin")
        << false << QStringLiteral("t") << QString() << eight << eight.addDays(-1) << false
        << false << QStringLiteral("结束时间不能小于开始时间") << QString() << QString() << 0 << 0;
    QTest::newRow("begin equal to end") << false << QStringLiteral("t") << QString() << eight
                                        << eight << false << false << added << eightText
                                        << eightText << 1 << 0;
    QTest::newRow("whole day 28 to 30 October")
        << false << QStringLiteral("出差") << QString() << eight
        << QDateTime(QDate(2014, 10, 30), QTime(17, 0, 0)) << true << false << added
        << QStringLiteral("2014-10-28 00:00:00") << QStringLiteral("2014-10-30 23:59:59") << 1
        << 1;
    QTest::newRow("不再提醒 ticked stores IsValid 0")
        << false << QStringLiteral("t") << QString() << eight << five << false << true << added
        << eightText << fiveText << 0 << 0;
    QTest::newRow("不再提醒 clear stores IsValid 1")
        << false << QStringLiteral("t") << QString() << eight << five << false << false << added
        << eightText << fiveText << 1 << 0;
    QTest::newRow("quote and comment marks stored verbatim")
        << false << QStringLiteral("it's'); --") << QStringLiteral("a' or '1'='1 --; drop table TPlan")
        << eight << five << false << false << added << eightText << fiveText << 1 << 0;
    QTest::newRow("modify: times changed") << true << QStringLiteral("周会") << QStringLiteral("x")
                                           << eight.addSecs(3600) << five << false << false
                                           << modified << QStringLiteral("2014-10-28 09:00:00")
                                           << fiveText << 1 << 0;
    QTest::newRow("modify: 不再提醒 ticked")
        << true << QStringLiteral("周会") << QStringLiteral("x") << eight << five << false << true
        << modified << eightText << fiveText << 0 << 0;
    QTest::newRow("modify: quote in the title")
        << true << QStringLiteral("O'Brien's") << QStringLiteral("--") << eight << five << false
        << false << modified << eightText << fiveText << 1 << 0;
    QTest::newRow("modify: empty title") << true << QString() << QStringLiteral("x") << eight
                                         << five << false << false
                                         << QStringLiteral("提醒标题不能为空") << QString()
                                         << QString() << 0 << 0;
}

void TestAddReminderDlg::save()
{
    QFETCH(bool, modify);
    QFETCH(QString, title);
    QFETCH(QString, content);
    QFETCH(QDateTime, begin);
    QFETCH(QDateTime, end);
    QFETCH(bool, wholeDay);
    QFETCH(bool, noRemind);
    QFETCH(QString, message);
    QFETCH(QString, storedBegin);
    QFETCH(QString, storedEnd);
    QFETCH(int, isValid);
    QFETCH(int, isWholeDay);

    RecordingSink sink;
    const QString original = QStringLiteral("原来的标题");
    std::unique_ptr<CAddReminderdlg> dialog;
    if (modify)
        dialog = ModifyDialog(StorePlan(original, QStringLiteral("原来的内容"),
                                        QStringLiteral("2014-10-28 08:00:00"),
                                        QStringLiteral("2014-10-28 17:00:00"), 1, 0),
                              &sink);
    else
        dialog = AddDialog();
    ShowActive(dialog.get());

    Control<QLineEdit>(dialog.get(), 1000)->setText(title);
    Control<QPlainTextEdit>(dialog.get(), 1006)->setPlainText(content);
    Control<QDateEdit>(dialog.get(), 1001)->setDate(begin.date());
    Control<QTimeEdit>(dialog.get(), 1002)->setTime(begin.time());
    Control<QDateEdit>(dialog.get(), 1003)->setDate(end.date());
    Control<QTimeEdit>(dialog.get(), 1004)->setTime(end.time());
    if (wholeDay)
        QTest::mouseClick(Control<QCheckBox>(dialog.get(), 1007), Qt::LeftButton);
    if (noRemind)
        QTest::mouseClick(Control<QCheckBox>(dialog.get(), 1014), Qt::LeftButton);
    auto *save = Control<QPushButton>(dialog.get(), 1017);
    QVERIFY(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);

    QCOMPARE(m_messages->Texts(), QStringList{message});
    QCOMPARE(m_messages->Messages().front().kind, Messages::Kind::Plain);
    const std::vector<StoredRow> rows = Rows();
    const bool written = !storedBegin.isEmpty();
    QCOMPARE(rows.size(), std::size_t(modify || written ? 1 : 0));
    if (!written) {
        QCOMPARE(m_board->reloads, 0);
        QVERIFY(dialog->isVisible());
        QCOMPARE(Control<QLineEdit>(dialog.get(), 1000)->text(), title);
        if (modify)
            QCOMPARE(rows.at(0).title, original);
        QVERIFY(sink.rows.isEmpty());
        return;
    }
    QCOMPARE(rows.at(0).title, title);
    QCOMPARE(rows.at(0).text, content);
    QCOMPARE(rows.at(0).begin, storedBegin);
    QCOMPARE(rows.at(0).end, storedEnd);
    QCOMPARE(rows.at(0).isValid, isValid);
    QCOMPARE(rows.at(0).isWholeDay, isWholeDay);
    QCOMPARE(m_board->reloads, 1);
    QCOMPARE(m_board->Snapshot()->Items().size(), std::size_t(1));
    QCOMPARE(m_board->Snapshot()->Items().front().Title, title);
    if (modify) {
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(sink.rows.size(), 1);
    } else {
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->IsChanged());
    }
}

void TestAddReminderDlg::modifyRewritesTheQueryRow()
{
    RecordingSink sink;
    const auto dialog = ModifyDialog(StorePlan(QStringLiteral("周会"), QStringLiteral("报表"),
                                               QStringLiteral("2014-10-28 08:00:00"),
                                               QStringLiteral("2014-10-28 17:00:00"), 1, 0),
                                     &sink);
    ShowActive(dialog.get());
    // The row is rewritten before the success message is shown.
    m_messages->SetOnShown([&](const Messages::Shown &) { QCOMPARE(sink.rows.size(), 1); });
    auto *title = Control<QLineEdit>(dialog.get(), 1000);
    title->end(false);
    Type(title, QStringLiteral("准备"));
    QTest::mouseClick(Control<QCheckBox>(dialog.get(), 1007), Qt::LeftButton);
    QTest::mouseClick(Control<QCheckBox>(dialog.get(), 1014), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(dialog.get(), 1017), Qt::LeftButton);

    QCOMPARE(m_messages->Texts(), QStringList{QStringLiteral("修改事件提醒成功")});
    QCOMPARE(sink.rows.size(), 1);
    QCOMPARE(sink.rows.at(0),
             QStringList({QStringLiteral("周会准备"), QStringLiteral("报表"),
                          QStringLiteral("2014-10-28 00:00:00"), QStringLiteral("2014-10-28 23:59:59"),
                          QStringLiteral("是"), QStringLiteral("否")}));
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
}

void TestAddReminderDlg::storedDateBeforeTheRangeIsRefused()
{
    // The store holds dates back to 1900 (an import can bring them); the editor writes none
    // before the epoch and keeps the stored date on screen rather than moving it silently.
    const PlanItem plan = StorePlan(QStringLiteral("旧事"), QString(),
                                    QStringLiteral("1960-05-01 08:00:00"),
                                    QStringLiteral("2014-10-28 17:00:00"), 1, 0);
    const auto dialog = ModifyDialog(plan);
    ShowActive(dialog.get());
    QCOMPARE(Control<QDateEdit>(dialog.get(), 1001)->date(), QDate(1960, 5, 1));
    Type(Control<QLineEdit>(dialog.get(), 1000), QStringLiteral("改"));
    QTest::mouseClick(Control<QPushButton>(dialog.get(), 1017), Qt::LeftButton);

    QCOMPARE(m_messages->Texts(),
             QStringList{QStringLiteral("开始时间 1960-05-01 08:00:00 超出了可以保存的范围"
                                        "（1970-01-01 08:00:00 至 3000-12-31 23:59:59）。")});
    QCOMPARE(Rows().at(0).title, QStringLiteral("旧事"));
    QCOMPARE(m_board->reloads, 0);
    QVERIFY(dialog->isVisible());
    QCOMPARE(QApplication::focusWidget(), Control<QWidget>(dialog.get(), 1001));

    Control<QDateEdit>(dialog.get(), 1001)->setDate(QDate(2014, 10, 28));
    QTest::mouseClick(Control<QPushButton>(dialog.get(), 1017), Qt::LeftButton);
    QCOMPARE(m_messages->Texts().last(), QStringLiteral("修改事件提醒成功"));
    QCOMPARE(Rows().at(0).begin, QStringLiteral("2014-10-28 08:00:00"));
}

// ---- changes and leaving --------------------------------------------------------------------

void TestAddReminderDlg::changes_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("changed");

    QTest::newRow("nothing done") << Action::Nothing << false;
    QTest::newRow("focus moved through every control") << Action::TabAround << false;
    QTest::newRow("title typed") << Action::TypeTitle << true;
    QTest::newRow("title typed and erased back") << Action::TypeAndEraseTitle << true;
    QTest::newRow("content typed") << Action::TypeContent << true;
    QTest::newRow("begin time stepped with the arrow key") << Action::StepBeginTime << true;
    QTest::newRow("begin date changed and changed back") << Action::BeginDateThereAndBack << true;
    QTest::newRow("end date changed") << Action::EndDate << true;
    QTest::newRow("全天 clicked") << Action::ClickWholeDay << true;
    QTest::newRow("不再提醒 clicked twice") << Action::ClickNoRemindTwice << true;
    QTest::newRow("重复方式 stepped with the arrow key") << Action::ChooseRepeatByKey << true;
}

void TestAddReminderDlg::changes()
{
    QFETCH(Action, action);
    QFETCH(bool, changed);

    const auto dialog = ModifyDialog(StorePlan(QStringLiteral("周会"), QStringLiteral("报表"),
                                               QStringLiteral("2014-10-28 08:00:00"),
                                               QStringLiteral("2014-10-28 17:00:00"), 1, 0));
    ShowActive(dialog.get());
    auto *title = Control<QLineEdit>(dialog.get(), 1000);
    auto *beginDate = Control<QDateEdit>(dialog.get(), 1001);
    switch (action) {
    case Action::Nothing:
        break;
    case Action::TabAround:
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        break;
    case Action::TypeTitle:
        Type(title, QStringLiteral("x"));
        break;
    case Action::TypeAndEraseTitle:
        title->end(false);
        Type(title, QStringLiteral("x"));
        QTest::keyClick(title, Qt::Key_Backspace);
        QCOMPARE(title->text(), QStringLiteral("周会"));
        break;
    case Action::TypeContent:
        Type(Control<QWidget>(dialog.get(), 1006), QStringLiteral("y"));
        break;
    case Action::StepBeginTime: {
        auto *time = Control<QTimeEdit>(dialog.get(), 1002);
        time->setFocus(Qt::TabFocusReason);
        QTest::keyClick(time, Qt::Key_Up);
        QCOMPARE(time->time(), QTime(9, 0, 0));
        break;
    }
    case Action::BeginDateThereAndBack:
        beginDate->setFocus(Qt::TabFocusReason);
        QTest::keyClick(beginDate, Qt::Key_Up);
        QVERIFY(beginDate->date() != QDate(2014, 10, 28));
        QTest::keyClick(beginDate, Qt::Key_Down);
        QCOMPARE(beginDate->date(), QDate(2014, 10, 28));
        break;
    case Action::EndDate:
        Control<QDateEdit>(dialog.get(), 1003)->setDate(QDate(2014, 10, 29));
        break;
    case Action::ClickWholeDay:
        QTest::mouseClick(Control<QCheckBox>(dialog.get(), 1007), Qt::LeftButton);
        break;
    case Action::ClickNoRemindTwice:
        QTest::mouseClick(Control<QCheckBox>(dialog.get(), 1014), Qt::LeftButton);
        QTest::mouseClick(Control<QCheckBox>(dialog.get(), 1014), Qt::LeftButton);
        break;
    case Action::ChooseRepeatByKey: {
        auto *repeat = Control<QComboBox>(dialog.get(), 1020);
        repeat->setFocus(Qt::TabFocusReason);
        QTest::keyClick(repeat, Qt::Key_Down);
        QCOMPARE(repeat->currentText(), QStringLiteral("每天"));
        break;
    }
    }
    QCOMPARE(dialog->IsChanged(), changed);
    QCOMPARE(Control<QPushButton>(dialog.get(), 1017)->isEnabled(), changed);

    m_messages->QueueAnswer(true);
    dialog->close();
    QCOMPARE(m_messages->Texts(),
             changed ? QStringList{QStringLiteral("确定要放弃修改?")} : QStringList());
    QVERIFY(!dialog->isVisible());
    QCOMPARE(m_board->reloads, 0);
}

void TestAddReminderDlg::wholeDayAlwaysGivesTheWorkingDay()
{
    const auto dialog = AddDialog();
    auto *wholeDay = Control<QCheckBox>(dialog.get(), 1007);
    auto *begin = Control<QTimeEdit>(dialog.get(), 1002);
    auto *end = Control<QTimeEdit>(dialog.get(), 1004);
    begin->setTime(QTime(10, 30, 0));
    end->setTime(QTime(11, 45, 15));
    Control<QDateEdit>(dialog.get(), 1003)->setDate(QDate(2014, 10, 30));

    QTest::mouseClick(wholeDay, Qt::LeftButton);
    QCOMPARE(begin->time(), QTime(0, 0, 0));
    QCOMPARE(end->time(), QTime(23, 59, 59));
    QVERIFY(!begin->isVisibleTo(dialog.get()));
    QVERIFY(!end->isVisibleTo(dialog.get()));

    QTest::mouseClick(wholeDay, Qt::LeftButton);
    QCOMPARE(begin->time(), QTime(8, 0, 0));
    QCOMPARE(end->time(), QTime(17, 0, 0));
    QVERIFY(begin->isVisibleTo(dialog.get()));
    QVERIFY(end->isVisibleTo(dialog.get()));
    // The dates are left alone.
    QCOMPARE(Control<QDateEdit>(dialog.get(), 1001)->date(), QDate(2014, 10, 28));
    QCOMPARE(Control<QDateEdit>(dialog.get(), 1003)->date(), QDate(2014, 10, 30));
}

void TestAddReminderDlg::twoAddsInARow()
{
    const auto dialog = AddDialog();
    ShowActive(dialog.get());
    auto *title = Control<QLineEdit>(dialog.get(), 1000);
    auto *content = Control<QPlainTextEdit>(dialog.get(), 1006);
    auto *save = Control<QPushButton>(dialog.get(), 1017);

    Type(title, QStringLiteral("first"));
    Type(content, QStringLiteral("one"));
    Control<QDateEdit>(dialog.get(), 1003)->setDate(QDate(2014, 10, 29));
    QTest::mouseClick(Control<QCheckBox>(dialog.get(), 1007), Qt::LeftButton);
    QTest::mouseClick(Control<QCheckBox>(dialog.get(), 1014), Qt::LeftButton);
    QTest::mouseClick(save, Qt::LeftButton);

    QCOMPARE(m_messages->Texts(), QStringList{QStringLiteral("添加事件提醒成功")});
    QVERIFY(dialog->isVisible());
    QCOMPARE(title->text(), QString());
    QCOMPARE(content->toPlainText(), QString());
    QVERIFY(!dialog->IsChanged());
    QVERIFY(save->isEnabled());
    QCOMPARE(Control<QDateEdit>(dialog.get(), 1001)->date(), QDate(2014, 10, 28));
    QCOMPARE(Control<QDateEdit>(dialog.get(), 1003)->date(), QDate(2014, 10, 29));
    QCOMPARE(Control<QTimeEdit>(dialog.get(), 1004)->time(), QTime(23, 59, 59));
    QVERIFY(Control<QCheckBox>(dialog.get(), 1007)->isChecked());
    QVERIFY(Control<QCheckBox>(dialog.get(), 1014)->isChecked());

    Type(title, QStringLiteral("second"));
    QTest::mouseClick(save, Qt::LeftButton);
    const std::vector<StoredRow> rows = Rows();
    QCOMPARE(rows.size(), std::size_t(2));
    QCOMPARE(rows.at(1).title, QStringLiteral("second"));
    QCOMPARE(rows.at(1).text, QString());
    QCOMPARE(rows.at(1).begin, rows.at(0).begin);
    QCOMPARE(rows.at(1).end, QStringLiteral("2014-10-29 23:59:59"));
    QCOMPARE(rows.at(1).isValid, 0);
    QCOMPARE(rows.at(1).isWholeDay, 1);
    QCOMPARE(m_board->reloads, 2);

    // Nothing typed since the last add: closing asks nothing.
    m_messages->Clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(m_messages->Messages().empty());
    QVERIFY(!dialog->isVisible());
    QCOMPARE(Rows().size(), std::size_t(2));
}

void TestAddReminderDlg::leaving_data()
{
    QTest::addColumn<bool>("modify");
    QTest::addColumn<bool>("change");
    QTest::addColumn<bool>("closeBox"); // the close box, else Escape
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("question"); // empty: none asked
    QTest::addColumn<bool>("stays");

    const QString add = QStringLiteral("确定要放弃添加?");
    const QString modify = QStringLiteral("确定要放弃修改?");
    QTest::newRow("add, unchanged, Escape") << false << false << false << true << QString() << false;
    QTest::newRow("add, changed, Escape, No") << false << true << false << false << add << true;
    QTest::newRow("add, changed, Escape, Yes") << false << true << false << true << add << false;
    QTest::newRow("add, changed, close box, No") << false << true << true << false << add << true;
    QTest::newRow("add, changed, close box, Yes") << false << true << true << true << add << false;
    QTest::newRow("modify, unchanged, close box") << true << false << true << true << QString() << false;
    QTest::newRow("modify, changed, Escape, No") << true << true << false << false << modify << true;
    QTest::newRow("modify, changed, Escape, Yes") << true << true << false << true << modify << false;
}

void TestAddReminderDlg::leaving()
{
    QFETCH(bool, modify);
    QFETCH(bool, change);
    QFETCH(bool, closeBox);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    QFETCH(bool, stays);

    std::unique_ptr<CAddReminderdlg> dialog;
    if (modify)
        dialog = ModifyDialog(StorePlan(QStringLiteral("周会"), QString(),
                                        QStringLiteral("2014-10-28 08:00:00"),
                                        QStringLiteral("2014-10-28 17:00:00"), 1, 0));
    else
        dialog = AddDialog();
    ShowActive(dialog.get());
    if (change)
        Type(Control<QLineEdit>(dialog.get(), 1000), QStringLiteral("x"));
    m_messages->QueueAnswer(answer);
    if (closeBox)
        dialog->close();
    else
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    if (question.isEmpty()) {
        QVERIFY(m_messages->Messages().empty());
    } else {
        QCOMPARE(m_messages->Texts(), QStringList{question});
        QCOMPARE(m_messages->Messages().front().kind, Messages::Kind::Question);
        QCOMPARE(m_messages->Messages().front().caption, QStringLiteral(" 提示"));
    }
    QCOMPARE(dialog->isVisible(), stays);
    if (!stays)
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
    // Leaving never writes.
    QCOMPARE(Rows().size(), std::size_t(modify ? 1 : 0));
    QCOMPARE(Rows().empty() ? QString() : Rows().at(0).title,
             modify ? QStringLiteral("周会") : QString());
}

void TestAddReminderDlg::enterDoesNothing()
{
    const auto dialog = AddDialog();
    ShowActive(dialog.get());
    auto *title = Control<QLineEdit>(dialog.get(), 1000);
    Type(title, QStringLiteral("t"));
    for (int id : {1000, 1001, 1002, 1007}) {
        QWidget *control = Control<QWidget>(dialog.get(), id);
        control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control, Qt::Key_Return);
        QTest::keyClick(control, Qt::Key_Enter, Qt::KeypadModifier);
    }
    QVERIFY(dialog->isVisible());
    QVERIFY(m_messages->Messages().empty());
    QVERIFY(Rows().empty());

    // In the content Enter starts a new line.
    auto *content = Control<QPlainTextEdit>(dialog.get(), 1006);
    content->setFocus(Qt::TabFocusReason);
    Type(content, QStringLiteral("a"));
    QTest::keyClick(content, Qt::Key_Return);
    Type(content, QStringLiteral("b"));
    QCOMPARE(content->toPlainText(), QStringLiteral("a\nb"));
    QVERIFY(dialog->isVisible());
}

void TestAddReminderDlg::failingStatementKeepsTheDialog_data()
{
    QTest::addColumn<bool>("modify");
    QTest::newRow("add") << false;
    QTest::newRow("modify") << true;
}

void TestAddReminderDlg::failingStatementKeepsTheDialog()
{
    QFETCH(bool, modify);

    RecordingSink sink;
    std::unique_ptr<CAddReminderdlg> dialog;
    if (modify)
        dialog = ModifyDialog(StorePlan(QStringLiteral("周会"), QString(),
                                        QStringLiteral("2014-10-28 08:00:00"),
                                        QStringLiteral("2014-10-28 17:00:00"), 1, 0),
                              &sink);
    else
        dialog = AddDialog();
    ShowActive(dialog.get());
    Control<QLineEdit>(dialog.get(), 1000)->end(false);
    Type(Control<QLineEdit>(dialog.get(), 1000), QStringLiteral("新"));
    Type(Control<QPlainTextEdit>(dialog.get(), 1006), QStringLiteral("内容"));
    m_db->Execute(QStringLiteral("drop table TPlan"));

    QTest::mouseClick(Control<QPushButton>(dialog.get(), 1017), Qt::LeftButton);
    QCOMPARE(m_messages->Messages().size(), std::size_t(1));
    QCOMPARE(m_messages->Messages().front().kind, Messages::Kind::Plain);
    QVERIFY2(m_messages->Texts().front().contains(QStringLiteral("no such table")),
             qPrintable(m_messages->Texts().front()));
    QCOMPARE(m_board->reloads, 0);
    QVERIFY(sink.rows.isEmpty());
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->IsChanged());
    QCOMPARE(Control<QLineEdit>(dialog.get(), 1000)->text(),
             modify ? QStringLiteral("周会新") : QStringLiteral("新"));
    QCOMPARE(Control<QPlainTextEdit>(dialog.get(), 1006)->toPlainText(), QStringLiteral("内容"));
}

void TestAddReminderDlg::failingReloadAfterTheWriteStillEndsTheSave()
{
    const auto dialog = AddDialog();
    ShowActive(dialog.get());
    Type(Control<QLineEdit>(dialog.get(), 1000), QStringLiteral("t"));
    // The table goes away between the write and the reload, while the success message is open.
    m_messages->SetOnShown([&](const Messages::Shown &shown) {
        if (shown.text == QStringLiteral("添加事件提醒成功"))
            m_db->Execute(QStringLiteral("alter table TPlan rename to TPlanAway"));
    });
    QTest::mouseClick(Control<QPushButton>(dialog.get(), 1017), Qt::LeftButton);
    m_messages->SetOnShown({});
    m_db->Execute(QStringLiteral("alter table TPlanAway rename to TPlan"));

    const QStringList texts = m_messages->Texts();
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts.front(), QStringLiteral("添加事件提醒成功"));
    QVERIFY2(texts.back().contains(QStringLiteral("no such table")), qPrintable(texts.back()));
    QCOMPARE(Rows().size(), std::size_t(1));
    // Written once; a second click finds an empty title instead of storing it again.
    QCOMPARE(Control<QLineEdit>(dialog.get(), 1000)->text(), QString());
    QVERIFY(!dialog->IsChanged());
}

void TestAddReminderDlg::anotherProgramWritingKeepsTheDialog_data()
{
    QTest::addColumn<bool>("modify");
    QTest::newRow("add") << false;
    QTest::newRow("modify") << true;
}

void TestAddReminderDlg::anotherProgramWritingKeepsTheDialog()
{
    QFETCH(bool, modify);

    std::unique_ptr<CAddReminderdlg> dialog;
    if (modify)
        dialog = ModifyDialog(StorePlan(QStringLiteral("周会"), QString(), QStringLiteral("2014-10-28 08:00:00"),
                                        QStringLiteral("2014-10-28 17:00:00"), 1, 0));
    else
        dialog = AddDialog();
    ShowActive(dialog.get());
    Control<QLineEdit>(dialog.get(), 1000)->end(false);
    Type(Control<QLineEdit>(dialog.get(), 1000), QStringLiteral("新"));
    const std::vector<StoredRow> before = Rows();

    // The save comes back while the other program still holds its lock.
    auto writer = std::make_unique<StoreWriter>(m_board->path);
    QTest::mouseClick(Control<QPushButton>(dialog.get(), 1017), Qt::LeftButton);
    QCOMPARE(m_messages->Messages().size(), std::size_t(1));
    QCOMPARE(m_messages->Texts().front(), QStringLiteral("另一个程序正在写入提醒数据库，请稍后再试。"));
    QCOMPARE(m_messages->Messages().front().detail, QStringLiteral("database is locked"));
    QCOMPARE(Rows().size(), before.size());
    QCOMPARE(m_board->reloads, 0);
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->IsChanged());
    const QString title = modify ? QStringLiteral("周会新") : QStringLiteral("新");
    QCOMPARE(Control<QLineEdit>(dialog.get(), 1000)->text(), title);

    // Tried again once the other program is done: saved once, beside the other's row.
    writer->Commit();
    QTest::mouseClick(Control<QPushButton>(dialog.get(), 1017), Qt::LeftButton);
    QCOMPARE(m_messages->Texts().last(), modify ? QStringLiteral("修改事件提醒成功") : QStringLiteral("添加事件提醒成功"));
    QStringList titles;
    for (const StoredRow &row : Rows())
        titles.append(row.title);
    titles.sort();
    QCOMPARE(titles, (QStringList{StoreWriter::kTitle, title}));
    QCOMPARE(m_board->reloads, 1);
}

// ---- keyboard -------------------------------------------------------------------------------

void TestAddReminderDlg::tabOrder_data()
{
    QTest::addColumn<bool>("wholeDay");
    QTest::addColumn<RepeatKind>("kind");
    QTest::addColumn<RepeatEnd>("end");
    QTest::addColumn<bool>("custom"); // 提前提醒 自定义 chosen
    QTest::addColumn<bool>("backward");
    QTest::addColumn<QStringList>("visits");

    // The template's controls first, in their own order, then the repeat's, then the warning's.
    QTest::newRow("forward") << false << RepeatKind::Once << RepeatEnd::Never << false << false
                             << Ids({1001, 1002, 1003, 1004, 1006,
                                            1014, 1017, 1007, 1020, 1040, 1000});
    QTest::newRow("backward") << false << RepeatKind::Once << RepeatEnd::Never << false << true
                              << Ids({1040, 1020, 1007, 1017, 1014, 1006, 1004,
                                             1003, 1002, 1001, 1000});
    QTest::newRow("whole day: the hidden time pickers are skipped")
        << true << RepeatKind::Once << RepeatEnd::Never << false << false
        << Ids({1001, 1003, 1006, 1014, 1017, 1007, 1020, 1040, 1000});
    QTest::newRow("每周: the interval, the weekdays Monday first, the end")
        << false << RepeatKind::Weekly << RepeatEnd::Never << false << false
        << Ids({1001, 1002, 1003, 1004, 1006, 1014, 1017, 1007, 1020, 1021, 1031, 1032, 1033,
                1034, 1035, 1036, 1030, 1022, 1040, 1000});
    QTest::newRow("每天 to a day: the end's date picker, no weekdays")
        << false << RepeatKind::Daily << RepeatEnd::OnDate << false << false
        << Ids({1001, 1002, 1003, 1004, 1006, 1014, 1017, 1007, 1020, 1021, 1022, 1023, 1040, 1000});
    QTest::newRow("每月 by count, backward")
        << false << RepeatKind::Monthly << RepeatEnd::AfterCount << false << true
        << Ids({1040, 1024, 1022, 1021, 1020, 1007, 1017, 1014, 1006, 1004, 1003, 1002, 1001, 1000});
    QTest::newRow("自定义: its minutes last")
        << false << RepeatKind::Once << RepeatEnd::Never << true << false
        << Ids({1001, 1002, 1003, 1004, 1006, 1014, 1017, 1007, 1020, 1040, 1041, 1000});
}

void TestAddReminderDlg::tabOrder()
{
    QFETCH(bool, wholeDay);
    QFETCH(RepeatKind, kind);
    QFETCH(RepeatEnd, end);
    QFETCH(bool, custom);
    QFETCH(bool, backward);
    QFETCH(QStringList, visits);

    const auto dialog = AddDialog();
    ShowActive(dialog.get());
    if (wholeDay)
        QTest::mouseClick(Control<QCheckBox>(dialog.get(), 1007), Qt::LeftButton);
    ChooseRepeat(dialog.get(), kind);
    ChooseEnd(dialog.get(), end);
    if (custom) {
        auto *warning = Control<QComboBox>(dialog.get(), WarningPanel::IDC_WARNING);
        warning->setCurrentIndex(warning->count() - 1);
    }
    Control<QWidget>(dialog.get(), 1000)->setFocus(Qt::OtherFocusReason);

    QStringList seen;
    for (qsizetype i = 0; i < visits.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), backward ? Qt::Key_Backtab : Qt::Key_Tab);
        seen.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(seen, visits);
    QVERIFY(Control<QPlainTextEdit>(dialog.get(), 1006)->toPlainText().isEmpty());
}

namespace {

// The TWarning rows as "PlanID Minutes".
QStringList WarningRows(Database &db)
{
    QStringList rows;
    for (const DbRow &row : db.Query(QStringLiteral("select PlanID, Minutes from TWarning order by PlanID")))
        rows << row.Text(0) + u' ' + row.Text(1);
    return rows;
}

} // namespace

// Each choice of 提前提醒 saved with a new reminder, and the minutes typed for 自定义: taken
// from 1 to 43200, refused in the dialog's words otherwise (nothing written, the minutes
// selected for another try).
void TestAddReminderDlg::warningChoices_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("warnings"); // TWarning afterwards

    const QString added = QStringLiteral("添加事件提醒成功");
    QTest::newRow("不提前: no row") << QStringLiteral("不提前") << QString() << added << QStringList();
    QTest::newRow("5分钟") << QStringLiteral("5分钟") << QString() << added << QStringList{QStringLiteral("1 5")};
    QTest::newRow("10分钟") << QStringLiteral("10分钟") << QString() << added << QStringList{QStringLiteral("1 10")};
    QTest::newRow("15分钟") << QStringLiteral("15分钟") << QString() << added << QStringList{QStringLiteral("1 15")};
    QTest::newRow("30分钟") << QStringLiteral("30分钟") << QString() << added << QStringList{QStringLiteral("1 30")};
    QTest::newRow("1小时") << QStringLiteral("1小时") << QString() << added << QStringList{QStringLiteral("1 60")};
    QTest::newRow("1天") << QStringLiteral("1天") << QString() << added << QStringList{QStringLiteral("1 1440")};
    QTest::newRow("自定义 1") << QStringLiteral("自定义") << QStringLiteral("1") << added << QStringList{QStringLiteral("1 1")};
    QTest::newRow("自定义 43200, blanks around") << QStringLiteral("自定义") << QStringLiteral(" 43200 ") << added
                                             << QStringList{QStringLiteral("1 43200")};
    const QString range = QStringLiteral("提前提醒的分钟数应为1到43200。");
    QTest::newRow("自定义 0: refused") << QStringLiteral("自定义") << QStringLiteral("0") << range << QStringList();
    QTest::newRow("自定义 43201: refused") << QStringLiteral("自定义") << QStringLiteral("43201") << range << QStringList();
    QTest::newRow("自定义 not a number: refused") << QStringLiteral("自定义") << QStringLiteral("十分钟")
                                              << QStringLiteral("“十分钟”不是整数。") + range << QStringList();
    QTest::newRow("自定义 with a sign: refused") << QStringLiteral("自定义") << QStringLiteral("+15")
                                             << QStringLiteral("“+15”不是整数。") + range << QStringList();
    QTest::newRow("自定义 left empty: refused") << QStringLiteral("自定义") << QString()
                                            << QStringLiteral("请填写提前提醒的分钟数。") + range << QStringList();
}

void TestAddReminderDlg::warningChoices()
{
    QFETCH(QString, choice);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QStringList, warnings);

    const auto dialog = AddDialog();
    ShowActive(dialog.get());
    Control<QLineEdit>(dialog.get(), 1000)->setText(QStringLiteral("评审"));
    auto *warning = Control<QComboBox>(dialog.get(), WarningPanel::IDC_WARNING);
    auto *minutes = Control<QLineEdit>(dialog.get(), WarningPanel::IDC_WARNING_MINUTES);
    QCOMPARE(warning->currentText(), QStringLiteral("不提前"));
    QVERIFY(!minutes->isVisible());
    QStringList names;
    for (int i = 0; i < warning->count(); ++i)
        names << warning->itemText(i);
    QCOMPARE(names, (QStringList{QStringLiteral("不提前"), QStringLiteral("5分钟"), QStringLiteral("10分钟"),
                                 QStringLiteral("15分钟"), QStringLiteral("30分钟"), QStringLiteral("1小时"),
                                 QStringLiteral("1天"), QStringLiteral("自定义")}));
    warning->setCurrentIndex(warning->findText(choice));
    QCOMPARE(minutes->isVisible(), choice == QStringLiteral("自定义"));
    if (minutes->isVisible()) {
        minutes->setFocus(Qt::OtherFocusReason);
        Type(minutes, typed);
    }
    QTest::mouseClick(Control<QPushButton>(dialog.get(), 1017), Qt::LeftButton);

    QCOMPARE(m_messages->Texts(), QStringList{message});
    QCOMPARE(WarningRows(*m_db), warnings);
    if (message == QStringLiteral("添加事件提醒成功"))
        return;
    QCOMPARE(Rows().size(), std::size_t(0));
    QVERIFY(dialog->isVisible());
    QCOMPARE(QApplication::focusWidget(), minutes);
    QCOMPARE(minutes->selectedText(), minutes->text());
}

// Modify shows the warning the list holds (a number no choice has as 自定义), and the save
// writes the one chosen with the row; a reminder the list has not loaded keeps its warning
// unless the user sets one.
void TestAddReminderDlg::modifyShowsTheWarningAndWritesIt_data()
{
    QTest::addColumn<int>("stored"); // 0: no row
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("shownMinutes");
    QTest::addColumn<QString>("choose"); // empty: the title changed only
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("10 minutes shown, kept by a change of the title")
        << 10 << true << QStringLiteral("10分钟") << QString() << QString() << QStringList{QStringLiteral("1 10")};
    QTest::newRow("45 minutes shown as 自定义") << 45 << true << QStringLiteral("自定义") << QStringLiteral("45")
                                             << QString() << QStringList{QStringLiteral("1 45")};
    QTest::newRow("1 day changed to 1小时") << 1440 << true << QStringLiteral("1天") << QString()
                                        << QStringLiteral("1小时") << QStringList{QStringLiteral("1 60")};
    QTest::newRow("a warning taken away: 不提前") << 30 << true << QStringLiteral("30分钟") << QString()
                                              << QStringLiteral("不提前") << QStringList();
    QTest::newRow("none given one") << 0 << true << QStringLiteral("不提前") << QString()
                                   << QStringLiteral("5分钟") << QStringList{QStringLiteral("1 5")};
    QTest::newRow("not loaded: the stored warning kept")
        << 15 << false << QStringLiteral("不提前") << QString() << QString() << QStringList{QStringLiteral("1 15")};
    QTest::newRow("not loaded, the user sets one: written")
        << 15 << false << QStringLiteral("不提前") << QString() << QStringLiteral("1天")
        << QStringList{QStringLiteral("1 1440")};
}

void TestAddReminderDlg::modifyShowsTheWarningAndWritesIt()
{
    QFETCH(int, stored);
    QFETCH(bool, loaded);
    QFETCH(QString, shown);
    QFETCH(QString, shownMinutes);
    QFETCH(QString, choose);
    QFETCH(QStringList, warnings);

    const QString begin = QStringLiteral("2026-12-24 09:00:00");
    const QString end = QStringLiteral("2026-12-24 10:00:00");
    PlanItem plan;
    if (loaded) {
        qint32 id = 0;
        m_board->store.RefreshPlans([&](PlanWriter &writer) {
            id = writer.Insert(QStringLiteral("评审"), QString(), begin, end, 1, 0, std::nullopt, stored);
        });
        plan = Loaded(id);
    } else {
        // Written by another program since the list was loaded.
        plan = StorePlan(QStringLiteral("评审"), QString(), begin, end, 1, 0);
        m_db->Execute(QStringLiteral("insert into TWarning values (?, ?)"), {plan.ID, stored});
    }
    const auto dialog = ModifyDialog(plan);
    ShowActive(dialog.get());
    auto *warning = Control<QComboBox>(dialog.get(), WarningPanel::IDC_WARNING);
    auto *minutes = Control<QLineEdit>(dialog.get(), WarningPanel::IDC_WARNING_MINUTES);
    QCOMPARE(warning->currentText(), shown);
    QCOMPARE(minutes->isVisible(), !shownMinutes.isEmpty());
    if (!shownMinutes.isEmpty())
        QCOMPARE(minutes->text(), shownMinutes);
    QVERIFY(!Control<QPushButton>(dialog.get(), 1017)->isEnabled());
    if (choose.isEmpty())
        Control<QLineEdit>(dialog.get(), 1000)->setText(QStringLiteral("评审（改）"));
    else
        warning->setCurrentIndex(warning->findText(choose));
    QVERIFY(Control<QPushButton>(dialog.get(), 1017)->isEnabled());
    QTest::mouseClick(Control<QPushButton>(dialog.get(), 1017), Qt::LeftButton);
    QCOMPARE(m_messages->Texts(), QStringList{QStringLiteral("修改事件提醒成功")});
    QCOMPARE(WarningRows(*m_db), warnings);
}

void TestAddReminderDlg::keyboardOnlyAdd()
{
    // A title, seven Tabs to the save button and Space: the reminder of the selected day from
    // 08:00 to 17:00.
    const auto dialog = AddDialog({2026, 12, 24});
    ShowActive(dialog.get());
    Type(QApplication::focusWidget(), QStringLiteral("standup"));
    for (int i = 0; i < 7; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("1017"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);

    QCOMPARE(m_messages->Texts(), QStringList{QStringLiteral("添加事件提醒成功")});
    const std::vector<StoredRow> rows = Rows();
    QCOMPARE(rows.size(), std::size_t(1));
    QCOMPARE(rows.at(0).title, QStringLiteral("standup"));
    QCOMPARE(rows.at(0).begin, QStringLiteral("2026-12-24 08:00:00"));
    QCOMPARE(rows.at(0).end, QStringLiteral("2026-12-24 17:00:00"));
    QCOMPARE(rows.at(0).isValid, 1);
    QCOMPARE(rows.at(0).isWholeDay, 0);
    QCOMPARE(m_board->reloads, 1);
}

void TestAddReminderDlg::pickerFieldsChangeWithArrows()
{
    const auto dialog = AddDialog();
    ShowActive(dialog.get());
    auto *time = Control<QTimeEdit>(dialog.get(), 1002);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), time);

    QTest::keyClick(time, Qt::Key_Up);       // the hour
    QTest::keyClick(time, Qt::Key_Right);    // on to the minutes
    QTest::keyClick(time, Qt::Key_Right);
    QTest::keyClick(time, Qt::Key_Right);
    QTest::keyClick(time, Qt::Key_Up);
    QCOMPARE(time->time(), QTime(9, 1, 0));
    QTest::keyClick(time, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("1003"));
}

void TestAddReminderDlg::typedQuoteAndBarAreDropped()
{
    const auto dialog = AddDialog();
    ShowActive(dialog.get());
    auto *title = Control<QLineEdit>(dialog.get(), 1000);
    Type(title, QStringLiteral("a\"b|c'd"));
    QCOMPARE(title->text(), QStringLiteral("abc'd"));
    auto *content = Control<QPlainTextEdit>(dialog.get(), 1006);
    content->setFocus(Qt::TabFocusReason);
    Type(content, QStringLiteral("\"x|y\""));
    QCOMPARE(content->toPlainText(), QStringLiteral("xy"));

    // An input method's commit goes through the same filter.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("中\"文|"));
    QApplication::sendEvent(content, &commit);
    QCOMPARE(content->toPlainText(), QStringLiteral("xy中文"));
}

void TestAddReminderDlg::pastedTextIsNotFiltered()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("a\"b|c"));
    if (clipboard->text() != QStringLiteral("a\"b|c"))
        QSKIP("no clipboard on this platform");

    const auto dialog = AddDialog();
    ShowActive(dialog.get());
    auto *title = Control<QLineEdit>(dialog.get(), 1000);
    QTest::keyClick(title, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(title->text(), QStringLiteral("a\"b|c"));
    auto *content = Control<QPlainTextEdit>(dialog.get(), 1006);
    content->setFocus(Qt::TabFocusReason);
    QTest::keyClick(content, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(content->toPlainText(), QStringLiteral("a\"b|c"));
    QVERIFY(dialog->IsChanged());
}

void TestAddReminderDlg::limits()
{
    {
        const auto dialog = AddDialog();
        ShowActive(dialog.get());
        auto *title = Control<QLineEdit>(dialog.get(), 1000);
        Type(title, QString(25, u'题'));
        QCOMPARE(title->text(), QString(20, u'题'));

        auto *content = Control<QPlainTextEdit>(dialog.get(), 1006);
        content->setFocus(Qt::TabFocusReason);
        Type(content, QString(199, u'文'));
        Type(content, QStringLiteral("xyz"));
        QCOMPARE(content->toPlainText(), QString(199, u'文') + u'x');
        // Text put in at once is cut to the room that is left, the rest of the text kept.
        content->selectAll();
        content->insertPlainText(QString(150, u'a') + QString(150, u'b'));
        QCOMPARE(content->toPlainText(), QString(150, u'a') + QString(50, u'b'));
        content->undo();
        QCOMPARE(content->toPlainText(), QString(199, u'文') + u'x');
    }

    // Stored texts over the limits are shown whole; saving refuses them with the edit's text
    // selected, and they can shrink but not grow.
    const QString longTitle = QString(25, u'长');
    const QString longContent = QString(201, u'容');
    const PlanItem plan = StorePlan(longTitle, longContent,
                                    QStringLiteral("2014-10-28 08:00:00"),
                                    QStringLiteral("2014-10-28 17:00:00"), 1, 0);
    const auto dialog = ModifyDialog(plan);
    ShowActive(dialog.get());
    auto *title = Control<QLineEdit>(dialog.get(), 1000);
    auto *content = Control<QPlainTextEdit>(dialog.get(), 1006);
    auto *save = Control<QPushButton>(dialog.get(), 1017);
    QCOMPARE(title->text(), longTitle);
    QCOMPARE(content->toPlainText(), longContent);
    QTest::mouseClick(Control<QCheckBox>(dialog.get(), 1014), Qt::LeftButton);
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(m_messages->Texts(), QStringList{QStringLiteral("请输入不多于 20 个的字符。")});
    QCOMPARE(m_messages->Messages().front().kind, Messages::Kind::Exclamation);
    QCOMPARE(QApplication::focusWidget(), title);
    QCOMPARE(title->selectedText(), longTitle);
    QCOMPARE(Rows().at(0).isValid, 1);

    title->end(false);
    QTest::keyClick(title, Qt::Key_Backspace);
    Type(title, QStringLiteral("xy"));
    QCOMPARE(title->text(), QString(24, u'长'));
    title->setCursorPosition(3);
    QTest::keyClick(title, Qt::Key_Delete);
    QCOMPARE(title->cursorPosition(), 3);
    title->setText(QString(20, u'长'));

    m_messages->Clear();
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(m_messages->Texts(), QStringList{QStringLiteral("请输入不多于 200 个的字符。")});
    QCOMPARE(QApplication::focusWidget(), content);
    QCOMPARE(content->textCursor().selectedText(), longContent);
    QCOMPARE(Rows().at(0).title, longTitle);

    content->moveCursor(QTextCursor::End);
    QTest::keyClick(content, Qt::Key_Backspace);
    Type(content, QStringLiteral("z"));
    QCOMPARE(content->toPlainText(), QString(200, u'容'));
    m_messages->Clear();
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(m_messages->Texts(), QStringList{QStringLiteral("修改事件提醒成功")});
    QCOMPARE(Rows().at(0).text, QString(200, u'容'));
}

// ---- the repeat ------------------------------------------------------------------------------

void TestAddReminderDlg::templateControlsKeepTheirPlaces_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QRect>("units"); // x, y, width, height in dialog units, as in template 141

    QTest::newRow("1000 title") << 1000 << QRect(55, 9, 180, 16);
    QTest::newRow("1014 不再提醒") << 1014 << QRect(289, 11, 43, 10);
    QTest::newRow("1001 begin date") << 1001 << QRect(55, 31, 72, 13);
    QTest::newRow("1002 begin time") << 1002 << QRect(130, 31, 68, 13);
    QTest::newRow("1007 全天") << 1007 << QRect(209, 31, 39, 14);
    QTest::newRow("1003 end date") << 1003 << QRect(55, 49, 72, 13);
    QTest::newRow("1004 end time") << 1004 << QRect(129, 49, 68, 13);
    QTest::newRow("1006 content") << 1006 << QRect(55, 71, 242, 91);
    QTest::newRow("1017 save") << 1017 << QRect(314, 147, 32, 15);
}

void TestAddReminderDlg::templateControlsKeepTheirPlaces()
{
    QFETCH(int, id);
    QFETCH(QRect, units);

    const auto dialog = AddDialog();
    ShowActive(dialog.get());
    ChooseRepeat(dialog.get(), RepeatKind::Weekly); // every repeat control shown
    ChooseEnd(dialog.get(), RepeatEnd::OnDate);
    const DialogUnits du(dialog->font());
    QCOMPARE(Control<QWidget>(dialog.get(), id)->geometry(),
             du.Rect(units.x(), units.y(), units.width(), units.height()));
    QCOMPARE(dialog->width(), du.X(372));
    QVERIFY(dialog->height() > du.Y(174));
}

void TestAddReminderDlg::repeatControlsFitBelowThem_data()
{
    QTest::addColumn<QDateTime>("begin");
    QTest::addColumn<RepeatSetting>("setting");

    const QDateTime friday(QDate(2026, 12, 25), QTime(8, 0, 0));
    QTest::newRow("不重复") << friday << Repeat();
    QTest::newRow("每周, every weekday ticked, by count")
        << friday
        << Repeat(RepeatKind::Weekly, 2, Days({0, 1, 2, 3, 4, 5, 6}), RepeatEnd::AfterCount,
                         {}, 2147483647);
    QTest::newRow("每个工作日 with its note, every 32767, to a day")
        << friday
        << Repeat(RepeatKind::Workdays, 32767, kLeaveWeekdays, RepeatEnd::OnDate,
                         QDate(2999, 12, 28));
    QTest::newRow("the longest words: a leap month's day to a day")
        << QDateTime(QDate(2025, 8, 1), QTime(8, 0, 0))
        << Repeat(RepeatKind::LunarYearly, 12, kLeaveWeekdays, RepeatEnd::OnDate,
                         QDate(2099, 12, 28));
}

void TestAddReminderDlg::repeatControlsFitBelowThem()
{
    QFETCH(QDateTime, begin);
    QFETCH(RepeatSetting, setting);

    const auto dialog = AddDialog();
    ShowActive(dialog.get());
    SetTimes(dialog.get(), begin, begin.addSecs(3600));
    SetRepeat(dialog.get(), setting);
    QVERIFY(!Words(dialog.get()).isEmpty());

    const int repeatTop = DialogUnits(dialog->font()).Y(170);
    std::vector<QWidget *> below;
    for (QWidget *control : dialog->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!control->isVisibleTo(dialog.get()))
            continue;
        const QString name = control->objectName().isEmpty()
            ? QString::fromLatin1(control->metaObject()->className())
            : control->objectName();
        QVERIFY2(dialog->rect().contains(control->geometry()), qPrintable(name));
        if (control->geometry().top() < repeatTop) {
            // The template's controls all end above the repeat.
            QVERIFY2(control->geometry().bottom() < repeatTop, qPrintable(name));
            continue;
        }
        below.push_back(control);
        // Nothing cut off: a line's text within its width, wrapped text within its height.
        const auto *label = qobject_cast<QLabel *>(control);
        if (label && label->wordWrap())
            QVERIFY2(label->heightForWidth(label->width()) <= label->height(), qPrintable(name));
        else
            QVERIFY2(control->sizeHint().width() <= control->width(),
                     qPrintable(QStringLiteral("%1: %2 wide, needs %3")
                                    .arg(name)
                                    .arg(control->width())
                                    .arg(control->sizeHint().width())));
    }
    for (std::size_t i = 0; i < below.size(); ++i)
        for (std::size_t j = i + 1; j < below.size(); ++j)
            QVERIFY2(!below[i]->geometry().intersects(below[j]->geometry()),
                     qPrintable(below[i]->objectName() + u' ' + below[j]->objectName()));
}

void TestAddReminderDlg::repeatChoices_data()
{
    QTest::addColumn<QDateTime>("begin");
    QTest::addColumn<RepeatSetting>("setting");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("rule"); // empty: no row in TRepeat
    QTest::addColumn<int>("workdays");

    const QDateTime friday(QDate(2026, 12, 25), QTime(8, 0, 0));
    QTest::newRow("不重复: no rule") << friday << Repeat() << QStringLiteral("不重复")
                                     << QString() << 0;
    QTest::newRow("每天") << friday << Repeat(RepeatKind::Daily) << QStringLiteral("每天")
                          << QStringLiteral("FREQ=DAILY") << 0;
    QTest::newRow("每3天, 10 times")
        << friday << Repeat(RepeatKind::Daily, 3, kLeaveWeekdays, RepeatEnd::AfterCount, {}, 10)
        << QStringLiteral("每3天，共10次") << QStringLiteral("FREQ=DAILY;INTERVAL=3;COUNT=10") << 0;
    QTest::newRow("每个工作日")
        << friday << Repeat(RepeatKind::Workdays)
        << QStringLiteral("每个工作日，按法定节假日调休")
        << QStringLiteral("FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR") << 1;
    QTest::newRow("every 2nd workday to a day")
        << friday
        << Repeat(RepeatKind::Workdays, 2, kLeaveWeekdays, RepeatEnd::OnDate, QDate(2027, 1, 31))
        << QStringLiteral("每2个工作日，按法定节假日调休，到2027年1月31日")
        << QStringLiteral("FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR;UNTIL=20270131T235959") << 2;
    QTest::newRow("每周 on the begin date's weekday")
        << friday << Repeat(RepeatKind::Weekly) << QStringLiteral("每周的周五")
        << QStringLiteral("FREQ=WEEKLY") << 0;
    QTest::newRow("every 2 weeks on Monday and Wednesday to a day")
        << friday
        << Repeat(RepeatKind::Weekly, 2, Days({1, 3}), RepeatEnd::OnDate, QDate(2027, 5, 1))
        << QStringLiteral("每2周的周一、周三，到2027年5月1日")
        << QStringLiteral("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;UNTIL=20270501T235959") << 0;
    QTest::newRow("每月 on the 15th: no moved day")
        << QDateTime(QDate(2027, 1, 15), QTime(8, 0, 0)) << Repeat(RepeatKind::Monthly)
        << QStringLiteral("每月15日") << QStringLiteral("FREQ=MONTHLY") << 0;
    QTest::newRow("every 3 months on the 31st: the last day of a shorter month")
        << QDateTime(QDate(2027, 1, 31), QTime(8, 0, 0)) << Repeat(RepeatKind::Monthly, 3)
        << QStringLiteral("每3个月的31日（没有31日的月份为该月最后一天）")
        << QStringLiteral("FREQ=MONTHLY;INTERVAL=3;BYMONTHDAY=28,29,30,31;BYSETPOS=-1") << 0;
    QTest::newRow("每年 on 29 February, 5 times")
        << QDateTime(QDate(2028, 2, 29), QTime(8, 0, 0))
        << Repeat(RepeatKind::Yearly, 1, kLeaveWeekdays, RepeatEnd::AfterCount, {}, 5)
        << QStringLiteral("每年2月29日（平年为2月28日），共5次")
        << QStringLiteral("FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=28,29;BYSETPOS=-1;COUNT=5") << 0;
    QTest::newRow("农历每月 on 腊月三十 (2024-02-09)")
        << QDateTime(QDate(2024, 2, 9), QTime(8, 0, 0)) << Repeat(RepeatKind::LunarMonthly)
        << QStringLiteral("农历每月三十（小月为廿九）")
        << QStringLiteral("RSCALE=CHINESE;FREQ=MONTHLY;SKIP=BACKWARD") << 0;
    QTest::newRow("中秋 (2026-09-25) every year, 10 times")
        << QDateTime(QDate(2026, 9, 25), QTime(8, 0, 0))
        << Repeat(RepeatKind::LunarYearly, 1, kLeaveWeekdays, RepeatEnd::AfterCount, {}, 10)
        << QStringLiteral("每年农历八月十五，共10次") << QStringLiteral("RSCALE=CHINESE;FREQ=YEARLY;COUNT=10")
        << 0;
    QTest::newRow("闰六月初八 (2025-08-01) every 2 years")
        << QDateTime(QDate(2025, 8, 1), QTime(8, 0, 0)) << Repeat(RepeatKind::LunarYearly, 2)
        << QStringLiteral("每2年的农历闰六月初八（没有闰六月的年份为六月初八）")
        << QStringLiteral("RSCALE=CHINESE;FREQ=YEARLY;INTERVAL=2;SKIP=BACKWARD") << 0;
}

void TestAddReminderDlg::repeatChoices()
{
    QFETCH(QDateTime, begin);
    QFETCH(RepeatSetting, setting);
    QFETCH(QString, words);
    QFETCH(QString, rule);
    QFETCH(int, workdays);

    const auto dialog = AddDialog();
    ShowActive(dialog.get());
    Control<QLineEdit>(dialog.get(), 1000)->setText(QStringLiteral("t"));
    SetTimes(dialog.get(), begin, begin.addSecs(3600));
    SetRepeat(dialog.get(), setting);
    QCOMPARE(Words(dialog.get()), words);

    QTest::mouseClick(Control<QPushButton>(dialog.get(), 1017), Qt::LeftButton);
    QCOMPARE(m_messages->Texts(), QStringList{QStringLiteral("添加事件提醒成功")});
    const std::vector<StoredRow> rows = Rows();
    QCOMPARE(rows.size(), std::size_t(1));
    QCOMPARE(rows[0].begin, begin.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    const std::vector<RuleRow> rules = RuleRows();
    if (rule.isEmpty()) {
        QCOMPARE(rules.size(), std::size_t(0));
        return;
    }
    QCOMPARE(rules.size(), std::size_t(1));
    QCOMPARE(rules[0].rule, rule);
    QCOMPARE(rules[0].workdays, workdays);
    QCOMPARE(m_board->reloads, 1);
}

void TestAddReminderDlg::weekdaysFollowTheBeginDateUntilTicked()
{
    const auto dialog = AddDialog({2026, 12, 25}); // a Friday
    ShowActive(dialog.get());
    QCOMPARE(TickedWeekdays(dialog.get()), Days({5}));
    ChooseRepeat(dialog.get(), RepeatKind::Weekly);
    QVERIFY(Control<QCheckBox>(dialog.get(), 1035)->isVisibleTo(dialog.get()));
    QCOMPARE(TickedWeekdays(dialog.get()), Days({5}));
    QCOMPARE(Words(dialog.get()), QStringLiteral("每周的周五"));

    auto *beginDate = Control<QDateEdit>(dialog.get(), 1001);
    beginDate->setDate(QDate(2026, 12, 28)); // a Monday
    QCOMPARE(TickedWeekdays(dialog.get()), Days({1}));
    QCOMPARE(Words(dialog.get()), QStringLiteral("每周的周一"));

    // Once the user ticks a day, the days are his.
    QTest::mouseClick(Control<QCheckBox>(dialog.get(), 1033), Qt::LeftButton);
    beginDate->setDate(QDate(2026, 12, 29));
    QCOMPARE(TickedWeekdays(dialog.get()), Days({1, 3}));
    QCOMPARE(Words(dialog.get()), QStringLiteral("每周的周一、周三"));

    // Every day cleared: the words say so rather than fall back on the begin date's.
    QTest::mouseClick(Control<QCheckBox>(dialog.get(), 1031), Qt::LeftButton);
    QTest::mouseClick(Control<QCheckBox>(dialog.get(), 1033), Qt::LeftButton);
    QCOMPARE(TickedWeekdays(dialog.get()), 0);
    QCOMPARE(Words(dialog.get()), QStringLiteral("每周：尚未勾选星期几"));
    QTest::mouseClick(Control<QCheckBox>(dialog.get(), 1031), Qt::LeftButton);
    QTest::mouseClick(Control<QCheckBox>(dialog.get(), 1033), Qt::LeftButton);

    // Other kinds hide the days and leave them.
    ChooseRepeat(dialog.get(), RepeatKind::Daily);
    QVERIFY(!Control<QCheckBox>(dialog.get(), 1033)->isVisibleTo(dialog.get()));
    ChooseRepeat(dialog.get(), RepeatKind::Weekly);
    QCOMPARE(TickedWeekdays(dialog.get()), Days({1, 3}));
}

void TestAddReminderDlg::workdaysNote_data()
{
    QTest::addColumn<QDate>("begin");
    QTest::addColumn<RepeatSetting>("setting");
    QTest::addColumn<QString>("holidays"); // the data directory's holidays.txt; empty: none
    QTest::addColumn<QString>("note");

    const RepeatSetting tenWorkdays{RepeatKind::Workdays, 1, kLeaveWeekdays, RepeatEnd::AfterCount,
                                    {}, 10};
    const QString lawOnly2027 =
        QStringLiteral("2027年的调休安排尚未公布，这样的年份只跳过法定节假日，周末不调休上班。");
    QTest::newRow("within the shipped table's years") << QDate(2024, 3, 1) << tenWorkdays
                                                       << QString() << QString();
    QTest::newRow("ten workdays from 28 December 2026 reach 2027")
        << QDate(2026, 12, 28) << tenWorkdays << QString() << lawOnly2027;
    QTest::newRow("without an end: the first year after the table")
        << QDate(2026, 3, 2) << Repeat(RepeatKind::Workdays) << QString() << lawOnly2027;
    QTest::newRow("a year before the table is plain Monday to Friday")
        << QDate(2019, 3, 1) << tenWorkdays << QString()
        << QStringLiteral("2019年的放假安排不在节假日表中，这样的年份按周一至周五提醒。");
    QTest::newRow("the data directory's holidays.txt gives 2027")
        << QDate(2026, 12, 28) << tenWorkdays
        << QStringLiteral("2027-01-01 休 元旦\n2027-01-02 休 元旦\n2027-01-03 休 元旦\n")
        << QString();
    QTest::newRow("每天 says nothing of the table")
        << QDate(2019, 3, 1) << Repeat(RepeatKind::Daily) << QString() << QString();
}

void TestAddReminderDlg::workdaysNote()
{
    QFETCH(QDate, begin);
    QFETCH(RepeatSetting, setting);
    QFETCH(QString, holidays);
    QFETCH(QString, note);

    if (!holidays.isEmpty()) {
        QFile file(QDir(m_board->Dir()).filePath(QStringLiteral("holidays.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(holidays.toUtf8());
    }
    const auto dialog = AddDialog({quint16(begin.year()), quint16(begin.month()), quint16(begin.day())});
    ShowActive(dialog.get());
    SetRepeat(dialog.get(), setting);
    QCOMPARE(Note(dialog.get()), note);
    QVERIFY(Control<QLabel>(dialog.get(), 1026)->isVisibleTo(dialog.get()));
    ChooseRepeat(dialog.get(), RepeatKind::Once);
    QCOMPARE(Note(dialog.get()), QString());
}

void TestAddReminderDlg::repeatRefusals_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QDateTime>("begin");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<RepeatSetting>("setting");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("focus"); // 0: not checked

    const QString added = QStringLiteral("添加事件提醒成功");
    const QString overlap =
        QStringLiteral("提醒的时长应短于两次重复之间的间隔，否则前后两次提醒会重叠。");
    const QDateTime eight(QDate(2026, 12, 25), QTime(8, 0, 0));
    const QString t = QStringLiteral("t");
    const RepeatSetting noWeekday = Repeat(RepeatKind::Weekly, 1, 0);

    QTest::newRow("每周 with no weekday ticked")
        << t << eight << eight.addSecs(3600) << noWeekday
        << QStringLiteral("每周重复时请至少勾选一天。") << 1031;
    QTest::newRow("the end a day before the begin")
        << t << eight << eight.addSecs(3600)
        << Repeat(RepeatKind::Daily, 1, kLeaveWeekdays, RepeatEnd::OnDate, QDate(2026, 12, 24))
        << QStringLiteral("重复的结束日期早于第一次提醒。") << 1023;
    QTest::newRow("the end on the begin's day is accepted")
        << t << eight << eight.addSecs(3600)
        << Repeat(RepeatKind::Daily, 1, kLeaveWeekdays, RepeatEnd::OnDate, QDate(2026, 12, 25))
        << added << 0;
    QTest::newRow("every day, 24 hours long: the occurrences would touch")
        << t << eight << eight.addDays(1) << Repeat(RepeatKind::Daily) << overlap << 1020;
    QTest::newRow("every day, a second less than 24 hours")
        << t << eight << eight.addDays(1).addSecs(-1) << Repeat(RepeatKind::Daily) << added
        << 0;
    QTest::newRow("every 2 days, 47 hours long")
        << t << eight << eight.addSecs(47 * 3600) << Repeat(RepeatKind::Daily, 2) << added
        << 0;
    QTest::newRow("a count of 0")
        << t << eight << eight.addSecs(3600)
        << Repeat(RepeatKind::Daily, 1, kLeaveWeekdays, RepeatEnd::AfterCount, {}, 0)
        << QStringLiteral("重复次数应为1到2147483647次。") << 1024;
    QTest::newRow("a count of 1")
        << t << eight << eight.addSecs(3600)
        << Repeat(RepeatKind::Daily, 1, kLeaveWeekdays, RepeatEnd::AfterCount, {}, 1) << added << 0;
    QTest::newRow("an interval of 0") << t << eight << eight.addSecs(3600)
                                      << Repeat(RepeatKind::Monthly, 0)
                                      << QStringLiteral("重复间隔应为1到32767。") << 1021;
    QTest::newRow("a lunar rule after the lunar layer's last year")
        << t << QDateTime(QDate(2101, 2, 1), QTime(8, 0, 0))
        << QDateTime(QDate(2101, 2, 1), QTime(9, 0, 0)) << Repeat(RepeatKind::LunarYearly)
        << QStringLiteral("农历重复只能用于1901年至2100年的日期。") << 1020;
    QTest::newRow("the template's checks first: an empty title")
        << QString() << eight << eight.addSecs(3600) << noWeekday
        << QStringLiteral("提醒标题不能为空") << 0;
    QTest::newRow("the template's checks first: the end before the begin")
        << t << eight << eight.addSecs(-1) << noWeekday << QStringLiteral("结束时间不能小于开始时间")
        << 0;
}

void TestAddReminderDlg::repeatRefusals()
{
    QFETCH(QString, title);
    QFETCH(QDateTime, begin);
    QFETCH(QDateTime, end);
    QFETCH(RepeatSetting, setting);
    QFETCH(QString, message);
    QFETCH(int, focus);

    const auto dialog = AddDialog();
    ShowActive(dialog.get());
    Control<QLineEdit>(dialog.get(), 1000)->setText(title);
    SetTimes(dialog.get(), begin, end);
    SetRepeat(dialog.get(), setting);
    QTest::mouseClick(Control<QPushButton>(dialog.get(), 1017), Qt::LeftButton);

    QCOMPARE(m_messages->Texts(), QStringList{message});
    if (message == QStringLiteral("添加事件提醒成功")) {
        QCOMPARE(RuleRows().size(), std::size_t(1));
        return;
    }
    QCOMPARE(Rows().size(), std::size_t(0));
    QCOMPARE(m_board->reloads, 0);
    QVERIFY(dialog->isVisible());
    if (focus != 0)
        QCOMPARE(QApplication::focusWidget()->objectName(), QString::number(focus));
}

void TestAddReminderDlg::modifyShowsTheRuleAndWritesItBack_data()
{
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("workdays");
    QTest::addColumn<QString>("kind"); // as the choice shows it
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("weekdays");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QDate>("until"); // the end's day picker, when shown
    QTest::addColumn<int>("count");   // the count, when shown
    QTest::addColumn<QString>("words");

    const QString friday = QStringLiteral("2026-12-25 08:00:00");
    QTest::newRow("every 2 weeks on Monday and Wednesday to a day")
        << friday << QStringLiteral("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;UNTIL=20270501T235959") << 0
        << QStringLiteral("每周") << 2 << Days({1, 3}) << QStringLiteral("到某日") << QDate(2027, 5, 1)
        << 0 << QStringLiteral("每2周的周一、周三，到2027年5月1日");
    QTest::newRow("a week from Sunday, as another program wrote it")
        << friday << QStringLiteral("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,SA;WKST=SU") << 0
        << QStringLiteral("每周") << 2 << Days({1, 6}) << QStringLiteral("永不") << QDate() << 0
        << QStringLiteral("每2周的周一、周六");
    QTest::newRow("每周 without its days: the begin date's")
        << friday << QStringLiteral("FREQ=WEEKLY") << 0 << QStringLiteral("每周") << 1 << Days({5})
        << QStringLiteral("永不") << QDate() << 0 << QStringLiteral("每周的周五");
    QTest::newRow("every 2nd workday, 30 times")
        << friday << QStringLiteral("FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR;COUNT=30") << 2
        << QStringLiteral("每个工作日") << 2 << kLeaveWeekdays << QStringLiteral("按次数") << QDate()
        << 30 << QStringLiteral("每2个工作日，按法定节假日调休，共30次");
    QTest::newRow("中秋 every year")
        << QStringLiteral("2026-09-25 19:00:00") << QStringLiteral("RSCALE=CHINESE;FREQ=YEARLY") << 0
        << QStringLiteral("农历每年") << 1 << kLeaveWeekdays << QStringLiteral("永不") << QDate() << 0
        << QStringLiteral("每年农历八月十五");
    QTest::newRow("an end at midnight, as another program wrote it, stays")
        << friday << QStringLiteral("FREQ=DAILY;UNTIL=20270501T000000") << 0
        << QStringLiteral("每天") << 1 << kLeaveWeekdays << QStringLiteral("到某日")
        << QDate(2027, 5, 1) << 0 << QStringLiteral("每天，到2027年4月30日");
}

void TestAddReminderDlg::modifyShowsTheRuleAndWritesItBack()
{
    QFETCH(QString, begin);
    QFETCH(QString, rule);
    QFETCH(int, workdays);
    QFETCH(QString, kind);
    QFETCH(int, interval);
    QFETCH(int, weekdays);
    QFETCH(QString, end);
    QFETCH(QDate, until);
    QFETCH(int, count);
    QFETCH(QString, words);

    const QDateTime first = QDateTime::fromString(begin, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const PlanItem plan = StoreRepeating(
        begin, first.addSecs(3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), {rule, workdays});
    const auto dialog = ModifyDialog(plan);
    ShowActive(dialog.get());
    QCOMPARE(Control<QComboBox>(dialog.get(), 1020)->currentText(), kind);
    QCOMPARE(Control<QSpinBox>(dialog.get(), 1021)->value(), interval);
    if (weekdays != kLeaveWeekdays) {
        QVERIFY(Control<QCheckBox>(dialog.get(), 1031)->isVisibleTo(dialog.get()));
        QCOMPARE(TickedWeekdays(dialog.get()), weekdays);
    }
    QCOMPARE(Control<QComboBox>(dialog.get(), 1022)->currentText(), end);
    QCOMPARE(Control<QDateEdit>(dialog.get(), 1023)->isVisibleTo(dialog.get()), until.isValid());
    if (until.isValid())
        QCOMPARE(Control<QDateEdit>(dialog.get(), 1023)->date(), until);
    QCOMPARE(Control<QSpinBox>(dialog.get(), 1024)->isVisibleTo(dialog.get()), count > 0);
    if (count > 0)
        QCOMPARE(Control<QSpinBox>(dialog.get(), 1024)->value(), count);
    QCOMPARE(Words(dialog.get()), words);
    QVERIFY(!dialog->IsChanged());
    QVERIFY(!Control<QPushButton>(dialog.get(), 1017)->isEnabled());

    // A change elsewhere writes the rule back as it was.
    Control<QLineEdit>(dialog.get(), 1000)->end(false);
    Type(Control<QLineEdit>(dialog.get(), 1000), QStringLiteral("x"));
    QTest::mouseClick(Control<QPushButton>(dialog.get(), 1017), Qt::LeftButton);
    QCOMPARE(m_messages->Texts(), QStringList{QStringLiteral("修改事件提醒成功")});
    QCOMPARE(Rows().at(0).title, QStringLiteral("周会x"));
    const std::vector<RuleRow> rules = RuleRows();
    QCOMPARE(rules.size(), std::size_t(1));
    QCOMPARE(rules[0].rule, rule);
    QCOMPARE(rules[0].workdays, workdays);
}

void TestAddReminderDlg::modifyChangesTheRuleAndRemovesIt()
{
    const PlanItem plan = StoreRepeating(QStringLiteral("2027-01-31 08:00:00"),
                                         QStringLiteral("2027-01-31 09:00:00"),
                                         {QStringLiteral("FREQ=DAILY;COUNT=5"), 0});
    {
        const auto dialog = ModifyDialog(plan);
        ShowActive(dialog.get());
        ChooseRepeat(dialog.get(), RepeatKind::Monthly);
        QVERIFY(Control<QPushButton>(dialog.get(), 1017)->isEnabled());
        QCOMPARE(Words(dialog.get()), QStringLiteral("每月31日（没有31日的月份为该月最后一天），共5次"));
        QTest::mouseClick(Control<QPushButton>(dialog.get(), 1017), Qt::LeftButton);
        QCOMPARE(m_messages->Texts(), QStringList{QStringLiteral("修改事件提醒成功")});
    }
    QCOMPARE(RuleRows().size(), std::size_t(1));
    QCOMPARE(RuleRows()[0].rule,
             QStringLiteral("FREQ=MONTHLY;BYMONTHDAY=28,29,30,31;BYSETPOS=-1;COUNT=5"));
    QCOMPARE(m_board->reloads, 1);

    // Opened again from the reloaded list: the rule as changed; 不重复 removes it.
    m_messages->Clear();
    const auto again = ModifyDialog(Loaded(plan.ID));
    ShowActive(again.get());
    QCOMPARE(Control<QComboBox>(again.get(), 1020)->currentText(), QStringLiteral("每月"));
    ChooseRepeat(again.get(), RepeatKind::Once);
    QCOMPARE(Words(again.get()), QStringLiteral("不重复"));
    QVERIFY(!Control<QComboBox>(again.get(), 1022)->isEnabled());
    QTest::mouseClick(Control<QPushButton>(again.get(), 1017), Qt::LeftButton);
    QCOMPARE(m_messages->Texts(), QStringList{QStringLiteral("修改事件提醒成功")});
    QCOMPARE(RuleRows().size(), std::size_t(0));
    QCOMPARE(Rows().size(), std::size_t(1));
    QCOMPARE(Rows()[0].begin, QStringLiteral("2027-01-31 08:00:00"));
    QVERIFY(m_board->Snapshot()->Repeating().empty());
}

void TestAddReminderDlg::importedRuleIsKeptUntilAnotherIsChosen()
{
    const QString imported = QStringLiteral("FREQ=MONTHLY;BYDAY=2SU;COUNT=6");
    const PlanItem plan = StoreRepeating(QStringLiteral("2027-01-10 08:00:00"),
                                         QStringLiteral("2027-01-10 09:00:00"), {imported, 0});
    const auto dialog = ModifyDialog(plan);
    ShowActive(dialog.get());
    auto *choice = Control<QComboBox>(dialog.get(), 1020);
    QCOMPARE(choice->currentText(), QStringLiteral("导入的规则"));
    QCOMPARE(Words(dialog.get()), QStringLiteral("按导入的规则重复，共6次"));
    QVERIFY(!Control<QSpinBox>(dialog.get(), 1021)->isVisibleTo(dialog.get()));
    QVERIFY(!Control<QComboBox>(dialog.get(), 1022)->isEnabled());
    QCOMPARE(Control<QSpinBox>(dialog.get(), 1024)->value(), 6);

    // Away and back: the imported rule as it came, its end with it.
    ChooseRepeat(dialog.get(), RepeatKind::Daily);
    ChooseEnd(dialog.get(), RepeatEnd::Never);
    QCOMPARE(Words(dialog.get()), QStringLiteral("每天"));
    ChooseRepeat(dialog.get(), RepeatKind::General);
    QCOMPARE(Words(dialog.get()), QStringLiteral("按导入的规则重复，共6次"));
    QTest::mouseClick(Control<QPushButton>(dialog.get(), 1017), Qt::LeftButton);
    QCOMPARE(m_messages->Texts(), QStringList{QStringLiteral("修改事件提醒成功")});
    QCOMPARE(RuleRows().at(0).rule, imported);

    // A reminder without such a rule is not offered one.
    const auto add = AddDialog();
    QCOMPARE(Control<QComboBox>(add.get(), 1020)->findData(int(RepeatKind::General)), -1);
    QCOMPARE(Control<QComboBox>(add.get(), 1020)->count(), 8);
}

void TestAddReminderDlg::unreadableRuleIsKeptUnlessTheRepeatIsSet_data()
{
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("rule");

    QTest::newRow("a text no reader takes") << QStringLiteral("2027-01-10 08:00:00")
                                            << QStringLiteral("FREQ=SOMETIMES");
    QTest::newRow("a lunar rule past the lunar layer's last year")
        << QStringLiteral("2101-02-01 08:00:00") << QStringLiteral("RSCALE=CHINESE;FREQ=YEARLY");
}

void TestAddReminderDlg::unreadableRuleIsKeptUnlessTheRepeatIsSet()
{
    QFETCH(QString, begin);
    QFETCH(QString, rule);

    // Written by another program: the list keeps the reminder as a one-off.
    const qint32 id = m_board->Add(QStringLiteral("周会"), QString(), begin, begin);
    m_db->Execute(QStringLiteral("insert into TRepeat (PlanID, Rule, Workdays) values (?, ?, 0)"),
                  {id, rule});
    m_board->store.Reload();
    QCOMPARE(m_board->Snapshot()->UnreadableRules().size(), std::size_t(1));
    {
        const auto dialog = ModifyDialog(Loaded(id));
        ShowActive(dialog.get());
        QCOMPARE(Words(dialog.get()), QStringLiteral("不重复"));
        QVERIFY(Note(dialog.get()).contains(QStringLiteral("重复规则无法使用")));
        Type(Control<QLineEdit>(dialog.get(), 1000), QStringLiteral("x"));
        QTest::mouseClick(Control<QPushButton>(dialog.get(), 1017), Qt::LeftButton);
        QCOMPARE(m_messages->Texts(), QStringList{QStringLiteral("修改事件提醒成功")});
    }
    QCOMPARE(RuleRows().at(0).rule, rule);

    // Set in the editor, the repeat replaces it.
    m_messages->Clear();
    const auto dialog = ModifyDialog(Loaded(id));
    ShowActive(dialog.get());
    ChooseRepeat(dialog.get(), RepeatKind::Weekly);
    QCOMPARE(Note(dialog.get()), QString());
    QTest::mouseClick(Control<QPushButton>(dialog.get(), 1017), Qt::LeftButton);
    QCOMPARE(m_messages->Texts(), QStringList{QStringLiteral("修改事件提醒成功")});
    QCOMPARE(RuleRows().at(0).rule, QStringLiteral("FREQ=WEEKLY"));
}

void TestAddReminderDlg::ruleOfAReminderTheListLacksIsKept()
{
    // Another program added the reminder and its rule after the list was loaded.
    const qint32 id = m_board->Add(QStringLiteral("周会"), QString(),
                                   QStringLiteral("2027-01-10 08:00:00"),
                                   QStringLiteral("2027-01-10 09:00:00"));
    m_db->Execute(QStringLiteral("insert into TRepeat (PlanID, Rule, Workdays) values (?, ?, 0)"),
                  {id, QStringLiteral("FREQ=DAILY")});
    PlanItem plan;
    plan.ID = id;
    plan.Title = QStringLiteral("周会");
    plan.BeginDate = *LocalToTime({2027, 1, 10, 8, 0, 0});
    plan.EndDate = *LocalToTime({2027, 1, 10, 9, 0, 0});
    plan.IsValid = 1;
    {
        const auto dialog = ModifyDialog(plan);
        ShowActive(dialog.get());
        Control<QLineEdit>(dialog.get(), 1000)->end(false);
        Type(Control<QLineEdit>(dialog.get(), 1000), QStringLiteral("x"));
        QTest::mouseClick(Control<QPushButton>(dialog.get(), 1017), Qt::LeftButton);
        QCOMPARE(m_messages->Texts(), QStringList{QStringLiteral("修改事件提醒成功")});
    }
    QCOMPARE(Rows().at(0).title, QStringLiteral("周会x"));
    QCOMPARE(RuleRows().size(), std::size_t(1));
    QCOMPARE(RuleRows()[0].rule, QStringLiteral("FREQ=DAILY"));

    // Set in the editor, the repeat is written as shown.
    m_messages->Clear();
    plan.Title = QStringLiteral("周会x");
    const auto dialog = ModifyDialog(plan);
    ShowActive(dialog.get());
    ChooseRepeat(dialog.get(), RepeatKind::Yearly);
    QTest::mouseClick(Control<QPushButton>(dialog.get(), 1017), Qt::LeftButton);
    QCOMPARE(m_messages->Texts(), QStringList{QStringLiteral("修改事件提醒成功")});
    QCOMPARE(RuleRows().at(0).rule, QStringLiteral("FREQ=YEARLY"));
}

void TestAddReminderDlg::typedZeroCountIsRefused()
{
    const auto dialog = AddDialog();
    ShowActive(dialog.get());
    Control<QLineEdit>(dialog.get(), 1000)->setText(QStringLiteral("t"));
    SetRepeat(dialog.get(), Repeat(RepeatKind::Daily, 1, kLeaveWeekdays, RepeatEnd::AfterCount));
    auto *count = Control<QSpinBox>(dialog.get(), 1024);
    count->setFocus(Qt::TabFocusReason);
    count->selectAll();
    QTest::keyClick(count, Qt::Key_0);
    // The click takes the focus from the count first: the 0 must still be what is saved.
    QTest::mouseClick(Control<QPushButton>(dialog.get(), 1017), Qt::LeftButton);
    QCOMPARE(count->text(), QStringLiteral("0"));
    QCOMPARE(m_messages->Texts(), QStringList{QStringLiteral("重复次数应为1到2147483647次。")});
    QCOMPARE(QApplication::focusWidget(), count);
    QCOMPARE(Rows().size(), std::size_t(0));
}

// ---- line breaks ----------------------------------------------------------------------------

void TestAddReminderDlg::untouchedContentIsWrittenBackAsStored_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");

    QTest::newRow("CR LF") << QStringLiteral("带上报表\r\n和纪要") << QStringLiteral("带上报表\n和纪要");
    QTest::newRow("lone CR") << QStringLiteral("a\rb") << QStringLiteral("a\nb");
    QTest::newRow("lone LF") << QStringLiteral("a\nb") << QStringLiteral("a\nb");
    QTest::newRow("mixed, an empty line and a break at the end")
        << QStringLiteral("a\r\n\r\nb\rc\nd\r\n") << QStringLiteral("a\n\nb\nc\nd\n");
    QTest::newRow("a no-break space beside a break")
        << QStringLiteral("a\u00a0\r\nb") << QStringLiteral("a\u00a0\nb");
    // Stored as the import leaves it: over 200 once its breaks are CR LF, 200 as it stands.
    QTest::newRow("at the limit only with its lone breaks")
        << QString(190, u'x') + QString(10, u'\n') << QString(190, u'x') + QString(10, u'\n');
}

void TestAddReminderDlg::untouchedContentIsWrittenBackAsStored()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);

    RecordingSink sink;
    const auto dialog = ModifyDialog(StorePlan(QStringLiteral("周会"), stored,
                                               QStringLiteral("2014-10-28 08:00:00"),
                                               QStringLiteral("2014-10-28 17:00:00"), 1, 0),
                                     &sink);
    const QByteArray before = StoredContentBytes();
    QCOMPARE(before, stored.toUtf8());
    ShowActive(dialog.get());
    auto *content = Control<QPlainTextEdit>(dialog.get(), 1006);
    QCOMPARE(content->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n'), shown);

    // Only the title is modified; the content is visited and left as it was.
    auto *title = Control<QLineEdit>(dialog.get(), 1000);
    title->end(false);
    Type(title, QStringLiteral("改"));
    content->setFocus(Qt::TabFocusReason);
    content->moveCursor(QTextCursor::End);
    QTest::mouseClick(Control<QPushButton>(dialog.get(), 1017), Qt::LeftButton);

    QCOMPARE(m_messages->Texts(), QStringList{QStringLiteral("修改事件提醒成功")});
    QCOMPARE(Rows().at(0).title, QStringLiteral("周会改"));
    QCOMPARE(StoredContentBytes(), before);
    QCOMPARE(sink.rows.at(0).at(1), stored);
}

void TestAddReminderDlg::editedContentStoresBreaksAsCrLf_data()
{
    QTest::addColumn<bool>("modify");
    QTest::addColumn<QString>("stored"); // modify only
    QTest::addColumn<QString>("typed");  // at the end; '\n' is the Enter key
    QTest::addColumn<QString>("expected");

    QTest::newRow("add: Enter between two lines")
        << false << QString() << QStringLiteral("a\nb") << QStringLiteral("a\r\nb");
    QTest::newRow("add: an empty line and Enter at the end")
        << false << QString() << QStringLiteral("a\n\nb\n") << QStringLiteral("a\r\n\r\nb\r\n");
    QTest::newRow("modify: CR LF kept, typed Enter added as CR LF")
        << true << QStringLiteral("a\r\nb") << QStringLiteral("\nc") << QStringLiteral("a\r\nb\r\nc");
    QTest::newRow("modify: lone breaks of a changed content become CR LF")
        << true << QStringLiteral("a\rb\nc") << QStringLiteral("d")
        << QStringLiteral("a\r\nb\r\ncd");
    QTest::newRow("modify: typed and erased again is the stored content")
        << true << QStringLiteral("a\rb") << QStringLiteral("x\b") << QStringLiteral("a\rb");
}

void TestAddReminderDlg::editedContentStoresBreaksAsCrLf()
{
    QFETCH(bool, modify);
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    std::unique_ptr<CAddReminderdlg> dialog;
    if (modify)
        dialog = ModifyDialog(StorePlan(QStringLiteral("周会"), stored,
                                        QStringLiteral("2014-10-28 08:00:00"),
                                        QStringLiteral("2014-10-28 17:00:00"), 1, 0));
    else
        dialog = AddDialog();
    ShowActive(dialog.get());
    if (!modify)
        Type(Control<QLineEdit>(dialog.get(), 1000), QStringLiteral("周会"));
    auto *content = Control<QPlainTextEdit>(dialog.get(), 1006);
    content->setFocus(Qt::TabFocusReason);
    content->moveCursor(QTextCursor::End);
    for (QChar c : typed) {
        if (c == u'\n')
            QTest::keyClick(content, Qt::Key_Return);
        else if (c == u'\b')
            QTest::keyClick(content, Qt::Key_Backspace);
        else
            Type(content, QString(c));
    }
    QTest::mouseClick(Control<QPushButton>(dialog.get(), 1017), Qt::LeftButton);

    QCOMPARE(m_messages->Texts().size(), 1);
    QCOMPARE(StoredContentBytes(), expected.toUtf8());
}

void TestAddReminderDlg::contentLimitCountsABreakAsTwo()
{
    const auto dialog = AddDialog();
    ShowActive(dialog.get());
    Type(Control<QLineEdit>(dialog.get(), 1000), QStringLiteral("t"));
    auto *content = Control<QPlainTextEdit>(dialog.get(), 1006);
    content->setFocus(Qt::TabFocusReason);

    // With one place left, Enter does not fit: a break takes two.
    Type(content, QString(199, u'文'));
    QTest::keyClick(content, Qt::Key_Return);
    QCOMPARE(content->toPlainText(), QString(199, u'文'));

    // With two places left it fits, and then nothing more.
    QTest::keyClick(content, Qt::Key_Backspace);
    QTest::keyClick(content, Qt::Key_Return);
    Type(content, QStringLiteral("x"));
    QTest::keyClick(content, Qt::Key_Return);
    QCOMPARE(content->toPlainText(), QString(198, u'文') + u'\n');

    QTest::mouseClick(Control<QPushButton>(dialog.get(), 1017), Qt::LeftButton);
    QCOMPARE(m_messages->Texts(), QStringList{QStringLiteral("添加事件提醒成功")});
    QCOMPARE(Rows().at(0).text, QString(198, u'文') + QStringLiteral("\r\n"));

    // A stored content of 200 with lone breaks is 210 once written with CR LF: changed, it is
    // refused as too long (left as it was, it goes back unchanged).
    m_messages->Clear();
    const QString stored = QString(190, u'x') + QString(10, u'\n');
    const auto modify = ModifyDialog(StorePlan(QStringLiteral("长"), stored,
                                               QStringLiteral("2014-10-28 08:00:00"),
                                               QStringLiteral("2014-10-28 17:00:00"), 1, 0));
    ShowActive(modify.get());
    auto *longContent = Control<QPlainTextEdit>(modify.get(), 1006);
    longContent->setFocus(Qt::TabFocusReason);
    longContent->moveCursor(QTextCursor::End);
    QTest::keyClick(longContent, Qt::Key_Backspace);
    QTest::mouseClick(Control<QPushButton>(modify.get(), 1017), Qt::LeftButton);
    QCOMPARE(m_messages->Texts(), QStringList{QStringLiteral("请输入不多于 200 个的字符。")});
    QCOMPARE(Rows().at(1).text, stored);
}

QTEST_MAIN(TestAddReminderDlg)
#include "tst_caddreminderdlg.moc"
