#include "exchange/planimport.h"

#include "exchange/datetext.h"
#include "exchange/exchangefile.h"
#include "exchange/icsimport.h"
#include "exchange/textimport.h"
#include "platform/database.h"
#include "platform/regularfile.h"
#include "store/planwriter.h"

#include <QScopeGuard>

#include <algorithm>

namespace {

// Ends the sink's file on every way out.
class FileScope
{
public:
    FileScope(ImportSink &sink, const QString &path, qsizetype rows) : m_sink(sink)
    {
        m_sink.FileStarted(path, rows);
    }
    ~FileScope() { m_sink.FileEnded(); }
    FileScope(const FileScope &) = delete;
    FileScope &operator=(const FileScope &) = delete;

private:
    ImportSink &m_sink;
};

} // namespace

QString ImportSummary(qint32 imported, qint32 duplicates)
{
    return QStringLiteral("总共导入新提醒%1条(不包括重复或已存在的提醒%2条)").arg(imported).arg(duplicates);
}

PlanImport::PlanImport(ImportSink &sink) : m_sink(sink) {}

int PlanImport::ImportFile(PlanWriter &writer, const QString &path)
{
    // An iCalendar file is known by how it begins, whatever its name.
    if (IsIcsFile(path))
        return ImportIcsFile(writer, path);
    switch (ImportFormatOf(path)) {
    case ExchangeFormat::Text:
        break;
    case ExchangeFormat::Workbook:
        return ImportWorkbook(writer, path);
    }
    return ImportTextFile(writer, path);
}

template <typename Store>
void PlanImport::InFileTransaction(PlanWriter &writer, qint32 &inserted, Store store)
{
    PlanWriter::Batch batch(writer);
    // Commits what the transaction holds. When the store has rolled it back itself (after
    // some failures it does), the file's rows are gone and must not be counted.
    const auto commit = [&] {
        try {
            batch.Commit();
        } catch (const DatabaseError &) {
            m_nImportCount -= inserted;
            inserted = 0;
            throw;
        }
    };
    try {
        store();
    } catch (const DatabaseError &) {
        try {
            commit();
        } catch (const DatabaseError &) {
            // The statement's own failure is what the user is told.
        }
        throw;
    }
    commit();
}

void PlanImport::Reset()
{
    m_nImportCount = 0;
    m_nDuplicateCount = 0;
    m_stopped = false;
}

int PlanImport::ImportWorkbook(PlanWriter &writer, const QString &path)
{
    const WorkbookImport read = ReadWorkbookImport(path);
    switch (read.outcome) {
    case WorkbookImport::Outcome::Empty:
        return 0;
    case WorkbookImport::Outcome::WrongFormat:
    case WorkbookImport::Outcome::Unreadable:
        m_sink.FileProblem(read.message);
        return 0;
    case WorkbookImport::Outcome::Read:
        break;
    }
    return StoreRecords(writer, path, read.records, read.problems, {});
}

int PlanImport::ImportTextFile(PlanWriter &writer, const QString &path)
{
    const TextImport read = ReadTextImportFile(path);
    if (!read.fileProblem.isEmpty()) {
        m_sink.FileProblem(read.fileProblem);
        return 0;
    }
    const int result = StoreRecords(writer, path, read.records, {}, read.refused);
    if (!read.error.isEmpty() && !m_stopped)
        m_sink.FileProblem(read.error);
    return result;
}

int PlanImport::ImportIcsFile(PlanWriter &writer, const QString &path)
{
    FileRead file = ReadRegularFile(path, kLargestIcsFile);
    if (!file.Ok()) {
        m_sink.FileProblem(UnreadableTextFileMessage(path, file, kLargestIcsFile));
        return 0;
    }
    const IcsReader reader(std::move(file.bytes));
    file = {};
    const FileScope scope(m_sink, path, reader.Count());
    qint32 inserted = 0;
    qint32 skipped = 0;
    const auto tell = [&](const IcsComponentReading &reading) {
        for (const RowProblem &problem : reading.problems)
            m_sink.RowRefused(IcsProblemMessage(path, problem.row, problem.message));
    };
    // The set is read in the file's transaction, which no other program writes into.
    constexpr qsizetype kUidsReadPerComponent = 4;
    const auto forget = qScopeGuard([this] { m_knownUids.reset(); });
    InFileTransaction(writer, inserted, [&] {
        // Reading a few rows per component costs less than a lookup per event.
        m_knownUids = writer.KnownUids(kUidsReadPerComponent * reader.Count());
        qsizetype done = 0;
        const auto step = [&] {
            if (!m_sink.RowDone(++done))
                m_stopped = true;
            return !m_stopped;
        };
        // The overrides once their series are stored, wherever the file has them.
        std::vector<IcsComponentReading> overrides;
        for (qsizetype i = 0; i < reader.Count(); ++i) {
            IcsComponentReading reading = reader.Read(i);
            if (reading.overridden && !reading.reminders.empty()) {
                overrides.push_back(std::move(reading));
                continue;
            }
            tell(reading);
            if (reading.skipped)
                ++skipped;
            for (const IcsEvent &reminder : reading.reminders) {
                if (StoreIcsReminder(writer, reminder, std::nullopt))
                    ++inserted;
            }
            if (!step())
                return;
        }
        for (const IcsComponentReading &reading : overrides) {
            tell(reading);
            for (const IcsEvent &reminder : reading.reminders) {
                if (StoreIcsReminder(writer, reminder, reading.overridden))
                    ++inserted;
            }
            if (!step())
                return;
        }
    });
    if (!m_stopped) {
        if (reader.CutOffLine() > 0)
            m_sink.RowRefused(IcsProblemMessage(path, reader.CutOffLine(), kIcsRefused + kIcsCutOffReason));
        if (skipped > 0)
            m_sink.RowRefused(IcsSkippedMessage(path, skipped));
    }
    return inserted > 0 ? 1 : 0;
}

