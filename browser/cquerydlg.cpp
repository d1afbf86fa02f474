#include "browser/cquerydlg.h"

#include "browser/plansearch.h"
#include "browser/querylist.h"
#include "browser/querylistmodel.h"
#include "editor/caddreminderdlg.h"
#include "editor/templatepickers.h"
#include "exchange/icsexport.h"
#include "exchange/rowexport.h"
#include "platform/dialogtemplate.h"
#include "platform/messages.h"
#include "platform/x11window.h"
#include "store/reminderstore.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <iterator>

namespace {

// Template 143 was laid out for "MS Shell Dlg" 8; Chinese glyphs need 9 points to stay
// legible, and the dialog units follow the font, so the whole dialog scales with it.
constexpr int kFontPoints = 9;
constexpr int kWidthUnits = 534;
constexpr int kHeightUnits = 336;
constexpr int kRowHeight = 20; // pixels, whatever the font
constexpr int kKeywordLimit = 20;

const QString kDeleteQuestion = QStringLiteral("确定要删除所有选中的?");

struct StaticText
{
    const char16_t *text;
    DialogRect rect;
    Qt::Alignment alignment;
};

struct GroupBox
{
    const char16_t *title;
    DialogRect rect;
};

constexpr GroupBox kGroups[] = {
    {u"查询", {12, 255, 404, 72}},
    {u"导出", {425, 255, 90, 72}},
};

constexpr StaticText kStatics[] = {
    {u"开始时间：", {15, 269, 41, 10}, Qt::AlignLeft | Qt::AlignVCenter},
    {u"结束时间：", {138, 269, 41, 10}, Qt::AlignLeft | Qt::AlignVCenter},
    {u"内容或标题：", {14, 300, 49, 11}, Qt::AlignHCenter | Qt::AlignVCenter},
    {u"（为空查询所有,20字内）", {261, 300, 97, 15}, Qt::AlignHCenter | Qt::AlignVCenter},
};

QAction *AddCommand(QMenu &menu, int command, const QString &text)
{
    QAction *action = menu.addAction(text);
    action->setData(command);
    return action;
}

int CommandOf(const QAction *action)
{
    return action ? action->data().toInt() : 0;
}

} // namespace

CQuerydlg::CQuerydlg(ReminderStore &store, CalendarDate selected, QWidget *parent)
    : QDialog(parent), m_store(store)
{
    // Modal to the desk window only: ticks and reminder popups go on meanwhile.
    setWindowModality(Qt::WindowModal);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    PrepareDialogWindow(this); // no minimise or maximise from the window manager either
    CreateControls(DialogTemplate(*this, IDD_QUERY, kFontPoints, kWidthUnits, kHeightUnits,
                                  QStringLiteral("事件信息")));
    SetUpList();
    ConnectControls();

    const QDate day = QueryDayFor(selected.year, selected.month, selected.day);
    m_rangeBegin->setDate(day);
    m_rangeEnd->setDate(day);
    Fill(QString(), DayRange{day, day});
}

CQuerydlg::~CQuerydlg() = default;

