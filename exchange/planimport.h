#pragma once

#include "exchange/exchangerow.h"
#include "exchange/workbookimport.h"
#include "store/calendardate.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>

class PlanWriter;
struct IcsEvent;

// The one line that ends every import: "总共导入新提醒%d条(不包括重复或已存在的提醒%d条)".
QString ImportSummary(qint32 imported, qint32 duplicates);

// What an import tells the user, and how it learns whether to go on. PlanImport calls it on the
// user interface thread, in the order the rows are read.
class ImportSink
{
public:
    virtual ~ImportSink() = default;
    // A problem of a file, to be shown at once: "文件格式不对", "第%d行数据 有错误", "文件错误",
    // or why a file cannot be read. Never called while a file's transaction is open.
    virtual void FileProblem(const QString &message) = 0;
    // A row left out, the import going on: the message names the file and the row
    // (RefusedRowMessage).
    virtual void RowRefused(const QString &message) = 0;
    // The rows of a file are about to be stored, rows of them; RowDone follows each (done
    // counts from 1), and false from it stops the import after that row; FileEnded closes the
    // file, also when the store refused a statement.
    virtual void FileStarted(const QString &path, qsizetype rows) = 0;
    virtual bool RowDone(qsizetype done) = 0;
    virtual void FileEnded() = 0;
};

// Stores the rows of dropped files in TPlan through the writer of the drop's command
// (ReminderStore::RefreshPlans): every row that is not stored yet (all six columns equal,
// PlanWriter::IsStored) is inserted, the others are counted as duplicates. The dates of a row
// are put into the stored form first (NormaliseRowDates), for the test and the insert alike; a
// row whose dates cannot be is left out and reported, and the next row follows. Two equal rows
// of one file: the first is inserted, the second is a duplicate.
//
// Each file is one transaction, committed once its rows are stored, also when the sink stops
// the import or the store refuses a statement: what was inserted before stays. A process that
// dies meanwhile leaves the store as it was before that file, never half a row.
class PlanImport
{
public:
    explicit PlanImport(ImportSink &sink);

    // Starts a new drop: both counters 0, not stopped.
    void Reset();

    // A workbook through CXlsSheet on its sheet "Sheet1" (workbookimport.h): nothing for a
    // missing or empty sheet, "文件格式不对" for a header row that is not the six labels (no row
    // of the file is stored), "第%d行数据 有错误" for a data row of fewer than six cells, why
    // for a file that cannot be read or is no workbook. 1 when it inserted a row, otherwise 0.
    int ImportWorkbook(PlanWriter &writer, const QString &path);
    // A text file in the export's layout (textimport.h), which needs only to be readable; for
    // one that cannot be read (missing, a folder, a FIFO or device, no permission, too large)
    // why, naming it. A line whose title or content holds a double quote that leaves its fields
    // in doubt is refused and reported as a row left out. The records before an unfinished one
    // are stored, then "文件错误". 1 when it inserted a row, otherwise 0.
    //
    // Both throw DatabaseError when the store refuses a statement (another program holds it,
    // the disk is full, ...), after committing what the file's transaction holds. When the
    // store has rolled that back itself, its rows are no longer counted.
    int ImportTextFile(PlanWriter &writer, const QString &path);
    // An iCalendar file (icsimport.h), of kLargestIcsFile bytes at most, read through
    // ReadRegularFile: why, naming it, for one that cannot be read. Each reminder of its
    // components is stored unless held already: one with a UID when a reminder holds that UID
    // and RECURRENCE-ID (PlanWriter::FindUid; written with SetUid in the same transaction as the
    // insert, so a second drop, or the same UID twice in one file, finds it), one without by
    // the six columns as the other formats. Its rule, warning and stopped occurrences go with
    // its insert. An override of one occurrence (RECURRENCE-ID) is stored after the file's
    // other components and, when it is new, stops the occurrence it replaces in the series
    // that holds its UID. A component refused or partly kept, the cut-off component and the
    // count of those skipped are told as rows left out. Progress counts components. Result and
    // DatabaseError as the others.
    int ImportIcsFile(PlanWriter &writer, const QString &path);

    // A dropped file by its format: ImportIcsFile for one that begins as an iCalendar file
    // (IsIcsFile), else by its name (ImportFormatOf) ImportWorkbook or ImportTextFile.
    int ImportFile(PlanWriter &writer, const QString &path);

    // The reminders inserted and the rows found stored already, since Reset.
    qint32 ImportCount() const { return m_nImportCount; }
    qint32 DuplicateCount() const { return m_nDuplicateCount; }
    // The sink stopped the import; later files should not be read.
    bool Stopped() const { return m_stopped; }

private:
    // The records, the problems and the rows refused of one file, merged by their row numbers;
    // the problems are told after the file's transaction, the refused rows where they stand
    // (RefusedRowMessage, the problem's message as the reason).
    int StoreRecords(PlanWriter &writer, const QString &path,
                     const std::vector<ExchangeRecord> &records,
                     const std::vector<RowProblem> &problems, const std::vector<RowProblem> &refused);
    // The transaction of one file; the problems met go to told.
    int StoreFile(PlanWriter &writer, const QString &path, const std::vector<ExchangeRecord> &records,
                  const std::vector<RowProblem> &problems, const std::vector<RowProblem> &refused,
                  QStringList &told);
    // True when it inserted the row.
    bool StoreRow(PlanWriter &writer, const QString &path, const ExchangeRecord &record);
    bool StoreIcsReminder(PlanWriter &writer, const IcsEvent &reminder,
                          const std::optional<CalendarDate> &overridden);
    // Runs store inside one transaction of the file, committed also when store throws
    // DatabaseError (which goes on); inserted counts what store inserted, and is taken off the
    // import count when the commit fails.
    template <typename Store>
    void InFileTransaction(PlanWriter &writer, qint32 &inserted, Store store);

    // Whether a reminder holds this UID and RECURRENCE-ID (FindUid), asked of the store only
    // when m_knownUids cannot tell that none does.
    std::optional<qint32> FindIcsUid(PlanWriter &writer, const QString &uid, const QString &recurrenceId);

    ImportSink &m_sink;
    // While an iCalendar file is stored: the UIDs the store held at its start, when they were
    // few beside the file's components, and those the file added since. Nothing: every UID is
    // looked up.
    std::optional<QSet<QString>> m_knownUids;
    qint32 m_nImportCount = 0;
    qint32 m_nDuplicateCount = 0;
    bool m_stopped = false;
};
