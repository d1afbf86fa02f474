#include "browser/cquerydlg.h"
#include "browser/querylist.h"
#include "browser/querysearch.h"
#include "platform/dialogunits.h"
#include "platform/messages.h"
#include "repeat/ruletext.h"
#include "tests/support/dialogcontrols.h"
#include "tests/support/suiteguard.h"
#include "tests/support/teststore.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

QString Day(const char *text)
{
    return QString::fromLatin1(text);
}

QStringList Texts(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

QTableView *List(QWidget *dialog)
{
    return Control<QTableView>(dialog, CQuerydlg::IDC_LIST);
}

// The texts of one column, top to bottom.
QStringList Column(QWidget *dialog, int column)
{
    const QAbstractItemModel *model = List(dialog)->model();
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts.append(model->index(row, column).data().toString());
    return texts;
}

QStringList Row(QWidget *dialog, int row)
{
    const QAbstractItemModel *model = List(dialog)->model();
    QStringList texts;
    for (int column = 0; column < model->columnCount(); ++column)
        texts.append(model->index(row, column).data().toString());
    return texts;
}

QList<int> SelectedRows(QWidget *dialog)
{
    QList<int> rows;
    for (const QModelIndex &index : List(dialog)->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

QPoint RowPoint(QWidget *dialog, int row)
{
    QTableView *list = List(dialog);
    return list->visualRect(list->model()->index(row, 1)).center();
}

// A point of the list's empty part, below its last row.
QPoint EmptyPoint(QWidget *dialog)
{
    QTableView *list = List(dialog);
    return QPoint(list->viewport()->width() / 2, list->viewport()->height() - 5);
}

void ClickRow(QWidget *dialog, int row, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(List(dialog)->viewport(), Qt::LeftButton, modifiers, RowPoint(dialog, row));
}

// A double-click as a mouse gives it: a click, then the double-click.
void DoubleClick(QWidget *dialog, QPoint viewportPos)
{
    QWidget *viewport = List(dialog)->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, viewportPos);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, viewportPos);
}

// A right-click as the window system delivers it, context menu event included.
void RightClick(QWidget *dialog, QPoint viewportPos)
{
    QWidget *viewport = List(dialog)->viewport();
    QTest::mouseClick(dialog->windowHandle(), Qt::RightButton, {}, viewport->mapTo(dialog, viewportPos));
}

// The entries of a menu as "text" or "text (grey)", "-" for a separator.
QStringList Entries(const QMenu &menu)
{
    QStringList entries;
    for (const QAction *action : menu.actions())
        entries.append(action->isSeparator() ? QStringLiteral("-")
                       : action->isEnabled() ? action->text()
                                             : action->text() + QStringLiteral(" (grey)"));
    return entries;
}

int CommandOf(const QMenu &menu, const QString &text)
{
    for (const QAction *action : menu.actions())
        if (action->text() == text)
            return action->data().toInt();
    return 0;
}

} // namespace

class TestQueryDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void init();
    void cleanup();

    void controls_data();
    void controls();
    void window();
    void list();

    void opening_data();
    void opening();
    void search_data();
    void search();
    void refusedStatementLeavesTheListEmpty();
    void repeatingSearch_data();
    void repeatingSearch();
    void keys();
    void tabOrder_data();
    void tabOrder();

    void selection_data();
    void selection();
    void contextMenu_data();
    void contextMenu();
    void deleteRowsOneAndThree_data();
    void deleteRowsOneAndThree();
    void deleteKeyNeedsTheListAndASelection();
    void failingDelete_data();
    void failingDelete();
    void deleteTakesTheRuleAndStoppedOccurrences();

    void modify_data();
    void modify();
    void modifyNeedsExactlyOneReadableRow_data();
    void modifyNeedsExactlyOneReadableRow();
    void modifyRepeatingOpensItsOwnRow();
    void selectedRowsForTheExport();

private:
    std::unique_ptr<CQuerydlg> Open(CalendarDate day = {2014, 10, 5});
    qint32 Add(const QString &title, const QString &text, const QString &begin,
               const QString &end, int isValid = 1, int isWholeDay = 0);
    // The small fixture of the searches; latest begin first they are:
    //   完成1000, 完成100%, 周会, 国庆出游, 备份, it's late
    void AddSearchFixture();
    // The search fixture with two repeating reminders beside it, the list loaded:
    //   周例会  weekly on Mondays from 2014-09-01, 09:00..10:00, content 三楼
    //   月报    monthly on the 5th from 2014-08-05, 10:00..11:00, twice (the last on 5 September)
    void AddRepeatingFixture();
    qint32 AddRepeating(const QString &title, const QString &text, const QString &begin,
                        const QString &end, RepeatRule rule);
    // Each listed row as "title begin 重复".
    QStringList ShownRows(QWidget *dialog);
    QStringList StoredTitles();
    void Search(CQuerydlg &dialog, const QString &keyword, std::optional<DayRange> range);

    // Counts the reloads of its list.
    std::unique_ptr<TestStore> m_store;
    Database *m_db = nullptr;
    std::unique_ptr<Messages::Recorder> m_messages;
    std::optional<SuiteGuard> m_pinned;
};

void TestQueryDlg::init()
{
    m_store = std::make_unique<TestStore>();
    m_db = &m_store->db;
    m_messages = std::make_unique<Messages::Recorder>();
}

void TestQueryDlg::cleanup()
{
    m_messages.reset();
    m_db = nullptr;
    m_store.reset();
}

std::unique_ptr<CQuerydlg> TestQueryDlg::Open(CalendarDate day)
{
    return std::make_unique<CQuerydlg>(m_store->store, day);
}

qint32 TestQueryDlg::Add(const QString &title, const QString &text, const QString &begin,
                         const QString &end, int isValid, int isWholeDay)
{
    return m_store->Add(title, text, begin, end, isValid, isWholeDay);
}

void TestQueryDlg::AddSearchFixture()
{
    Add(QStringLiteral("国庆出游"), QStringLiteral("带相机"), Day("2014-10-01 08:00:00"),
        Day("2014-10-03 17:00:00"));
    Add(QStringLiteral("完成100%"), QStringLiteral("进度_报告"), Day("2014-10-05 09:00:00"),
        Day("2014-10-05 10:00:00"));
    Add(QStringLiteral("完成1000"), QStringLiteral("进度报告"), Day("2014-10-05 11:00:00"),
        Day("2014-10-05 12:00:00"));
    Add(QStringLiteral("it's late"), QStringLiteral("C:\\temp"), Day("2014-09-01 08:00:00"),
        Day("2014-09-01 09:00:00"));
    Add(QStringLiteral("周会"), QStringLiteral("三楼会议室"), Day("2014-10-04 09:00:00"),
        Day("2014-10-04 10:00:00"));
    Add(QStringLiteral("备份"), QStringLiteral("C:temp"), Day("2014-09-02 08:00:00"),
        Day("2014-09-02 09:00:00"));
}

