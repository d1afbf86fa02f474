#pragma once

#include "almanac/almanac.h"
#include "almanac/holidaytable.h"

#include <QList>
#include <QString>

#include <optional>

class QWidget;

// The Chinese calendar of the desk window: whether it is shown, the public holidays, read once
// when the calendar is first shown (the shipped table, the data directory's holidays.txt
// winning year by year; not at all while it stays hidden), and the almanac of the displayed
// month.
//
// Lines of the holiday files that cannot be used are told once, in one message to the parent
// after the current event (not from inside a composition), naming each line and why; those
// lines are left out and the rest is used.
class DeskLunar
{
public:
    DeskLunar(const QString &dataDir, bool shown, QWidget *parent);

    bool IsShown() const { return m_shown; }
    void SetShown(bool shown) { m_shown = shown; }

    // While shown, the almanac of the displayed month, worked out when the month changes; none
    // otherwise. The pointer stays valid until the next call.
    const MonthAlmanac *Month(quint16 year, int month);

    // The 农历 entry's tool tip: what the Chinese calendar shows and, once the holidays have
    // been read, which years have the notice's full arrangement and which only the statutory
    // days (HolidayArrangementNote). Reads nothing.
    QString ToolTip() const;

private:
    const HolidayTable &Holidays();

    QString m_dataDir;
    QWidget *m_parent = nullptr;
    std::optional<HolidayTable> m_holidays;
    bool m_shown = false;
    std::optional<MonthAlmanac> m_month;
};

// The message that tells the user of the holiday lines left out.
QString HolidayErrorsMessage(const QList<HolidayLineError> &errors);
// Which years of the table have the full arrangement of the State Council's notice, runs of
// years joined ("2021—2026、2028 年"), and that the others from kFirstStatutoryYear on show the
// statutory days alone.
QString HolidayArrangementNote(const HolidayTable &holidays);
