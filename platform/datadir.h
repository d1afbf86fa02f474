#pragma once

#include <QString>

// Where the program keeps its store (storeFileName) and "SetInfo.ini": the directory of the
// program's own file when the program may write there (a portable install) or when the store
// lies there already (it is then used, and reported if it cannot be, rather than traded silently
// for an empty one elsewhere); otherwise the per-user data directory, which is created when
// missing. No trailing separator.
QString DataDirectory(const QString &storeFileName);

// The same choice for a given program directory; the fallback is used when programDir cannot
// be written and holds no storeFileName.
QString ChooseDataDirectory(const QString &programDir, const QString &fallback,
                            const QString &storeFileName);
