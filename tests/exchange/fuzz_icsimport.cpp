// libFuzzer target: arbitrary bytes as a dropped iCalendar file. Every input must end in
// reminders and problems, never in a crash, a hang or a sanitizer report; every reminder's
// texts must be whole UTF-16 and its dates in the stored form with the end not before the begin;
// every problem must name a line of the file.
//
// Then the bytes are dropped as a file into a store, as the calendar imports them: no statement
// may be refused, the store must pass its integrity check, and a second drop of the same file
// must store nothing again (left out when QUANDEL_FUZZ_READER_ONLY is set: the reader alone
// runs some ten times faster). Built by the CMake preset "fuzz" only.
#include "exchange/icsimport.h"
#include "exchange/planimport.h"
#include "platform/database.h"
#include "store/planstore.h"
#include "store/reminderstore.h"
#include "store/timevalue.h"
#include "tests/exchange/importsinks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition, const char *what)
{
    if (!condition) {
        qWarning("fuzz_icsimport: %s", what);
        std::abort();
    }
}

QString WorkDirTemplate()
{
    const QString shared = QStringLiteral("/dev/shm");
    return (QFileInfo(shared).isDir() && QFileInfo(shared).isWritable() ? shared : QDir::tempPath())
        + QStringLiteral("/fuzz_icsimport-XXXXXX");
}

struct Drop
{
    QTemporaryDir dir{WorkDirTemplate()};
    QString path = dir.filePath(QStringLiteral("dropped.ics"));
    Database db;
    ReminderStore store{db};
    QuietSink sink;
};

Drop *g_drop = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    qputenv("TZ", "Europe/Berlin"); // a zone with clock changes
    g_drop = new Drop;
    Check(OpenPlanStore(g_drop->db, g_drop->dir.filePath(kStoreFileName)).ok, "the store cannot be made");
    std::atexit([] { delete g_drop; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const IcsImport read = ReadIcsImport(bytes);
    const qint32 lines = qint32(bytes.count('\n')) + 1;
    for (const IcsEvent &r : read.reminders) {
        for (const QString *text : {&r.title, &r.content, &r.uid.uid, &r.uid.recurrenceId})
            Check(QStringView(*text).isValidUtf16(), "a text that is not whole UTF-16");
        Check(IsStoredDateTimeText(r.beginText) && IsStoredDateTimeText(r.endText), "a date not in the stored form");
        Check(r.endText >= r.beginText, "an end before the begin");
        Check(r.line >= 1 && r.line <= lines, "a reminder without its line");
        Check(r.warningMinutes >= 0 && r.warningMinutes <= kMaxWarningMinutes, "a warning out of range");
    }
    for (const RowProblem &problem : read.problems)
        Check(problem.row >= 1 && problem.row <= lines && !problem.message.isEmpty(), "a problem without its line");

    static const bool readerOnly = qEnvironmentVariableIsSet("QUANDEL_FUZZ_READER_ONLY");
    if (readerOnly)
        return 0;
    Drop &drop = *g_drop;
    {
        QFile file(drop.path);
        Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes.data(), qint64(size)) == qint64(size),
              "the dropped file cannot be written");
    }
    try {
        PlanImport first(drop.sink);
        drop.store.RefreshPlans([&](PlanWriter &writer) { first.ImportIcsFile(writer, drop.path); });
        Check(drop.db.Query(QStringLiteral("PRAGMA integrity_check")).front().Text(0) == QLatin1String("ok"),
              "the store is not whole after the import");
        PlanImport second(drop.sink);
        drop.store.RefreshPlans([&](PlanWriter &writer) { second.ImportIcsFile(writer, drop.path); });
        Check(second.ImportCount() == 0, "a second drop of the file stores a reminder again");
    } catch (const DatabaseError &error) {
        qWarning("fuzz_icsimport: %s", qPrintable(error.Message()));
        Check(false, "the store refused a statement of the import");
    }
    drop.db.Execute(QStringLiteral("delete from TPlan"));
    return 0;
}
