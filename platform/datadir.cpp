#include "platform/datadir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

QString ChooseDataDirectory(const QString &programDir, const QString &fallback,
                            const QString &storeFileName)
{
    if (!programDir.isEmpty()) {
        const QByteArray native = QFile::encodeName(programDir);
        if (::access(native.constData(), W_OK | X_OK) == 0
            || QFileInfo::exists(QDir(programDir).filePath(storeFileName)))
            return QDir::cleanPath(programDir);
    }
    QDir().mkpath(fallback);
    return QDir::cleanPath(fallback);
}

QString DataDirectory(const QString &storeFileName)
{
    return ChooseDataDirectory(QCoreApplication::applicationDirPath(),
                               QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                               storeFileName);
}
