#include "exchange/filereplace.h"

#include "platform/writeproblem.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace {

const QString kOpenFailed = QStringLiteral("打开文件错误：");
const QString kWriteFailed = QStringLiteral("写文件时产生错误：");

} // namespace

ReplacedFile ReplaceFile(const QString &path, const std::function<DeviceWrite(QIODevice &)> &write)
{
    using Outcome = ReplacedFile::Outcome;
    const bool existed = QFileInfo::exists(path);
    if (const QString problem = ReplaceProblem(path); !problem.isEmpty()) {
        QString message = kOpenFailed + problem;
        if (existed)
            message += QLatin1Char('\n') + UnchangedNote(path, true);
        return {Outcome::Refused, message};
    }

    // No fallback to writing into the old file where no new one can be made beside it: that
    // would leave it cut short on a full disk or a killed program.
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    // errno is read right after each failed call: Qt's own text for a failed write says only
    // "Unknown error".
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        const int systemError = errno;
        return {Outcome::Refused, kOpenFailed + WriteProblem(systemError, file.errorString())
                                      + QLatin1Char('\n') + UnchangedNote(path, existed)};
    }
    errno = 0;
    const DeviceWrite written = write(file);
    if (written == DeviceWrite::Stopped) {
        file.cancelWriting();
        return {Outcome::Stopped, {}};
    }
    bool committed = false;
    int systemError = errno;
    if (written == DeviceWrite::Done) {
        errno = 0;
        // commit() renames the new file over the old one even when the last write, which it
        // makes from the buffer as it closes the file, fails: flush first.
        committed = file.flush() && file.commit();
        systemError = errno;
    }
    if (!committed) {
        const QString detail = file.errorString();
        file.cancelWriting();
        return {Outcome::WriteFailed, kWriteFailed + WriteProblem(systemError, detail)
                                          + QLatin1Char('\n') + UnchangedNote(path, existed)};
    }
    return {Outcome::Written, {}};
}
