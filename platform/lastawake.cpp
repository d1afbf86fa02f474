#include "platform/lastawake.h"

#include "platform/regularfile.h"

#include <QDateTime>
#include <QDir>
#include <QSaveFile>

namespace {

// "2025-03-01T08:30:00Z" and a line break, and room for a hand-edited offset form.
constexpr qint64 kLargestFile = 64;

qint64 FloorDiv(qint64 value, qint64 divisor)
{
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

} // namespace

LastAwakeFile::LastAwakeFile(const QString &dataDirectory)
    : m_path(QDir(dataDirectory).filePath(QLatin1String(kLastAwakeFileName)))
{
}

std::optional<qint64> LastAwakeFile::Read() const
{
    const FileRead read = ReadRegularFile(m_path, kLargestFile);
    if (!read.Ok())
        return std::nullopt;
    const QDateTime moment =
        QDateTime::fromString(QString::fromLatin1(read.bytes.trimmed()), Qt::ISODate);
    // Text without an offset would be local time, which a change of zone makes another moment.
    if (!moment.isValid() || moment.timeSpec() == Qt::LocalTime)
        return std::nullopt;
    return moment.toSecsSinceEpoch();
}

bool LastAwakeFile::Write(qint64 utcSeconds) const
{
    const QByteArray text =
        QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC).toString(Qt::ISODate).toLatin1() + '\n';
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text);
    // commit() renames the new file over the old one even when the last write, which it makes
    // from its buffer as it closes the file, fails (a full disk): flush first.
    if (!file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

LastAwakeKeeper::LastAwakeKeeper(LastAwakeFile file) : m_file(std::move(file)) {}

bool LastAwakeKeeper::Tick(const ClockReading &now)
{
    if (m_lastTry) {
        const bool intervalPassed = now.elapsedMs - m_lastTry->elapsedMs >= kIntervalMs;
        const std::optional<ClockChange> change = CompareClockReadings(*m_lastTry, now);
        if (!intervalPassed && !(change && change->clockSetMs != 0))
            return false;
    }
    return Flush(now);
}

bool LastAwakeKeeper::Flush(const ClockReading &now)
{
    m_lastTry = now;
    return m_file.Write(FloorDiv(now.wallMs, 1000));
}