void CQuerydlg::CreateControls(const DialogTemplate &layout)
{
    // The list first and the group boxes before what they frame: later siblings lie on top.
    m_list = layout.Place(new QTableView(this), IDC_LIST, {7, 2, 520, 248});

    for (const GroupBox &box : kGroups) {
        auto *group = layout.Place(new QGroupBox(QString::fromUtf16(box.title), this), 0, box.rect);
        group->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    for (const StaticText &text : kStatics)
        layout.AddStatic(QString::fromUtf16(text.text), text.rect, text.alignment);

    const auto makeDate = [&](int id, DialogRect rect) {
        auto *picker = layout.Place(new QDateEdit(this), id, rect);
        picker->setDateRange(FirstQueryDay(), LastQueryDay());
        SetUpLongDatePicker(picker);
        MakeOneTabStop(picker);
        return picker;
    };
    m_rangeBegin = makeDate(IDC_RANGE_BEGIN, {59, 266, 71, 15});
    m_rangeEnd = makeDate(IDC_RANGE_END, {183, 266, 71, 15});
    m_range = layout.Place(new QCheckBox(QStringLiteral("选定时间范围"), this), IDC_RANGE,
                           {265, 267, 65, 11});

    m_keyword = layout.Place(new QLineEdit(this), IDC_KEYWORD, {66, 296, 192, 17});
    m_keyword->setMaxLength(kKeywordLimit);
    m_search = layout.Place(new QPushButton(QStringLiteral("查询"), this), IDC_SEARCH,
                            {364, 294, 44, 18});

    m_selectAll = layout.Place(new QCheckBox(QStringLiteral("全选"), this), IDC_SELECT_ALL,
                               {435, 269, 46, 11});
    m_invert = layout.Place(new QCheckBox(QStringLiteral("反选"), this), IDC_INVERT,
                            {435, 288, 46, 11});
    m_export = layout.Place(new QPushButton(QStringLiteral("导出选中"), this), IDC_EXPORT,
                            {435, 305, 45, 18});

    // The dialog's default command is empty: Enter lands on a hidden default button that does
    // nothing, so Enter in the keyword edit does not search. Without it the first push button
    // would become the default.
    layout.AddHiddenOk({0, 0, 0, 0});

    QWidget *const order[] = {m_keyword, m_list,  m_search,    m_rangeBegin, m_rangeEnd,
                              m_range,   m_export, m_selectAll, m_invert};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    m_keyword->setFocus(Qt::OtherFocusReason);
}

void CQuerydlg::SetUpList()
{
    m_model = new QueryListModel(this);
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    m_list->setSortingEnabled(false);
    m_list->setWordWrap(false);
    m_list->setCornerButtonEnabled(false);
    // Tab leaves the list for the next control instead of walking its cells.
    m_list->setTabKeyNavigation(false);
    m_list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView *rows = m_list->verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(kRowHeight);

    QHeaderView *columns = m_list->horizontalHeader();
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setHighlightSections(false);
    columns->setSectionsClickable(false);
    columns->setStretchLastSection(false);
    const auto widths = QueryColumnWidths(m_list->width());
    for (int i = 0; i < kQueryColumnCount; ++i)
        m_list->setColumnWidth(i, widths[std::size_t(i)]);

    // The selection stays as visible while another control has the focus.
    QPalette palette = m_list->palette();
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    m_list->setPalette(palette);

    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
}

void CQuerydlg::ConnectControls()
{
    connect(m_search, &QPushButton::clicked, this, &CQuerydlg::OnSearch);
    connect(m_selectAll, &QCheckBox::clicked, this, &CQuerydlg::OnSelectAll);
    connect(m_invert, &QCheckBox::clicked, this, &CQuerydlg::OnInvert);
    connect(m_export, &QPushButton::clicked, this, &CQuerydlg::ExportSelectedRows);
    connect(m_list, &QWidget::customContextMenuRequested, this, &CQuerydlg::ShowListMenu);
}

void CQuerydlg::OnSearch()
{
    const QString keyword = m_keyword->text();
    std::optional<DayRange> range;
    if (m_range->isChecked()) {
        range = DayRange{m_rangeBegin->date(), m_rangeEnd->date()};
        if (IsRangeRefused(*range)) {
            Messages::ShowMessage(kRangeRefused, this);
            return;
        }
    }
    m_model->Clear();
    Fill(keyword, range);
}

void CQuerydlg::Fill(const QString &keyword, const std::optional<DayRange> &range)
{
    m_listedRange = range;
    Messages::RunCommand(
        [&] {
            const std::vector<FoundPlan> listed = SearchPlans(m_store, keyword, range);
            if (listed.empty())
                return;
            std::vector<QueryListModel::Row> rows;
            rows.reserve(listed.size());
            int position = m_model->rowCount();
            for (const FoundPlan &plan : listed)
                rows.push_back(QueryRowOf(++position, plan));
            // One insertion: the list lays out and paints once, not once a row.
            m_model->Append(std::move(rows));
        },
        this);
    ShowRepeatColumn();
}

void CQuerydlg::ShowRepeatColumn()
{
    m_list->setColumnHidden(kRepeatColumn, !m_model->HasRepeating());
}

QList<int> CQuerydlg::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_list->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<QStringList> CQuerydlg::SelectedRowTexts() const
{
    QList<QStringList> texts;
    for (const int row : SelectedRows()) {
        const QueryRowTextArray columns = m_model->At(row).OwnTexts();
        texts.append(QStringList(columns.begin() + 1, columns.begin() + 1 + kQueryRowColumns));
    }
    return texts;
}

bool CQuerydlg::ListHasFocus() const
{
    return focusWidget() == m_list;
}

void CQuerydlg::OnSelectAll()
{
    m_invert->setChecked(false);
    if (m_selectAll->isChecked())
        m_list->selectAll();
    else
        m_list->clearSelection();
}

void CQuerydlg::OnInvert()
{
    m_selectAll->setChecked(false);
    const int count = m_model->rowCount();
    if (count == 0)
        return;
    const QItemSelection all(m_model->index(0, 0), m_model->index(count - 1, kQueryColumnCount - 1));
    m_list->selectionModel()->select(all, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
}

void CQuerydlg::ShowListMenu(QPoint viewportPos)
{
    // Nothing on the empty part of the list.
    if (!m_list->indexAt(viewportPos).isValid())
        return;
    QMenu menu(this);
    AddCommand(menu, ID_DELETE_SELECTED, QStringLiteral("删除选中"));
    AddCommand(menu, ID_MODIFY, QStringLiteral("修改"))->setEnabled(SelectedRows().size() <= 1);
    menu.addSeparator();
    AddCommand(menu, ID_EXPORT_SELECTED, QStringLiteral("导出选中"));
    const QPoint screenPos = m_list->viewport()->mapToGlobal(viewportPos);
    const int command =
        m_menuRunner ? m_menuRunner(menu, screenPos) : CommandOf(menu.exec(screenPos));
    if (command != 0)
        OnCommand(command);
}

void CQuerydlg::OnCommand(int command)
{
    switch (command) {
    case ID_DELETE_SELECTED:
        if (!SelectedRows().isEmpty() && ListHasFocus())
            DeleteSelected();
        break;
    case ID_MODIFY:
        ModifySelected();
        break;
    case ID_EXPORT_SELECTED:
        ExportSelectedRows();
        break;
    default:
        break;
    }
}

void CQuerydlg::DeleteSelected()
{
    if (!Messages::Ask(kDeleteQuestion, this))
        return;
    // Row by row from the top; each removal moves the rows below it up by one. One reload for
    // the whole delete, by the menu and by the key alike (a reload after every row froze the
    // program for seconds over a large selection), and also after a row that failed: the rows
    // deleted before it leave the calendar and the popups at once.
    const QList<int> selected = SelectedRows();
    Messages::RunCommand(
        [&] {
            m_store.RefreshPlans([&](PlanWriter &writer) {
                for (qsizetype done = 0; done < selected.size(); ++done) {
                    const int row = selected[done] - int(done);
                    writer.Delete(m_model->At(row).id);
                    m_model->Remove(row);
                }
            });
        },
        this);
    ShowRepeatColumn();
}

void CQuerydlg::ModifySelected()
{
    const QList<int> rows = SelectedRows();
    if (rows.size() != 1)
        return;
    const QueryListModel::Row &row = m_model->At(rows.front());
    // A repeating reminder opens on its own row, whichever occurrence the list shows.
    const RowPlan opened = PlanOfRow(row.id, row.OwnTexts());
    if (!opened.plan) {
        Messages::ShowMessage(opened.problem, this);
        return;
    }
    // The editor rewrites the selected row and reloads the list itself when it saves.
    CAddReminderdlg editor(m_store, *opened.plan, this, this);
    if (editor.exec() == QDialog::Accepted)
        ShowSaved(rows.front());
}

void CQuerydlg::ShowSaved(int row)
{
    const QueryListModel::Row &saved = m_model->At(row);
    const QueryRowTextArray &texts = saved.texts;
    FoundPlan plan = FoundRow(saved.id, texts[1], texts[2], saved.begin, saved.end,
                              texts[6] == kYesWord ? QStringLiteral("1") : QStringLiteral("0"),
                              texts[5] == kYesWord ? QStringLiteral("1") : QStringLiteral("0"));
    const QuerySeries series(m_store.Plans().Snapshot());
    // A series that no longer meets the range shows its first occurrence, as a one-off shows
    // its new dates.
    std::optional<FoundPlan> shown = ShownUnder(plan, series.Find(saved.id), m_listedRange);
    if (!shown)
        shown = ShownUnder(plan, series.Find(saved.id), std::nullopt);
    m_model->SetPlan(row, *shown);
    ShowRepeatColumn();
}

void CQuerydlg::RewriteSelectedRow(const QStringList &columns)
{
    const QList<int> rows = SelectedRows();
    if (!rows.isEmpty())
        m_model->SetColumns(rows.front(), columns);
}

void CQuerydlg::ExportSelectedRows()
{
    const QList<QStringList> selected = SelectedRowTexts();
    if (selected.isEmpty())
        return;
    const QString path = m_fileChooser ? m_fileChooser(this) : ChooseExportFile(this);
    if (path.isEmpty())
        return;
    if (IsIcsPath(path)) {
        // The reminders themselves, with their rules: the store's, by ID.
        std::vector<qint32> ids;
        for (const int row : SelectedRows())
            ids.push_back(m_model->At(row).id);
        ExportIcs(m_store, ids, path, this);
        return;
    }
    std::vector<ExchangeRow> rows;
    rows.reserve(std::size_t(selected.size()));
    for (const QStringList &texts : selected)
        rows.push_back(ExchangeRow::FromCells(texts));
    const QList<int> positions = SelectedRows();
    const auto repeating = std::count_if(positions.begin(), positions.end(),
                                         [this](int row) { return m_model->At(row).repeats; });
    ExportRows(rows, path, this, qsizetype(repeating));
}

bool CQuerydlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        if (!SelectedRows().isEmpty() && ListHasFocus())
            DeleteSelected();
        return false; // the list gets the key as usual
    }
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        ModifySelected();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