qint32 TestQueryDlg::AddRepeating(const QString &title, const QString &text, const QString &begin,
                                  const QString &end, RepeatRule rule)
{
    qint32 id = 0;
    m_store->store.RefreshPlans([&](PlanWriter &writer) {
        id = writer.Insert(title, text, begin, end, 1, 0, ToStored(rule, *ParseSixNumbers(begin)));
    });
    return id;
}

void TestQueryDlg::AddRepeatingFixture()
{
    AddSearchFixture();
    RepeatRule weekly;
    weekly.kind = RepeatKind::Weekly;
    AddRepeating(QStringLiteral("周例会"), QStringLiteral("三楼"), Day("2014-09-01 09:00:00"),
                 Day("2014-09-01 10:00:00"), weekly);
    RepeatRule monthly;
    monthly.kind = RepeatKind::Monthly;
    monthly.EndAfter(2);
    AddRepeating(QStringLiteral("月报"), QString(), Day("2014-08-05 10:00:00"), Day("2014-08-05 11:00:00"),
                 monthly);
    QCOMPARE(m_store->Snapshot()->Repeating().size(), std::size_t(2));
}

QStringList TestQueryDlg::ShownRows(QWidget *dialog)
{
    QStringList rows;
    const QStringList titles = Column(dialog, 1), begins = Column(dialog, 3), words = Column(dialog, kRepeatColumn);
    for (qsizetype i = 0; i < titles.size(); ++i)
        rows.append(QStringList{titles[i], begins[i], words[i]}.join(u' ').trimmed());
    return rows;
}

QStringList TestQueryDlg::StoredTitles()
{
    QStringList titles;
    for (const DbRow &row : m_db->Query(QStringLiteral("select Title from TPlan order by ID")))
        titles.append(row.Text(QStringLiteral("Title")));
    return titles;
}

// Sets the controls of a search as the user would and clicks 查询.
void TestQueryDlg::Search(CQuerydlg &dialog, const QString &keyword, std::optional<DayRange> range)
{
    Control<QLineEdit>(&dialog, CQuerydlg::IDC_KEYWORD)->setText(keyword);
    auto *ranged = Control<QCheckBox>(&dialog, CQuerydlg::IDC_RANGE);
    if (ranged->isChecked() != range.has_value())
        QTest::mouseClick(ranged, Qt::LeftButton);
    if (range) {
        Control<QDateEdit>(&dialog, CQuerydlg::IDC_RANGE_BEGIN)->setDate(range->first);
        Control<QDateEdit>(&dialog, CQuerydlg::IDC_RANGE_END)->setDate(range->last);
    }
    QTest::mouseClick(Control<QPushButton>(&dialog, CQuerydlg::IDC_SEARCH), Qt::LeftButton);
}

// ---- the template ---------------------------------------------------------------------------

void TestQueryDlg::controls_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("units"); // x, y, width, height in dialog units

    QTest::newRow("1008 list") << 1008 << QByteArray("QTableView") << QString() << QRect(7, 2, 520, 248);
    QTest::newRow("1007 range begin")
        << 1007 << QByteArray("QDateEdit") << QString() << QRect(59, 266, 71, 15);
    QTest::newRow("1011 range end") << 1011 << QByteArray("QDateEdit") << QString()
                                    << QRect(183, 266, 71, 15);
    QTest::newRow("1013 range") << 1013 << QByteArray("QCheckBox") << QStringLiteral("选定时间范围")
                                << QRect(265, 267, 65, 11);
    QTest::newRow("1000 keyword") << 1000 << QByteArray("QLineEdit") << QString()
                                  << QRect(66, 296, 192, 17);
    QTest::newRow("1009 search") << 1009 << QByteArray("QPushButton") << QStringLiteral("查询")
                                 << QRect(364, 294, 44, 18);
    QTest::newRow("1010 select all") << 1010 << QByteArray("QCheckBox") << QStringLiteral("全选")
                                     << QRect(435, 269, 46, 11);
    QTest::newRow("1012 invert") << 1012 << QByteArray("QCheckBox") << QStringLiteral("反选")
                                 << QRect(435, 288, 46, 11);
    QTest::newRow("1021 export") << 1021 << QByteArray("QPushButton") << QStringLiteral("导出选中")
                                 << QRect(435, 305, 45, 18);
}

void TestQueryDlg::controls()
{
    QFETCH(int, id);
    QFETCH(QByteArray, kind);
    QFETCH(QString, text);
    QFETCH(QRect, units);

    const auto dialog = Open();
    QWidget *control = Control<QWidget>(dialog.get(), id);
    QCOMPARE(QByteArray(control->metaObject()->className()), kind);
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        QCOMPARE(button->text(), text);
    const DialogUnits du(dialog->font());
    QCOMPARE(control->geometry(), du.Rect(units.x(), units.y(), units.width(), units.height()));
    QVERIFY(control->isVisibleTo(dialog.get()));
}

