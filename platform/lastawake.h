#pragma once

#include "platform/wallclock.h"

#include <QString>

#include <optional>

// The last moment the program is known to have been running, kept in a small file of the data
// directory so that the next start can tell how long the program was away (a shutdown, a crash,
// a power cut) and what fell due meanwhile.
//
// The file holds the moment in UTC as ISO 8601 text to the second and a line break,
// "2025-03-01T08:30:00Z\n"; only this object writes it.
inline constexpr char kLastAwakeFileName[] = "LastAwake";

class LastAwakeFile
{
public:
    // The file kLastAwakeFileName in dataDirectory.
    explicit LastAwakeFile(const QString &dataDirectory);

    const QString &Path() const { return m_path; }

    // The moment the file holds, in seconds since 1970-01-01 00:00 UTC. Nothing when there is no
    // file (a first start), or when it is not a regular file, cannot be read or holds no moment
    // with its offset from UTC; such a file is replaced by the next Write.
    std::optional<qint64> Read() const;
    // Replaces the file with the moment, whole or not at all: a crash or a full disk leaves the
    // old file or the new one, never a part. False when it cannot be written (no permission, a
    // full disk, the directory gone); the old file is then as it was.
    bool Write(qint64 utcSeconds) const;

private:
    QString m_path;
};

// When the moment is written. The program ticks it with the clocks' readings (ReadSystemClocks)
// as it ticks its reminders; it writes
// - on the first tick, so that a crash within the first minute leaves a moment of this run;
// - when kIntervalMs has passed on the elapsed clock since the last write, which includes the
//   time asleep, so that the first tick after a resume writes;
// - when the wall clock was set since the last write (the moment written would be that far off);
// - and on Flush, when the program ends.
// Once a minute because reminders fall due on minutes: the moment read at the next start is at
// most a minute early, so that what the program showed in the minute before a crash may be
// counted as missed once more, but nothing it did not show is taken as shown; more often would
// only wake the disk for nothing. A write that fails is tried again a minute later, not at every
// tick.
class LastAwakeKeeper
{
public:
    static constexpr qint64 kIntervalMs = 60 * 1000;

    // The caller reads the file's previous moment before the first tick, which replaces it.
    explicit LastAwakeKeeper(LastAwakeFile file);

    // Writes the wall clock's moment of now when it is due; true when it wrote.
    bool Tick(const ClockReading &now);
    // Writes the moment of now, due or not; false when it could not.
    bool Flush(const ClockReading &now);

    const LastAwakeFile &File() const { return m_file; }

private:
    LastAwakeFile m_file;
    std::optional<ClockReading> m_lastTry; // the reading of the last write, written or not
};
