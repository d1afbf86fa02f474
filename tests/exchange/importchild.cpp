// Imports one text file into a store and nothing else, for the test that kills an import
// midway: importchild <store> <text file>. Says "started" once the store is open and "done"
// once the file is imported.
#include "exchange/planimport.h"
#include "platform/database.h"
#include "store/planstore.h"
#include "store/reminderstore.h"
#include "tests/exchange/importsinks.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    Database db;
    if (!OpenPlanStore(db, QString::fromLocal8Bit(argv[1])).ok)
        return 1;
    ReminderStore store(db);
    QuietSink sink;
    PlanImport import(sink);
    std::puts("started");
    std::fflush(stdout);
    store.RefreshPlans(
        [&](PlanWriter &writer) { import.ImportTextFile(writer, QString::fromLocal8Bit(argv[2])); });
    std::printf("done %d\n", import.ImportCount());
    return 0;
}
