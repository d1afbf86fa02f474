#pragma once

#include <QString>

#include <functional>

class ReminderStore;

// The application: start-up in its fixed order, the desk window's run, shutdown.
class CquandelApp
{
public:
    // Runs the desk window on the open store until it ends; returns the process exit code.
    using DeskRunner = std::function<int(ReminderStore &store, const QString &dataDir)>;

    struct Options
    {
        QString dataDir;     // empty: DataDirectory(kStoreFileName)
        QString lockDir;     // empty: the instance guard's default
        DeskRunner runDesk;  // required
    };

    static inline const QString kInstanceName = QStringLiteral("mantlecoder--quandel");
    static inline const QString kAlreadyRunning = QStringLiteral("已经有一个实例正在运行中……");

    // 1. refuse a second instance (message, exit code 0, the store untouched);
    // 2. open the store in the data directory (an unusable store: message, exit code 1);
    // 3. run the desk window, the store's 每个工作日 rules following the holiday table of the data
    //    directory (ReminderStore::SetWorkdays); meanwhile SIGTERM, SIGINT and SIGHUP quit the application's event
    //    loops (when a QCoreApplication exists), so that runDesk returns and the end is orderly;
    // 4. close the store.
    static int InitInstance(const Options &options);
};
