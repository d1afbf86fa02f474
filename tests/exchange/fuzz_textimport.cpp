// libFuzzer target: arbitrary bytes as a dropped text file. Every input must end in records,
// lines refused and perhaps the file error, never in a crash, a hang or a sanitizer report;
// every record's texts must be whole UTF-16, its dates and words without a double quote, its
// title and content without "|" and with a double quote only where two date-times and two words
// "是" or "否" anchor the line, its dates either refused or put into the stored form; the records
// must come back when exported and read again: unchanged, but for a CR LF in a date or word
// field (CR CR LF in the file), which is written as it stands and so reads back as LF.
//
// Then the bytes are dropped as a file into a store, as the calendar imports them:
// no statement may be refused, the store must pass its integrity check, hold exactly the
// records whose dates can be stored (as many as were counted new), and a second drop of the
// same file must find every row stored already. Built by the CMake preset "fuzz" only.
#include "exchange/datetext.h"
#include "exchange/planimport.h"
#include "exchange/textexport.h"
#include "exchange/textimport.h"
#include "platform/database.h"
#include "store/planstore.h"
#include "store/reminderstore.h"
#include "store/timevalue.h"
#include "tests/exchange/importsinks.h"
#include "tests/exchange/storedrows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

void Check(bool condition, const char *what)
{
    if (!condition) {
        qWarning("fuzz_textimport: %s", what);
        std::abort();
    }
}

bool IsValidRow(const ExchangeRow &row)
{
    for (const QString &text : row.Cells()) {
        if (!QStringView(text).isValidUtf16())
            return false;
    }
    for (const QString *text : {&row.beginText, &row.endText, &row.wholeDayWord, &row.remindingWord}) {
        if (text->contains(u'"'))
            return false;
    }
    if (!row.title.contains(u'"') && !row.content.contains(u'"'))
        return true;
    const auto isWord = [](const QString &word) { return word == kYesWord || word == kNoWord; };
    return NormaliseDateText(row.beginText) && NormaliseDateText(row.endText) && isWord(row.wholeDayWord)
        && isWord(row.remindingWord);
}

// The store and the file that is dropped, for the whole run: in memory, where the system has a
// file system there (the store's every commit reaches the disk otherwise).
QString WorkDirTemplate()
{
    const QString shared = QStringLiteral("/dev/shm");
    return (QFileInfo(shared).isDir() && QFileInfo(shared).isWritable() ? shared : QDir::tempPath())
        + QStringLiteral("/fuzz_textimport-XXXXXX");
}

struct Drop
{
    QTemporaryDir dir{WorkDirTemplate()};
    QString path = dir.filePath(QStringLiteral("dropped.txt"));
    Database db;
    ReminderStore store{db};
    QuietSink sink;
};

Drop *g_drop = nullptr;

void CheckDrop(const uint8_t *data, size_t size, const TextImport &read)
{
    Drop &drop = *g_drop;
    {
        QFile file(drop.path);
        Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                  && file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size),
              "the dropped file cannot be written");
    }
    QSet<QStringList> expected;
    for (const ExchangeRecord &record : read.records) {
        ExchangeRow row = record.row;
        if (!NormaliseRowDates(row))
            expected.insert(StoredColumns(row));
    }
    try {
        PlanImport first(drop.sink);
        drop.store.RefreshPlans([&](PlanWriter &writer) { first.ImportTextFile(writer, drop.path); });
        Check(drop.db.Query(QStringLiteral("PRAGMA integrity_check")).front().Text(0) == QLatin1String("ok"),
              "the store is not whole after the import");
        const QList<QStringList> rows = StoredRows(drop.db);
        const QSet<QStringList> stored(rows.begin(), rows.end());
        Check(stored == expected && rows.size() == first.ImportCount(),
              "the store does not hold the records whose dates can be stored");

        PlanImport second(drop.sink);
        drop.store.RefreshPlans([&](PlanWriter &writer) { second.ImportTextFile(writer, drop.path); });
        Check(second.ImportCount() == 0
                  && second.DuplicateCount() == first.ImportCount() + first.DuplicateCount(),
              "a second drop of the file stores a row again");
    } catch (const DatabaseError &error) {
        qWarning("fuzz_textimport: %s", qPrintable(error.Message()));
        Check(false, "the store refused a statement of the import");
    }
    drop.db.Execute(QStringLiteral("delete from TPlan"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The database driver is a plugin, found through the application object.
    static QCoreApplication app(*argc, *argv);
    g_drop = new Drop;
    Check(OpenPlanStore(g_drop->db, g_drop->dir.filePath(kStoreFileName)).ok, "the store cannot be made");
    // At the end, the store closed and its directory removed: registered once the database
    // driver's own globals exist, so it runs before they go.
    std::atexit([] { delete g_drop; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const TextImport read = ReadTextImport(QByteArrayView(data, qsizetype(size)));
    Check(read.error.isEmpty() || read.error == kTextFileError, "an error other than the file error");
    for (const RowProblem &refused : read.refused)
        Check(refused.row > 1 && refused.message == kQuoteInTextReason, "a line refused for another reason");

    std::vector<ExchangeRow> rows;
    qint32 line = 1;
    for (const ExchangeRecord &record : read.records) {
        Check(record.line > line, "records out of line order");
        line = record.line;
        Check(IsValidRow(record.row), "a text that is not whole UTF-16, or a quote where none can be");
        Check(!record.row.title.contains(u'|') && !record.row.content.contains(u'|'), "a | left in title or content");

        ExchangeRow dated = record.row;
        if (!NormaliseRowDates(dated))
            Check(IsStoredDateTimeText(dated.beginText) && IsStoredDateTimeText(dated.endText),
                  "a date accepted but not in the stored form");
        rows.push_back(record.row);
    }
    std::vector<ExchangeRow> expected = rows;
    for (ExchangeRow &row : expected) {
        for (QString *text : {&row.beginText, &row.endText, &row.wholeDayWord, &row.remindingWord})
            text->replace(QLatin1String("\r\n"), QLatin1String("\n"));
    }

    const TextImport again = ReadTextImport(ExportText(rows));
    Check(again.error.isEmpty() && again.records.size() == rows.size(), "the export of the records does not read back");
    for (size_t i = 0; i < rows.size(); ++i)
        Check(again.records[i].row == expected[i], "a record changed through export and import");

    CheckDrop(data, size, read);
    return 0;
}