void TestQueryDlg::window()
{
    const auto dialog = Open();
    QCOMPARE(dialog->objectName(), QStringLiteral("143"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("事件信息"));
    const DialogUnits du(dialog->font());
    QCOMPARE(dialog->size(), QSize(du.X(534), du.Y(336)));
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    QVERIFY(dialog->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);

    QStringList groups, statics;
    for (const QGroupBox *group : dialog->findChildren<QGroupBox *>())
        groups.append(group->title());
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        statics.append(label->text());
    QCOMPARE(groups, (QStringList{QStringLiteral("查询"), QStringLiteral("导出")}));
    QCOMPARE(statics, (QStringList{QStringLiteral("开始时间："), QStringLiteral("结束时间："),
                                   QStringLiteral("内容或标题："),
                                   QStringLiteral("（为空查询所有,20字内）")}));
    QCOMPARE(Control<QLineEdit>(dialog.get(), 1000)->maxLength(), 20);
    QVERIFY(Control<QDateEdit>(dialog.get(), 1007)->calendarPopup());
}

void TestQueryDlg::list()
{
    const auto dialog = Open();
    QTableView *list = List(dialog.get());
    QVERIFY(list->showGrid());
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!list->isSortingEnabled());
    QVERIFY(!list->verticalHeader()->isVisibleTo(dialog.get()));
    QCOMPARE(list->verticalHeader()->defaultSectionSize(), 20);
    QCOMPARE(list->palette().color(QPalette::Inactive, QPalette::Highlight),
             list->palette().color(QPalette::Active, QPalette::Highlight));

    const QAbstractItemModel *model = list->model();
    const auto widths = QueryColumnWidths(list->width());
    QStringList headings;
    for (int column = 0; column < model->columnCount(); ++column) {
        headings.append(model->headerData(column, Qt::Horizontal).toString());
        if (column != kRepeatColumn)
            QCOMPARE(list->columnWidth(column), widths[std::size_t(column)]);
        QCOMPARE(model->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>()
                     & Qt::AlignHorizontal_Mask,
                 Qt::AlignLeft);
    }
    // 重复 waits, hidden, for a list that holds a repeating reminder: one of one-offs looks as
    // it always did.
    QVERIFY(list->isColumnHidden(kRepeatColumn));
    QCOMPARE(headings, (QStringList{QStringLiteral("编号"), QStringLiteral("标题"),
                                    QStringLiteral("内容"), QStringLiteral("开始时间"),
                                    QStringLiteral("结束时间"), QStringLiteral("全天"),
                                    QStringLiteral("提醒"), QStringLiteral("重复")}));
}

// ---- opening and search ---------------------------------------------------------------------

void TestQueryDlg::opening_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QStringList>("titles");

    QTest::newRow("5 October: latest begin first") << QDate(2014, 10, 5)
                                                   << Texts({"完成1000", "完成100%"});
    QTest::newRow("2 October, inside the holiday") << QDate(2014, 10, 2) << Texts({"国庆出游"});
    QTest::newRow("a day without reminders") << QDate(2014, 10, 6) << QStringList{};
    QTest::newRow("a day before 1970 opens on itself") << QDate(1965, 3, 7) << Texts({"旧事"});
}

void TestQueryDlg::opening()
{
    QFETCH(QDate, day);
    QFETCH(QStringList, titles);

    AddSearchFixture();
    const qint32 old = Add(QStringLiteral("旧事"), QString(), Day("1965-03-07 08:00:00"),
                           Day("1965-03-07 17:00:00"), 0, 1);
    const auto dialog =
        Open({quint16(day.year()), quint16(day.month()), quint16(day.day())});
    QCOMPARE(Control<QDateEdit>(dialog.get(), 1007)->date(), day);
    QCOMPARE(Control<QDateEdit>(dialog.get(), 1011)->date(), day);
    QVERIFY(!Control<QCheckBox>(dialog.get(), 1013)->isChecked());
    QCOMPARE(Column(dialog.get(), 1), titles);
    QVERIFY(m_messages->Messages().empty());
    if (titles == Texts({"旧事"})) {
        QCOMPARE(Row(dialog.get(), 0),
                 (Texts({"1", "旧事", "", "1965-03-07 08:00:00", "1965-03-07 17:00:00",
                              "是", "否", ""})));
        QCOMPARE(List(dialog.get())->model()->index(0, 0).data(Qt::UserRole).toInt(), old);
    }

    ShowActive(dialog.get());
    QCOMPARE(QApplication::focusWidget(), Control<QWidget>(dialog.get(), 1000));
}

void TestQueryDlg::search_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QDate>("first"); // invalid: range clear
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("message");

    const QStringList opening = Texts({"完成1000", "完成100%"}); // the list on 5 October
    const QStringList all = Texts({"完成1000", "完成100%", "周会", "国庆出游", "备份", "it's late"});
    const QDate none;
    QTest::newRow("empty keyword, range clear: everything") << "" << none << none << all << "";
    QTest::newRow("holiday 1..3 Oct found by 3..5 Oct")
        << "" << QDate(2014, 10, 3) << QDate(2014, 10, 5)
        << Texts({"完成1000", "完成100%", "周会", "国庆出游"}) << "";
    QTest::newRow("holiday found by 1 Sep..1 Oct")
        << "" << QDate(2014, 9, 1) << QDate(2014, 10, 1)
        << Texts({"国庆出游", "备份", "it's late"}) << "";
    QTest::newRow("holiday not found by 4..5 Oct")
        << "" << QDate(2014, 10, 4) << QDate(2014, 10, 5)
        << Texts({"完成1000", "完成100%", "周会"}) << "";
    QTest::newRow("the same day in both pickers")
        << "" << QDate(2014, 10, 4) << QDate(2014, 10, 4) << Texts({"周会"}) << "";
    QTest::newRow("a range without reminders")
        << "" << QDate(2014, 11, 1) << QDate(2014, 11, 30) << QStringList{} << "";
    QTest::newRow("Chinese substring of a content") << "会议" << none << none
                                                     << Texts({"周会"}) << "";
    QTest::newRow("Chinese substring of a title") << "出游" << none << none
                                                   << Texts({"国庆出游"}) << "";
    QTest::newRow("keyword with range") << "完成" << QDate(2014, 10, 5) << QDate(2014, 10, 5)
                                        << Texts({"完成1000", "完成100%"}) << "";
    QTest::newRow("keyword with a range that holds none of it")
        << "完成" << QDate(2014, 10, 1) << QDate(2014, 10, 4) << QStringList{} << "";
    QTest::newRow("% matches itself only") << "100%" << none << none
                                           << Texts({"完成100%"}) << "";
    QTest::newRow("_ matches itself only") << "进度_" << none << none
                                           << Texts({"完成100%"}) << "";
    QTest::newRow("' in the keyword") << "it's" << none << none << Texts({"it's late"})
                                      << "";
    QTest::newRow("\\ in the keyword") << "C:\\" << none << none << Texts({"it's late"})
                                       << "";
    QTest::newRow("blanks are a keyword") << " " << none << none << Texts({"it's late"})
                                          << "";
    QTest::newRow("ASCII letters in either case") << "IT'S" << none << none
                                                  << Texts({"it's late"}) << "";
    QTest::newRow("refused range keeps the rows")
        << "" << QDate(2014, 10, 5) << QDate(2014, 10, 4) << opening
        << QStringLiteral("搜索开始时间不能大于结束时间");
    QTest::newRow("refused range keeps the rows, also with a keyword")
        << "周会" << QDate(2014, 10, 5) << QDate(2014, 10, 4) << opening
        << QStringLiteral("搜索开始时间不能大于结束时间");
}

