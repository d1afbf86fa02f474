#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// The environment of a program started by a bench: the system's, with a private home,
// temporary and runtime directory under home, so that neither the user's settings nor the
// instance lock of a quandel running elsewhere change what is measured. offscreen puts the
// child on the offscreen platform.
inline QProcessEnvironment PrivateHomeEnvironment(const QTemporaryDir &home, bool offscreen)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString tmp = home.filePath(QStringLiteral("tmp"));
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    for (const QString &d : {tmp, runtime})
        QDir().mkpath(d);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (offscreen)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("TMPDIR"), tmp);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    return env;
}
