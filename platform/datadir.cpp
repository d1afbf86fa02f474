#include "platform/datadir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

QString ChooseDataDirectory(const QString &programDir, const QString &fallback,
                            const QString &storeFileName, const QString &installedMarker)
{
    const bool installed =
        !installedMarker.isEmpty() && QFileInfo::exists(QDir(programDir).filePath(installedMarker));
    if (!programDir.isEmpty() && !installed) {
        const QByteArray native = QFile::encodeName(programDir);
        if (::access(native.constData(), W_OK | X_OK) == 0
            || QFileInfo::exists(QDir(programDir).filePath(storeFileName)))
            return QDir::cleanPath(programDir);
    }
    QDir().mkpath(fallback);
    return QDir::cleanPath(fallback);
}

QString DataDirectory(const QString &storeFileName, const QString &installedMarker)
{
    return ChooseDataDirectory(QCoreApplication::applicationDirPath(),
                               QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                               storeFileName, installedMarker);
}