void TestQueryDlg::search()
{
    QFETCH(QString, keyword);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QStringList, titles);
    QFETCH(QString, message);

    AddSearchFixture();
    const auto dialog = Open({2014, 10, 5});
    Search(*dialog, keyword,
           first.isValid() ? std::optional<DayRange>({first, last}) : std::nullopt);

    QCOMPARE(Column(dialog.get(), 1), titles);
    QStringList numbers;
    for (qsizetype i = 1; i <= titles.size(); ++i)
        numbers.append(QString::number(i));
    QCOMPARE(Column(dialog.get(), 0), numbers);
    if (message.isEmpty()) {
        QVERIFY(m_messages->Messages().empty());
    } else {
        QCOMPARE(m_messages->Texts(), QStringList{message});
        QCOMPARE(m_messages->Messages().front().caption, Messages::AppCaption());
        QCOMPARE(m_messages->Messages().front().kind, Messages::Kind::Plain);
    }
}

void TestQueryDlg::refusedStatementLeavesTheListEmpty()
{
    AddSearchFixture();
    const auto dialog = Open({2014, 10, 5});
    QCOMPARE(Column(dialog.get(), 1).size(), 2);
    m_db->Execute(QStringLiteral("alter table TPlan rename to TPlanGone"));
    Search(*dialog, QString(), std::nullopt);
    QCOMPARE(m_messages->Texts().size(), 1);
    QVERIFY2(m_messages->Texts().front().contains(QStringLiteral("no such table")),
             qPrintable(m_messages->Texts().front()));
    QCOMPARE(Column(dialog.get(), 1), QStringList());
}

void TestQueryDlg::repeatingSearch_data()
{
    QTest::addColumn<bool>("search"); // false: the list as the dialog opens on first
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QDate>("first"); // invalid: range clear
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QStringList>("rows");

    const QString weekly = QStringLiteral("每周的周一");
    const QString monthly = QStringLiteral("每月5日，共2次");
    const QDate none;
    QTest::newRow("opened on Monday 6 October: the weekly meeting at that Monday")
        << false << "" << QDate(2014, 10, 6) << none
        << QStringList{QStringLiteral("周例会 2014-10-06 09:00:00 ") + weekly};
    QTest::newRow("3..5 October, no Monday in it: the one-offs as ever")
        << true << "" << QDate(2014, 10, 3) << QDate(2014, 10, 5)
        << Texts({"完成1000 2014-10-05 11:00:00", "完成100% 2014-10-05 09:00:00", "周会 2014-10-04 09:00:00",
                  "国庆出游 2014-10-01 08:00:00"});
    QTest::newRow("October: the weekly meeting once, at its first Monday there; the monthly one ended")
        << true << "" << QDate(2014, 10, 1) << QDate(2014, 10, 31)
        << QStringList{QStringLiteral("周例会 2014-10-06 09:00:00 ") + weekly,
                       QStringLiteral("完成1000 2014-10-05 11:00:00"), QStringLiteral("完成100% 2014-10-05 09:00:00"),
                       QStringLiteral("周会 2014-10-04 09:00:00"), QStringLiteral("国庆出游 2014-10-01 08:00:00")};
    QTest::newRow("September: both, placed by the occurrence shown")
        << true << "" << QDate(2014, 9, 1) << QDate(2014, 9, 30)
        << QStringList{QStringLiteral("月报 2014-09-05 10:00:00 ") + monthly, QStringLiteral("备份 2014-09-02 08:00:00"),
                       QStringLiteral("周例会 2014-09-01 09:00:00 ") + weekly,
                       QStringLiteral("it's late 2014-09-01 08:00:00")};
    QTest::newRow("keyword and range: the weekly meeting by its title")
        << true << "例会" << QDate(2014, 10, 4) << QDate(2014, 10, 12)
        << QStringList{QStringLiteral("周例会 2014-10-06 09:00:00 ") + weekly};
    QTest::newRow("keyword and range: by the content, beside a one-off")
        << true << "三楼" << QDate(2014, 10, 4) << QDate(2014, 10, 12)
        << QStringList{QStringLiteral("周例会 2014-10-06 09:00:00 ") + weekly, QStringLiteral("周会 2014-10-04 09:00:00")};
    QTest::newRow("a keyword the repeating reminders do not hold: none of them")
        << true << "完成" << QDate(2014, 10, 1) << QDate(2014, 10, 31)
        << Texts({"完成1000 2014-10-05 11:00:00", "完成100% 2014-10-05 09:00:00"});
    QTest::newRow("no range: every reminder once, a repeating one at its own row")
        << true << "" << none << none
        << QStringList{QStringLiteral("完成1000 2014-10-05 11:00:00"), QStringLiteral("完成100% 2014-10-05 09:00:00"),
                       QStringLiteral("周会 2014-10-04 09:00:00"), QStringLiteral("国庆出游 2014-10-01 08:00:00"),
                       QStringLiteral("备份 2014-09-02 08:00:00"), QStringLiteral("周例会 2014-09-01 09:00:00 ") + weekly,
                       QStringLiteral("it's late 2014-09-01 08:00:00"), QStringLiteral("月报 2014-08-05 10:00:00 ") + monthly};
}

void TestQueryDlg::repeatingSearch()
{
    QFETCH(bool, search);
    QFETCH(QString, keyword);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QStringList, rows);

    AddRepeatingFixture();
    const auto dialog = search ? Open() : Open({quint16(first.year()), quint16(first.month()), quint16(first.day())});
    if (search)
        Search(*dialog, keyword, first.isValid() ? std::optional<DayRange>({first, last}) : std::nullopt);
    QCOMPARE(ShownRows(dialog.get()), rows);
    QVERIFY(m_messages->Messages().empty());
    // 重复 is there exactly when a row repeats, as wide as its share of the list.
    QTableView *list = List(dialog.get());
    const bool repeats = rows.join(u' ').contains(QStringLiteral("每"));
    QCOMPARE(list->isColumnHidden(kRepeatColumn), !repeats);
    if (repeats) {
        QCOMPARE(list->columnWidth(kRepeatColumn), QueryColumnWidths(list->width())[kRepeatColumn]);
        // Words longer than the column are read whole in its tooltip.
        const QModelIndex first = list->model()->index(0, kRepeatColumn);
        QCOMPARE(first.data(Qt::ToolTipRole).toString(), first.data().toString());
    }
}

