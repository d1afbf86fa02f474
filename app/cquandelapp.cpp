#include "app/cquandelapp.h"

#include "almanac/holidaytable.h"
#include "platform/database.h"
#include "platform/datadir.h"
#include "platform/instanceguard.h"
#include "platform/messages.h"
#include "platform/terminationsignals.h"
#include "repeat/workdaycalendar.h"
#include "store/planrepeats.h"
#include "store/planstore.h"
#include "store/reminderstore.h"

#include <QDir>

#include <future>
#include <memory>
#include <system_error>

namespace {

// 每个工作日 follows the holiday table the calendar shows: the shipped one, the data directory's
// holidays.txt over it; its bad lines are the Chinese calendar's to tell. Making its workdays
// takes tens of milliseconds (the law's holidays of every year to 2100, 清明 by its solar term),
// so a store that has such rules has them made at once on a thread of their own while the
// window is built, and its first load waits for them only if they are not ready; any other store
// makes them when a load first meets such a rule.
ReminderStore::WorkdaysSource StoreWorkdays(Database &db, const QString &dataDir)
{
    auto make = [dataDir] {
        const HolidayTable holidays = LoadHolidayTable(dataDir, nullptr);
        return std::make_shared<const WorkdayCalendar>(HolidayTableWorkdays(holidays));
    };
    bool needed = false;
    try {
        needed = HasWorkdayRules(db);
    } catch (const DatabaseError &) {
        // The load tells what is wrong with the store.
    }
    if (needed) {
        try {
            std::shared_future<std::shared_ptr<const WorkdayCalendar>> made =
                std::async(std::launch::async, make).share();
            return [made] { return made.get(); };
        } catch (const std::system_error &) {
            // No thread to be had: made when needed, as for any other store.
        }
    }
    return make;
}

} // namespace

int CquandelApp::InitInstance(const Options &options)
{
    InstanceGuard guard(kInstanceName, options.lockDir);
    if (!guard.TryAcquire()) {
        Messages::ShowMessage(kAlreadyRunning);
        return 0;
    }

    const QString dataDir =
        options.dataDir.isEmpty() ? DataDirectory(kStoreFileName, QStringLiteral(QUANDEL_INSTALLED_MARKER))
                                 : options.dataDir;
    Database db;
    const StoreOpenResult opened = OpenPlanStore(db, QDir(dataDir).filePath(kStoreFileName));
    if (!opened.ok) {
        Messages::ShowMessage(opened.message);
        return 1;
    }

    const TerminationSignals terminationSignals;
    int code = 0;
    {
        ReminderStore store(db);
        store.SetWorkdays(StoreWorkdays(db, dataDir));
        code = options.runDesk(store, dataDir);
    }
    db.Close();
    return code;
}
