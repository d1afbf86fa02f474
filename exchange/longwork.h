#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class QProgressDialog;
class QWidget;

// Work on many rows done on the user interface thread, such as an import or an export, which
// must not freeze the program. Beyond kLongWorkRows rows it lets the program's events through
// after every slice of kSliceRows rows, so that the tick goes on and the reminder popups stay
// answerable, and it shows a progress dialog with a cancel button, modal to the owner window.
//
// The dialog shows once the work has lasted kShowAfterMs. Until then only events other than
// the user's input are let through (timers, painting, the window system's own): nothing the
// user clicks can start other work in the middle of this one, and the clicks wait a moment.
// Once it shows, the dialog keeps the user from the owner window, and the rest of the program
// answers as usual. Up to kLongWorkRows rows nothing of this happens and Step costs nothing.
class LongWork
{
public:
    static constexpr qsizetype kLongWorkRows = 2000;
    static constexpr qsizetype kSliceRows = 200;
    static constexpr int kShowAfterMs = 400;

    // label: what the dialog says is being done.
    LongWork(QWidget *owner, const QString &label, qsizetype rows);
    ~LongWork();
    LongWork(const LongWork &) = delete;
    LongWork &operator=(const LongWork &) = delete;

    // After the row done (counted from 1). False once the user has cancelled.
    bool Step(qsizetype done);
    bool WasCancelled() const;
    // The dialog, for long work (before it shows too), or null.
    QProgressDialog *Dialog() const { return m_dialog.get(); }

private:
    std::unique_ptr<QProgressDialog> m_dialog;
};