void TestQueryDlg::keys()
{
    AddSearchFixture();
    const auto dialog = Open({2014, 10, 5});
    ShowActive(dialog.get());
    // Enter in the keyword edit does not search.
    QWidget *keyword = Control<QWidget>(dialog.get(), 1000);
    QTest::keyClicks(keyword, QStringLiteral("it"));
    QTest::keyClick(keyword, Qt::Key_Return);
    QVERIFY(dialog->isVisible());
    QCOMPARE(Column(dialog.get(), 1), (Texts({"完成1000", "完成100%"})));
    // ... nor in the list.
    ClickRow(dialog.get(), 0);
    QTest::keyClick(List(dialog.get()), Qt::Key_Return);
    QVERIFY(dialog->isVisible());
    QVERIFY(m_messages->Messages().empty());

    QTest::keyClick(List(dialog.get()), Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));

    ShowActive(dialog.get());
    dialog->close(); // the close box
    QVERIFY(!dialog->isVisible());
}

void TestQueryDlg::tabOrder_data()
{
    QTest::addColumn<bool>("backward");
    QTest::addColumn<QStringList>("visits");

    QTest::newRow("forward, each picker one stop")
        << false << Texts({"1008", "1009", "1007", "1011", "1013", "1021", "1010", "1012", "1000"});
    QTest::newRow("backward")
        << true << Texts({"1012", "1010", "1021", "1013", "1011", "1007", "1009", "1008", "1000"});
}

void TestQueryDlg::tabOrder()
{
    QFETCH(bool, backward);
    QFETCH(QStringList, visits);

    AddSearchFixture();
    const auto dialog = Open();
    ShowActive(dialog.get());
    QStringList seen;
    for (qsizetype i = 0; i < visits.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), backward ? Qt::Key_Backtab : Qt::Key_Tab);
        seen.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(seen, visits);
    QCOMPARE(Control<QDateEdit>(dialog.get(), 1007)->date(), QDate(2014, 10, 5));
}

// ---- list operations ------------------------------------------------------------------------

void TestQueryDlg::selection_data()
{
    QTest::addColumn<QStringList>("steps"); // 全选, 反选, "click N", "ctrl N", "shift N"
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<bool>("selectAllTicked");
    QTest::addColumn<bool>("invertTicked");

    QTest::newRow("全选 selects every row") << Texts({"全选"}) << QList<int>{0, 1, 2} << true
                                         << false;
    QTest::newRow("全选 again selects none") << Texts({"全选", "全选"}) << QList<int>{} << false
                                          << false;
    QTest::newRow("反选 after 全选 clears its tick and selects none")
        << Texts({"全选", "反选"}) << QList<int>{} << false << true;
    QTest::newRow("反选 again selects all") << Texts({"全选", "反选", "反选"})
                                         << QList<int>{0, 1, 2} << false << false;
    QTest::newRow("全选 after 反选 clears its tick")
        << Texts({"反选", "全选"}) << QList<int>{0, 1, 2} << true << false;
    QTest::newRow("反选 of a clicked row") << Texts({"click 1", "反选"}) << QList<int>{0, 2}
                                        << false << true;
    QTest::newRow("Ctrl adds a row") << Texts({"click 0", "ctrl 2"}) << QList<int>{0, 2}
                                     << false << false;
    QTest::newRow("Shift takes a run") << Texts({"click 0", "shift 2"}) << QList<int>{0, 1, 2}
                                       << false << false;
    QTest::newRow("a click leaves one row, the ticks as they were")
        << Texts({"全选", "click 1"}) << QList<int>{1} << true << false;
}

void TestQueryDlg::selection()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, selected);
    QFETCH(bool, selectAllTicked);
    QFETCH(bool, invertTicked);

    for (int i = 0; i < 3; ++i)
        Add(QStringLiteral("r%1").arg(i), QString(), Day("2014-10-05 08:00:00"),
            Day("2014-10-05 09:00:00"));
    const auto dialog = Open();
    ShowActive(dialog.get());
    for (const QString &step : steps) {
        const int row = step.section(u' ', 1).toInt();
        if (step == QStringLiteral("全选"))
            QTest::mouseClick(Control<QCheckBox>(dialog.get(), 1010), Qt::LeftButton);
        else if (step == QStringLiteral("反选"))
            QTest::mouseClick(Control<QCheckBox>(dialog.get(), 1012), Qt::LeftButton);
        else if (step.startsWith(QStringLiteral("click")))
            ClickRow(dialog.get(), row);
        else if (step.startsWith(QStringLiteral("ctrl")))
            ClickRow(dialog.get(), row, Qt::ControlModifier);
        else
            ClickRow(dialog.get(), row, Qt::ShiftModifier);
    }
    QCOMPARE(SelectedRows(dialog.get()), selected);
    QCOMPARE(Control<QCheckBox>(dialog.get(), 1010)->isChecked(), selectAllTicked);
    QCOMPARE(Control<QCheckBox>(dialog.get(), 1012)->isChecked(), invertTicked);
}

void TestQueryDlg::contextMenu_data()
{
    QTest::addColumn<QList<int>>("before"); // rows selected by clicks (Ctrl for the later ones)
    QTest::addColumn<int>("clicked");       // -1: the empty part
    QTest::addColumn<QStringList>("entries"); // empty: no menu
    QTest::addColumn<QList<int>>("after");

    const QStringList enabled = Texts({"删除选中", "修改", "-", "导出选中"});
    const QStringList grey = Texts({"删除选中", "修改 (grey)", "-", "导出选中"});
    QTest::newRow("on a second row: it alone is selected, 修改 enabled")
        << QList<int>{0} << 1 << enabled << QList<int>{1};
    QTest::newRow("on one of two selected rows: 修改 grey")
        << QList<int>{0, 2} << 2 << grey << QList<int>{0, 2};
    QTest::newRow("on a row with none selected") << QList<int>{} << 2 << enabled << QList<int>{2};
    QTest::newRow("on the empty part: no menu") << QList<int>{0} << -1 << QStringList{}
                                                << QList<int>{};
}