int PlanImport::StoreRecords(PlanWriter &writer, const QString &path,
                             const std::vector<ExchangeRecord> &records,
                             const std::vector<RowProblem> &problems,
                             const std::vector<RowProblem> &refused)
{
    if (records.empty() && problems.empty() && refused.empty())
        return 0;
    // The problems are told once the file's transaction has ended: a message box waiting for
    // the user must not keep the store locked.
    QStringList told;
    const auto tell = [&] {
        for (const QString &message : std::as_const(told))
            m_sink.FileProblem(message);
    };
    int result = 0;
    try {
        result = StoreFile(writer, path, records, problems, refused, told);
    } catch (const DatabaseError &) {
        tell();
        throw;
    }
    tell();
    return result;
}

int PlanImport::StoreFile(PlanWriter &writer, const QString &path,
                          const std::vector<ExchangeRecord> &records,
                          const std::vector<RowProblem> &problems,
                          const std::vector<RowProblem> &refused, QStringList &told)
{
    // The rows of the file in its order: each list is in that order already.
    enum class Kind { Record, Problem, Refused };
    struct Item
    {
        qint32 line;
        Kind kind;
        size_t index;
    };
    std::vector<Item> items;
    items.reserve(records.size() + problems.size() + refused.size());
    for (size_t i = 0; i < records.size(); ++i)
        items.push_back({records[i].line, Kind::Record, i});
    for (size_t i = 0; i < problems.size(); ++i)
        items.push_back({problems[i].row, Kind::Problem, i});
    for (size_t i = 0; i < refused.size(); ++i)
        items.push_back({refused[i].row, Kind::Refused, i});
    std::stable_sort(items.begin(), items.end(),
                     [](const Item &a, const Item &b) { return a.line < b.line; });

    const FileScope scope(m_sink, path, qsizetype(items.size()));
    qint32 inserted = 0;
    InFileTransaction(writer, inserted, [&] {
        qsizetype done = 0;
        for (const Item &item : items) {
            switch (item.kind) {
            case Kind::Record:
                if (StoreRow(writer, path, records[item.index]))
                    ++inserted;
                break;
            case Kind::Problem:
                told.append(problems[item.index].message);
                break;
            case Kind::Refused:
                m_sink.RowRefused(RefusedRowMessage(path, item.line, refused[item.index].message));
                break;
            }
            if (!m_sink.RowDone(++done)) {
                m_stopped = true;
                break;
            }
        }
    });
    return inserted > 0 ? 1 : 0;
}

bool PlanImport::StoreRow(PlanWriter &writer, const QString &path, const ExchangeRecord &record)
{
    ExchangeRow row = record.row;
    if (const std::optional<QString> reason = NormaliseRowDates(row)) {
        m_sink.RowRefused(RefusedRowMessage(path, record.line, *reason));
        return false;
    }
    const int isWholeDay = FlagOfWord(row.wholeDayWord);
    const int isValid = FlagOfWord(row.remindingWord);
    if (writer.IsStored(row.title, row.content, row.beginText, row.endText, isValid, isWholeDay)) {
        ++m_nDuplicateCount;
        return false;
    }
    writer.Insert(row.title, row.content, row.beginText, row.endText, isValid, isWholeDay);
    ++m_nImportCount;
    return true;
}

std::optional<qint32> PlanImport::FindIcsUid(PlanWriter &writer, const QString &uid,
                                             const QString &recurrenceId)
{
    if (m_knownUids && !m_knownUids->contains(uid))
        return std::nullopt;
    return writer.FindUid(uid, recurrenceId);
}

bool PlanImport::StoreIcsReminder(PlanWriter &writer, const IcsEvent &reminder,
                                  const std::optional<CalendarDate> &overridden)
{
    const bool hasUid = !reminder.uid.uid.isEmpty();
    const bool held = hasUid ? FindIcsUid(writer, reminder.uid.uid, reminder.uid.recurrenceId).has_value()
                             : writer.IsStored(reminder.title, reminder.content, reminder.beginText,
                                               reminder.endText, reminder.isValid, reminder.isWholeDay);
    if (held) {
        ++m_nDuplicateCount;
        return false;
    }
    if (overridden && hasUid) {
        if (const std::optional<qint32> series = FindIcsUid(writer, reminder.uid.uid, QString()))
            writer.StopOccurrence(*series, *overridden);
    }
    const qint32 id = writer.Insert(reminder.title, reminder.content, reminder.beginText, reminder.endText,
                                    reminder.isValid, reminder.isWholeDay, reminder.repeat,
                                    reminder.warningMinutes);
    for (const CalendarDate &day : reminder.stoppedDays)
        writer.StopOccurrence(id, day);
    if (hasUid) {
        writer.SetUid(id, reminder.uid);
        if (m_knownUids)
            m_knownUids->insert(reminder.uid.uid);
    }
    ++m_nImportCount;
    return true;
}
