#include "app/cquandelapp.h"

#include "almanac/holidaytable.h"
#include "platform/database.h"
#include "platform/datadir.h"
#include "platform/instanceguard.h"
#include "platform/messages.h"
#include "platform/terminationsignals.h"
#include "repeat/workdaycalendar.h"
#include "store/planstore.h"
#include "store/reminderstore.h"

#include <QDir>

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
        // 每个工作日 follows the holiday table the calendar shows: the shipped one, the data
        // directory's holidays.txt over it. Read when a load first meets such a rule; its bad
        // lines are the Chinese calendar's to tell.
        store.SetWorkdays([dataDir] {
            const HolidayTable holidays = LoadHolidayTable(dataDir, nullptr);
            return std::make_shared<const WorkdayCalendar>(HolidayTableWorkdays(holidays));
        });
        code = options.runDesk(store, dataDir);
    }
    db.Close();
    return code;
}