void TestQueryDlg::contextMenu()
{
    QFETCH(QList<int>, before);
    QFETCH(int, clicked);
    QFETCH(QStringList, entries);
    QFETCH(QList<int>, after);

    for (int i = 0; i < 3; ++i)
        Add(QStringLiteral("r%1").arg(i), QString(), Day("2014-10-05 08:00:00"),
            Day("2014-10-05 09:00:00"));
    const auto dialog = Open();
    ShowActive(dialog.get());
    for (qsizetype i = 0; i < before.size(); ++i)
        ClickRow(dialog.get(), before[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);

    QStringList shown;
    QPoint at;
    dialog->SetMenuRunner([&](QMenu &menu, QPoint screenPos) {
        shown = Entries(menu);
        at = screenPos;
        return 0;
    });
    const QPoint point = clicked < 0 ? EmptyPoint(dialog.get()) : RowPoint(dialog.get(), clicked);
    RightClick(dialog.get(), point);
    QCOMPARE(shown, entries);
    if (!entries.isEmpty())
        QCOMPARE(at, List(dialog.get())->viewport()->mapToGlobal(point));
    QCOMPARE(SelectedRows(dialog.get()), after);
    QVERIFY(m_messages->Messages().empty());
}

void TestQueryDlg::deleteRowsOneAndThree_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QList<int>>("rowsAtReloads"); // the list's rows at each reload

    QTest::newRow("menu: one reload at the end") << false << true << QList<int>{1};
    QTest::newRow("Delete key: one reload at the end as well, not one a row")
        << true << true << QList<int>{1};
    QTest::newRow("menu, answered No") << false << false << QList<int>{};
    QTest::newRow("Delete key, answered No") << true << false << QList<int>{};
}

void TestQueryDlg::deleteRowsOneAndThree()
{
    QFETCH(bool, byKey);
    QFETCH(bool, yes);
    QFETCH(QList<int>, rowsAtReloads);

    // Latest begin first: 一, 二, 三.
    Add(QStringLiteral("一"), QString(), Day("2014-10-05 10:00:00"), Day("2014-10-05 11:00:00"));
    Add(QStringLiteral("二"), QString(), Day("2014-10-05 09:00:00"), Day("2014-10-05 11:00:00"));
    Add(QStringLiteral("三"), QString(), Day("2014-10-05 08:00:00"), Day("2014-10-05 11:00:00"));
    m_store->store.Reload();
    QCOMPARE(m_store->Snapshot()->Items().size(), std::size_t(3));
    const auto dialog = Open();
    QCOMPARE(Column(dialog.get(), 1), (Texts({"一", "二", "三"})));
    ShowActive(dialog.get());
    ClickRow(dialog.get(), 0);
    ClickRow(dialog.get(), 2, Qt::ControlModifier);

    QList<int> seen;
    connect(&m_store->store.Plans(), &PlanList::Changed, dialog.get(),
            [&] { seen.append(List(dialog.get())->model()->rowCount()); });
    m_messages->QueueAnswer(yes);
    if (byKey) {
        QTest::keyClick(List(dialog.get()), Qt::Key_Delete);
    } else {
        dialog->SetMenuRunner([](QMenu &menu, QPoint) { return CommandOf(menu, QStringLiteral("删除选中")); });
        RightClick(dialog.get(), RowPoint(dialog.get(), 2));
    }

    QCOMPARE(m_messages->Messages().size(), std::size_t(1));
    QCOMPARE(m_messages->Messages().front().kind, Messages::Kind::Question);
    QCOMPARE(m_messages->Messages().front().caption, QStringLiteral(" 提示"));
    QCOMPARE(m_messages->Texts().front(), QStringLiteral("确定要删除所有选中的?"));
    QCOMPARE(seen, rowsAtReloads);
    if (!yes) {
        QCOMPARE(Column(dialog.get(), 1), (Texts({"一", "二", "三"})));
        QCOMPARE(StoredTitles().size(), 3);
        return;
    }
    // The row left keeps its number.
    QCOMPARE(Column(dialog.get(), 0), Texts({"2"}));
    QCOMPARE(Column(dialog.get(), 1), Texts({"二"}));
    QCOMPARE(StoredTitles(), Texts({"二"}));
    QCOMPARE(m_store->Snapshot()->Items().size(), std::size_t(1));
}

void TestQueryDlg::deleteKeyNeedsTheListAndASelection()
{
    Add(QStringLiteral("一"), QString(), Day("2014-10-05 08:00:00"), Day("2014-10-05 11:00:00"));
    const auto dialog = Open();
    ShowActive(dialog.get());
    // Nothing selected.
    QTest::keyClick(List(dialog.get()), Qt::Key_Delete);
    // A row selected, the focus in the keyword edit: Delete edits the keyword.
    ClickRow(dialog.get(), 0);
    QWidget *keyword = Control<QWidget>(dialog.get(), 1000);
    keyword->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(keyword, Qt::Key_Delete);
    // The menu command, the focus elsewhere: as after a right-click that did not reach the list.
    dialog->OnCommand(CQuerydlg::ID_DELETE_SELECTED);
    QVERIFY(m_messages->Messages().empty());
    QCOMPARE(StoredTitles(), Texts({"一"}));
}

void TestQueryDlg::failingDelete_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("menu: the list is reloaded all the same") << false;
    QTest::newRow("Delete key") << true;
}

void TestQueryDlg::failingDelete()
{
    QFETCH(bool, byKey);

    Add(QStringLiteral("一"), QString(), Day("2014-10-05 10:00:00"), Day("2014-10-05 11:00:00"));
    Add(QStringLiteral("锁定"), QString(), Day("2014-10-05 09:00:00"), Day("2014-10-05 11:00:00"));
    Add(QStringLiteral("三"), QString(), Day("2014-10-05 08:00:00"), Day("2014-10-05 11:00:00"));
    m_db->Execute(QStringLiteral("create trigger Keep before delete on TPlan when old.Title = '锁定' "
                                 "begin select raise(abort, '这条提醒不能删除'); end"));
    m_store->store.Reload();
    const int reloadsBefore = m_store->reloads;
    const auto dialog = Open();
    ShowActive(dialog.get());
    QTest::mouseClick(Control<QCheckBox>(dialog.get(), 1010), Qt::LeftButton);
    List(dialog.get())->setFocus(Qt::OtherFocusReason);
    if (byKey)
        QTest::keyClick(List(dialog.get()), Qt::Key_Delete);
    else
        dialog->OnCommand(CQuerydlg::ID_DELETE_SELECTED);

    // The first row went, the loop stopped at the second with the engine's message.
    QCOMPARE(m_messages->Messages().size(), std::size_t(2));
    QCOMPARE(m_messages->Texts().at(1), QStringLiteral("这条提醒不能删除"));
    QCOMPARE(m_messages->Messages().at(1).kind, Messages::Kind::Plain);
    QCOMPARE(StoredTitles(), (Texts({"锁定", "三"})));
    QCOMPARE(Column(dialog.get(), 0), (Texts({"2", "3"})));
    QCOMPARE(Column(dialog.get(), 1), (Texts({"锁定", "三"})));
    // The reminder list, and with it the calendar and the popups, no longer has the first.
    QCOMPARE(m_store->reloads - reloadsBefore, 1);
    QCOMPARE(m_store->Snapshot()->Items().size(), std::size_t(2));
}

