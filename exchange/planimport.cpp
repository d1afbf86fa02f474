#include "exchange/planimport.h"

#include "exchange/datetext.h"
#include "exchange/exchangefile.h"
#include "exchange/textimport.h"
#include "platform/database.h"
#include "store/planwriter.h"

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
    switch (ImportFormatOf(path)) {
    case ExchangeFormat::Text:
        break;
    case ExchangeFormat::Workbook:
        return ImportWorkbook(writer, path);
    }
    return ImportTextFile(writer, path);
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
    } catch (const DatabaseError &) {
        try {
            commit();
        } catch (const DatabaseError &) {
            // The statement's own failure is what the user is told.
        }
        throw;
    }
    commit();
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
