#pragma once

#include "alerts/cshowinfodlg.h"
#include "alerts/popupsignals.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The one window that stands in for the popups when more are due at once than fit the column
// (LayOutAlerts): a list of the shown popups, each row with its reminder's title and time
// (PopupTimeText; the text in the row's tooltip) and the popup's own two answers, 稍后提醒 (by
// the minutes chosen below the list) and 不再提醒 (for an occurrence of a repeating reminder,
// that occurrence alone, as its tooltip says); under the list the minutes, 1 to 30 as the popups
// offer them with 5 chosen, and the answers for every row at once, 全部稍后提醒 and 全部不再提醒.
//
// It is a window like the popups: their colours and caption "提醒消息", always on top, shown
// without taking the keyboard, with nothing that closes it or puts it away (the close request is
// ignored, Enter and Escape do nothing). It shows nothing of its own: the board fills its rows
// and carries out the answers, which it asks for by the handlers it is given; a row's answer
// may close the row's popup and fill the rows afresh from inside the handler. Its widgets carry
// object names: the rows their popup's key, a row's buttons "snooze" and "stop", the minutes
// "minutes", the count above the list "count", the buttons "snoozeAll" and "stopAll".
class CDueSummarydlg : public QDialog
{
public:
    static inline const QString kCaption = QStringLiteral("提醒消息");
    static inline const QString kSnooze = QStringLiteral("稍后提醒");
    static inline const QString kStop = QStringLiteral("不再提醒");
    static inline const QString kSnoozeAll = QStringLiteral("全部稍后提醒");
    static inline const QString kStopAll = QStringLiteral("全部不再提醒");
    // The popups' own snooze choices.
    static constexpr auto kSnoozeMinutes = CShowInfodlg::kSnoozeMinutes;
    static constexpr int kPreselectedEntry = CShowInfodlg::kPreselectedEntry;
    static constexpr int kWidth = 380; // pixels, the window without the window manager's frame
    // The list shows this many rows before it scrolls.
    static constexpr int kVisibleRows = 10;

    struct Row
    {
        PopupSummary popup;
        bool occurrence = false; // an occurrence of a repeating reminder: stops it alone
    };

    struct Handlers
    {
        std::function<void(const QString &key, PopupAnswer answer, int minutes)> answer;
        std::function<void(int minutes)> snoozeAll;
        std::function<void()> stopAll;
        // The window manager framed the window anew, or minimised it against its wish: it is
        // to be placed again. Called from the event loop.
        std::function<void()> placeAgain;
    };

    explicit CDueSummarydlg(Handlers handlers, QWidget *parent = nullptr);
    ~CDueSummarydlg() override;

    // The rows, in the popups' order; the old ones go once control returns to the event loop,
    // so that a row may be replaced from its own button's click.
    void SetRows(const std::vector<Row> &rows);
    const std::vector<Row> &Rows() const { return m_rows; }
    // The minutes of the chosen entry.
    int SnoozeMinutesChosen() const;
    // The height that shows rows rows without scrolling, at kWidth, up to kVisibleRows rows;
    // the board gives it less where the work area is lower, and the list scrolls.
    int PreferredHeight(int rows) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *MakeRow(const Row &row);
    void PlaceAgain();

    Handlers m_handlers;
    std::vector<Row> m_rows;
    QLabel *m_count = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QComboBox *m_minutes = nullptr;
    QPushButton *m_snoozeAll = nullptr;
    QPushButton *m_stopAll = nullptr;
    int m_rowHeight = 0; // of one row, as its parts ask
};
