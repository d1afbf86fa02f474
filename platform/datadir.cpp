#include "platform/datadir.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <unistd.h>

QString ChooseDataDirectory(const QString &programDir, const QString &fallback)
{
    const QByteArray native = QFile::encodeName(programDir);
    if (!programDir.isEmpty() && ::access(native.constData(), W_OK | X_OK) == 0)
        return QDir::cleanPath(programDir);
    QDir().mkpath(fallback);
    return QDir::cleanPath(fallback);
}

QString DataDirectory()
{
    return ChooseDataDirectory(QCoreApplication::applicationDirPath(),
                               QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}
