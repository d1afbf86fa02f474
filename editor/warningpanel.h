#pragma once

#include "editor/warningentry.h"

#include <QList>
#include <QObject>

class DialogTemplate;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QWidget;

// The editor's 提前提醒 row, placed on the add and modify dialog below the repeat's rows: the
// choice of how long before the begin the reminder alerts (kWarningChoices, then 自定义), and
// for 自定义 the minutes typed, with 分钟 and the range after them (shown only for 自定义;
// Tab skips them otherwise). Each control is named by its id as the template's controls are.
class WarningPanel : public QObject
{
    Q_OBJECT

public:
    static constexpr int IDC_WARNING = 1040;
    static constexpr int IDC_WARNING_MINUTES = 1041;

    // The row the panel takes, from top (dialog units) down, with the margin below it.
    static constexpr int kHeightUnits = 22;

    WarningPanel(QDialog &dialog, const DialogTemplate &layout, int top);

    // The controls in Tab order.
    QList<QWidget *> TabOrder() const;

    // Shows a warning of minutes (0: 不提前), as the dialog opens: not an edit of the user's. A
    // number that no fixed choice has is shown as 自定义 with it.
    void Show(int minutes);
    // The save's check: the minutes chosen or typed, or why the typed ones are refused.
    WarningCheck Check() const;
    // Whether the user changed a control since Show.
    bool IsEdited() const { return m_edited; }
    // Moves the keyboard focus to the typed minutes, all selected (after a refusal).
    void FocusMinutes();

signals:
    void Edited();

private:
    bool IsCustom() const;
    void Arrange();
    void UserEdit();

    bool m_filling = false;
    bool m_edited = false;
    QComboBox *m_choice = nullptr;
    QLineEdit *m_minutes = nullptr;
    QLabel *m_unit = nullptr;
};
