#pragma once

#include "browser/querysearch.h"
#include "editor/queryrowsink.h"
#include "store/calendardate.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class DialogTemplate;
class ReminderStore;
class QueryListModel;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

// The query dialog on dialog template 143 (built with DialogTemplate; each control carries its
// template id as its objectName): a list of stored reminders, the search that fills it and
// what the user does with its rows.
//
// It opens on the reminders that overlap the selected day, latest begin first. A search lists
// all reminders, those that overlap a range of days, those whose title or content holds a
// keyword (matched literally, as a substring), or those that do both. A repeating reminder is
// one row, found by a range when one of its occurrences overlaps it and then showing the first
// that does, with its rule in words in column 7 (querysearch.h, querylist.h); its series are
// those of the loaded list. Column 7 is shown only while the list holds a repeating reminder,
// so a list of one-offs looks as it always did. Rows are selected as in
// any list that allows several: 全选 and 反选 select all, none or the others. The selected rows
// can be deleted (after a question; a repeating reminder with all its occurrences), one of them
// changed in the editor (on the reminder itself, a repeating one on its first occurrence), and
// the selection exported (a repeating reminder as its first occurrence; to an iCalendar file
// with its rule). Every change is written to the list's store at once and the reminder list is
// reloaded, so the calendar follows.
//
// A statement the store refuses shows the engine's message: a search then leaves the list
// empty, a delete stops at the row it failed on, the rows deleted before it gone from both.
//
// Enter does nothing (on a focused push button it presses it); Escape and the close box close
// the dialog. Modal to its parent window only: the reminder popups stay answerable. Run it
// with exec().
class CQuerydlg : public QDialog, public QueryRowSink
{
    Q_OBJECT

public:
    static constexpr int IDD_QUERY = 143;
    static constexpr int IDC_KEYWORD = 1000;
    static constexpr int IDC_RANGE_BEGIN = 1007;
    static constexpr int IDC_LIST = 1008;
    static constexpr int IDC_SEARCH = 1009;
    static constexpr int IDC_SELECT_ALL = 1010;
    static constexpr int IDC_RANGE_END = 1011;
    static constexpr int IDC_INVERT = 1012;
    static constexpr int IDC_RANGE = 1013;
    static constexpr int IDC_EXPORT = 1021;
    // The list's context menu (menu 150) and its commands.
    static constexpr int IDR_LIST_MENU = 150;
    static constexpr int ID_DELETE_SELECTED = 32781; // 删除选中
    static constexpr int ID_MODIFY = 32783;          // 修改
    static constexpr int ID_EXPORT_SELECTED = 32787; // 导出选中

    // Opens on selected (a day the month does not have, or one outside the years 1900..3000
    // the store holds, opens on the nearest day there is; see QueryDayFor). store must outlive
    // the dialog.
    CQuerydlg(ReminderStore &store, CalendarDate selected, QWidget *parent = nullptr);
    ~CQuerydlg() override;

    // Sets columns 1 to 6 of the first selected row (the editor, after a change it saved).
    void RewriteSelectedRow(const QStringList &columns) override;

    // The selected rows in list order, each as the texts of its columns 1 to 6: title,
    // content, begin, end, the whole-day word and the reminding word; a repeating reminder's
    // begin and end are its own (its first occurrence), not those of the occurrence shown.
    QList<QStringList> SelectedRowTexts() const;
    // Button 导出选中 and command 32787: the selected rows, in list order, written to the file
    // the user chooses in the save dialog, with the export's messages (exchange/rowexport.h):
    // the six texts of each (ExportRows), or to a path ending in ".ics" the reminders themselves
    // from the store, rules and all (ExportIcs). Does nothing when no row is selected or the
    // user cancels the dialog.
    void ExportSelectedRows();

    // Runs a command of the list's context menu.
    void OnCommand(int command);

    // Replaces the display of the context menu (tests): receives the built menu and the screen
    // point, returns the chosen command (0 for none).
    void SetMenuRunner(std::function<int(QMenu &, QPoint)> runner) { m_menuRunner = std::move(runner); }
    // Replaces the export's save dialog (tests): returns the chosen path, empty for none.
    void SetFileChooser(std::function<QString(QWidget *)> chooser) { m_fileChooser = std::move(chooser); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateControls(const DialogTemplate &layout);
    void SetUpList();
    void ConnectControls();
    void OnSearch();
    // Appends the rows the search for keyword and range finds (SearchStatement, ListFound); a
    // refused statement shows the engine's message.
    void Fill(const QString &keyword, const std::optional<DayRange> &range);
    void OnSelectAll();
    void OnInvert();
    void ShowListMenu(QPoint viewportPos);
    // Asks, then deletes the selected rows from the top, as one command of the store: the
    // reminder list is reloaded once at the end, also when a row failed after others went.
    void DeleteSelected();
    void ModifySelected();
    // Shows row as the loaded list now has its reminder, after the editor saved it: its rule's
    // words, and its first occurrence in the range the list was filled for.
    void ShowSaved(int row);
    // Shows column 7 exactly when a row repeats.
    void ShowRepeatColumn();
    // The selected rows' positions, in list order.
    QList<int> SelectedRows() const;
    bool ListHasFocus() const;

    ReminderStore &m_store;
    QueryListModel *m_model = nullptr;
    std::function<int(QMenu &, QPoint)> m_menuRunner;
    std::function<QString(QWidget *)> m_fileChooser;
    // The range of the search that filled the list; nothing when it had none.
    std::optional<DayRange> m_listedRange;

    QTableView *m_list = nullptr;
    QLineEdit *m_keyword = nullptr;
    QDateEdit *m_rangeBegin = nullptr;
    QDateEdit *m_rangeEnd = nullptr;
    QCheckBox *m_range = nullptr;
    QPushButton *m_search = nullptr;
    QCheckBox *m_selectAll = nullptr;
    QCheckBox *m_invert = nullptr;
    QPushButton *m_export = nullptr;
};
