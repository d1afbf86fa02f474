// Imports one text file into a store and nothing else, for the test that kills an import
// midway: importchild <store> <text file>. Says "started" once the store is open and "done"
// once the file is imported.
#include "exchange/planimport.h"
#include "platform/database.h"
#include "store/planstore.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

class QuietSink : public ImportSink
{
    void FileProblem(const QString &) override {}
    void RowRefused(const QString &) override {}
    void FileStarted(const QString &, qsizetype) override {}
    bool RowDone(qsizetype) override { return true; }
    void FileEnded() override {}
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    Database db;
    if (!OpenPlanStore(db, QString::fromLocal8Bit(argv[1])).ok)
        return 1;
    QuietSink sink;
    PlanImport import(db, sink);
    std::puts("started");
    std::fflush(stdout);
    import.ImportTextFile(QString::fromLocal8Bit(argv[2]));
    std::printf("done %d\n", import.ImportCount());
    return 0;
}
