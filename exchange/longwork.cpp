#include "exchange/longwork.h"

#include "platform/messages.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>
#include <limits>

namespace {

// The dialog counts in int.
int Bounded(qsizetype rows)
{
    return int(std::min<qsizetype>(rows, std::numeric_limits<int>::max()));
}

} // namespace

LongWork::LongWork(QWidget *owner, const QString &label, qsizetype rows)
{
    if (rows <= kLongWorkRows)
        return;
    m_dialog = std::make_unique<QProgressDialog>(label, QStringLiteral("取消"), 0, Bounded(rows),
                                                 owner);
    m_dialog->setWindowTitle(Messages::AppCaption());
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumDuration(kShowAfterMs);
    // Starts the dialog's clock; it shows itself once kShowAfterMs have passed.
    m_dialog->setValue(0);
}

LongWork::~LongWork() = default;

bool LongWork::Step(qsizetype done)
{
    if (!m_dialog || done % kSliceRows != 0)
        return !WasCancelled();
    m_dialog->setValue(Bounded(done));
    QCoreApplication::processEvents(m_dialog->isVisible() ? QEventLoop::AllEvents
                                                          : QEventLoop::ExcludeUserInputEvents);
    return !WasCancelled();
}

bool LongWork::WasCancelled() const
{
    return m_dialog && m_dialog->wasCanceled();
}