void TestQueryDlg::deleteTakesTheRuleAndStoppedOccurrences()
{
    qint32 weekly = 0, daily = 0;
    m_store->store.RefreshPlans([&](PlanWriter &writer) {
        weekly = writer.Insert(QStringLiteral("周会"), QStringLiteral("三楼"), Day("2014-10-06 09:00:00"),
                               Day("2014-10-06 10:00:00"), 1, 0, StoredRule{QStringLiteral("FREQ=WEEKLY"), 0});
        QCOMPARE(writer.StopOccurrence(weekly, {2014, 10, 13}), 1);
        daily = writer.Insert(QStringLiteral("日报"), QString(), Day("2014-10-05 17:00:00"),
                              Day("2014-10-05 17:30:00"), 1, 0, StoredRule{QStringLiteral("FREQ=DAILY"), 0});
        QCOMPARE(writer.StopOccurrence(daily, {2014, 10, 7}), 1);
    });
    const auto sideRows = [&](qint32 id) {
        return m_db->Query(QStringLiteral("select (select count(*) from TRepeat where PlanID = ?) || ' ' || "
                                          "(select count(*) from TStoppedOccurrence where PlanID = ?) as N"),
                           {id, id})
            .front()
            .Text(QStringLiteral("N"));
    };
    QCOMPARE(sideRows(weekly), QStringLiteral("1 1"));

    const auto dialog = Open();
    ShowActive(dialog.get());
    Search(*dialog, QString(), std::nullopt);
    QCOMPARE(Column(dialog.get(), 1), (Texts({"周会", "日报"})));
    ClickRow(dialog.get(), 0);
    m_messages->QueueAnswer(true);
    QTest::keyClick(List(dialog.get()), Qt::Key_Delete);

    QCOMPARE(Column(dialog.get(), 1), Texts({"日报"}));
    QCOMPARE(StoredTitles(), Texts({"日报"}));
    // The rule and the stopped occurrence went with the row; the other reminder keeps its own.
    QCOMPARE(sideRows(weekly), QStringLiteral("0 0"));
    QCOMPARE(sideRows(daily), QStringLiteral("1 1"));
}

void TestQueryDlg::modify_data()
{
    QTest::addColumn<bool>("byMenu");
    QTest::addColumn<bool>("wholeDay"); // 全天 clicked in the editor

    QTest::newRow("double-click") << false << false;
    QTest::newRow("menu 修改, made a whole-day reminder") << true << true;
}

void TestQueryDlg::modify()
{
    QFETCH(bool, byMenu);
    QFETCH(bool, wholeDay);

    Add(QStringLiteral("一"), QString(), Day("2014-10-05 10:00:00"), Day("2014-10-05 11:00:00"));
    const qint32 id = Add(QStringLiteral("周会"), QStringLiteral("三楼"),
                          Day("2014-10-05 09:00:00"), Day("2014-10-05 11:30:00"), 1, 0);
    Add(QStringLiteral("三"), QString(), Day("2014-10-05 08:00:00"), Day("2014-10-05 11:00:00"));
    const auto dialog = Open();
    ShowActive(dialog.get());
    ClickRow(dialog.get(), 1);

    QString caption, shownTitle, shownBegin;
    QTimer::singleShot(0, dialog.get(), [&] {
        QWidget *editor = QApplication::activeModalWidget();
        if (!editor || editor == dialog.get())
            return;
        caption = editor->windowTitle();
        auto *title = Control<QLineEdit>(editor, 1000);
        shownTitle = title->text();
        shownBegin = Control<QDateEdit>(editor, 1001)->date().toString(Qt::ISODate) + u' '
            + editor->findChild<QWidget *>(QStringLiteral("1002"))->property("time").toTime().toString();
        title->setText(QStringLiteral("周会改期"));
        if (wholeDay)
            QTest::mouseClick(Control<QCheckBox>(editor, 1007), Qt::LeftButton);
        QTest::mouseClick(Control<QPushButton>(editor, 1017), Qt::LeftButton);
        if (editor->isVisible())
            editor->close();
    });
    if (byMenu) {
        dialog->SetMenuRunner([](QMenu &menu, QPoint) { return CommandOf(menu, QStringLiteral("修改")); });
        RightClick(dialog.get(), RowPoint(dialog.get(), 1));
    } else {
        DoubleClick(dialog.get(), RowPoint(dialog.get(), 1));
    }

    QCOMPARE(caption, QStringLiteral("修改提醒"));
    QCOMPARE(shownTitle, QStringLiteral("周会"));
    QCOMPARE(shownBegin, QStringLiteral("2014-10-05 09:00:00"));
    QCOMPARE(m_messages->Texts(), QStringList{QStringLiteral("修改事件提醒成功")});
    const QStringList expected =
        wholeDay ? Texts({"2", "周会改期", "三楼", "2014-10-05 00:00:00", "2014-10-05 23:59:59", "是", "是", ""})
                 : Texts({"2", "周会改期", "三楼", "2014-10-05 09:00:00", "2014-10-05 11:30:00", "否", "是", ""});
    QCOMPARE(Row(dialog.get(), 1), expected);
    QCOMPARE(List(dialog.get())->model()->index(1, 0).data(Qt::UserRole).toInt(), id);
    QCOMPARE(Column(dialog.get(), 1), (Texts({"一", "周会改期", "三"})));
    const DbRow stored = m_db->Query(QStringLiteral("select * from TPlan where ID = ?"), {id}).front();
    QCOMPARE(stored.Text(QStringLiteral("Title")), QStringLiteral("周会改期"));
    QCOMPARE(stored.Text(QStringLiteral("BeginDate")), expected.at(3));
    QCOMPARE(stored.Text(QStringLiteral("EndDate")), expected.at(4));
    QCOMPARE(stored.Text(QStringLiteral("IsWholeDay")), QString::number(wholeDay ? 1 : 0));
    QCOMPARE(m_store->reloads, 1);
    QVERIFY(dialog->isVisible());
}

