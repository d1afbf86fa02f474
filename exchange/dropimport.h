#pragma once

#include "exchange/planimport.h"

#include <QStringList>

#include <memory>

class LongWork;
class ReminderStore;
class QWidget;

// The import of files dropped on the calendar, in the order of the drop: a file that begins as
// an iCalendar file (IsIcsFile, whatever its name) is read as one; of the others a path that
// contains ".xls" (case-sensitive) is read as a workbook, any other as a text file (PlanImport). Every
// drop ends in one summary, "总共导入新提醒%d条(不包括重复或已存在的提醒%d条)", also when
// nothing was imported; before it, one exclamation lists the rows left out (file and row
// number each). The drop is one command of the store (ReminderStore::RefreshPlans): when
// anything was inserted the reminder list is reloaded once, for the whole drop. A file that cannot be read (a folder, a FIFO, a device, ...) is named with why, and the
// next file of the drop follows.
//
// A statement the store refuses shows the engine's message and ends the drop: the files after
// it are not read, but what was inserted before stays, is reloaded and counted in the summary.
// A file of more than LongWork::kLongWorkRows rows shows a progress dialog; cancelling it ends
// the drop the same way.
//
// Messages go to owner: the file problems as exclamations, the summary as a plain message.
class DropImport : private ImportSink
{
public:
    DropImport(ReminderStore &store, QWidget *owner);
    ~DropImport() override;

    void Run(const QStringList &paths);
    // An import is under way (a drop during it is refused).
    bool IsRunning() const { return m_running; }
    // Ends a running import after its current row, without a summary (the program is ending).
    // What was stored stays.
    void Stop() { m_stopAsked = true; }

    qint32 ImportCount() const { return m_import.ImportCount(); }
    qint32 DuplicateCount() const { return m_import.DuplicateCount(); }

private:
    void FileProblem(const QString &message) override;
    void RowRefused(const QString &message) override;
    void FileStarted(const QString &path, qsizetype rows) override;
    bool RowDone(qsizetype done) override;
    void FileEnded() override;

    ReminderStore &m_store;
    QWidget *m_owner;
    PlanImport m_import;
    std::unique_ptr<LongWork> m_work;
    QStringList m_refused;
    bool m_running = false;
    bool m_stopAsked = false;
};