void TestQueryDlg::modifyNeedsExactlyOneReadableRow_data()
{
    QTest::addColumn<QString>("how"); // "double-click empty", "two rows", "unreadable"
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("double-click on the empty part, nothing selected")
        << "double-click empty" << QStringList{};
    QTest::newRow("two rows selected") << "two rows" << QStringList{};
    QTest::newRow("a begin another program wrote")
        << "unreadable"
        << QStringList{QStringLiteral("开始时间“2014-10-05 0800”不是有效的日期时间，无法修改这条提醒。")};
}

void TestQueryDlg::modifyNeedsExactlyOneReadableRow()
{
    QFETCH(QString, how);
    QFETCH(QStringList, messages);

    Add(QStringLiteral("二"), QString(), Day("2014-10-05 09:00:00"), Day("2014-10-05 11:00:00"));
    Add(QStringLiteral("一"), QString(), Day("2014-10-05 08:00:00"), Day("2014-10-05 11:00:00"));
    if (how == QStringLiteral("unreadable")) {
        m_db->Execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
        m_db->Execute(QStringLiteral("update TPlan set BeginDate = '2014-10-05 0800' where Title = '一'"));
        m_db->Execute(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
    }
    const auto dialog = Open();
    ShowActive(dialog.get());
    QCOMPARE(Column(dialog.get(), 1).size(), 2);

    bool editorOpened = false;
    QTimer::singleShot(0, dialog.get(), [&] {
        if (QWidget *editor = QApplication::activeModalWidget(); editor && editor != dialog.get()) {
            editorOpened = true;
            editor->close();
        }
    });
    if (how == QStringLiteral("double-click empty")) {
        DoubleClick(dialog.get(), EmptyPoint(dialog.get()));
    } else if (how == QStringLiteral("two rows")) {
        QTest::mouseClick(Control<QCheckBox>(dialog.get(), 1010), Qt::LeftButton);
        dialog->OnCommand(CQuerydlg::ID_MODIFY);
    } else {
        const int row = Column(dialog.get(), 1).indexOf(QStringLiteral("一"));
        DoubleClick(dialog.get(), RowPoint(dialog.get(), row));
    }
    QCoreApplication::processEvents();
    QVERIFY(!editorOpened);
    QCOMPARE(m_messages->Texts(), messages);
}

void TestQueryDlg::modifyRepeatingOpensItsOwnRow()
{
    AddRepeatingFixture();
    const qint32 id = m_store->Snapshot()->Items()[std::size_t(m_store->Snapshot()->Repeating().front())].ID;
    const auto dialog = Open({2014, 10, 6});
    ShowActive(dialog.get());
    QCOMPARE(ShownRows(dialog.get()), QStringList{QStringLiteral("周例会 2014-10-06 09:00:00 每周的周一")});
    ClickRow(dialog.get(), 0);

    QString shownBegin;
    QTimer::singleShot(0, dialog.get(), [&] {
        QWidget *editor = QApplication::activeModalWidget();
        if (!editor || editor == dialog.get())
            return;
        shownBegin = Control<QDateEdit>(editor, 1001)->date().toString(Qt::ISODate) + u' '
            + editor->findChild<QWidget *>(QStringLiteral("1002"))->property("time").toTime().toString();
        Control<QLineEdit>(editor, 1000)->setText(QStringLiteral("周例会改名"));
        QTest::mouseClick(Control<QPushButton>(editor, 1017), Qt::LeftButton);
        if (editor->isVisible())
            editor->close();
    });
    DoubleClick(dialog.get(), RowPoint(dialog.get(), 0));

    // The editor had the reminder itself, its first occurrence, not the Monday shown.
    QCOMPARE(shownBegin, QStringLiteral("2014-09-01 09:00:00"));
    QCOMPARE(m_messages->Texts(), QStringList{QStringLiteral("修改事件提醒成功")});
    const DbRow stored = m_db->Query(QStringLiteral("select * from TPlan where ID = ?"), {id}).front();
    QCOMPARE(stored.Text(QStringLiteral("Title")), QStringLiteral("周例会改名"));
    QCOMPARE(stored.Text(QStringLiteral("BeginDate")), QStringLiteral("2014-09-01 09:00:00"));
    QCOMPARE(stored.Text(QStringLiteral("EndDate")), QStringLiteral("2014-09-01 10:00:00"));
    // The row still shows the occurrence of the day the list was filled for, and the rule.
    QCOMPARE(ShownRows(dialog.get()), QStringList{QStringLiteral("周例会改名 2014-10-06 09:00:00 每周的周一")});
    QCOMPARE(Row(dialog.get(), 0).at(0), QStringLiteral("1"));
    QCOMPARE(dialog->SelectedRowTexts(),
             QList<QStringList>{Texts({"周例会改名", "三楼", "2014-09-01 09:00:00", "2014-09-01 10:00:00", "否", "是"})});
}

void TestQueryDlg::selectedRowsForTheExport()
{
    Add(QStringLiteral("三"), QStringLiteral("c"), Day("2014-10-05 10:00:00"),
        Day("2014-10-05 11:00:00"), 0, 0);
    Add(QStringLiteral("二"), QStringLiteral("b"), Day("2014-10-05 09:00:00"),
        Day("2014-10-05 11:00:00"));
    Add(QStringLiteral("一"), QStringLiteral("a"), Day("2014-10-05 00:00:00"),
        Day("2014-10-05 23:59:59"), 1, 1);
    const auto dialog = Open();
    ShowActive(dialog.get());
    QCOMPARE(dialog->SelectedRowTexts(), QList<QStringList>{});
    // Nothing selected: the export does nothing, also through its button.
    QTest::mouseClick(Control<QPushButton>(dialog.get(), 1021), Qt::LeftButton);
    QVERIFY(m_messages->Messages().empty());

    // Clicked bottom first; read in list order.
    ClickRow(dialog.get(), 2);
    ClickRow(dialog.get(), 0, Qt::ControlModifier);
    QCOMPARE(dialog->SelectedRowTexts(),
             (QList<QStringList>{
                 Texts({"三", "c", "2014-10-05 10:00:00", "2014-10-05 11:00:00", "否", "否"}),
                 Texts({"一", "a", "2014-10-05 00:00:00", "2014-10-05 23:59:59", "是", "是"})}));
}

QTEST_MAIN(TestQueryDlg)
#include "tst_cquerydlg.moc"
