#pragma once

#include <QString>

// Where the program keeps "Quandel.jep" and "SetInfo.ini": the directory of the program's own
// file when the program may write there (a portable install), otherwise the per-user data
// directory, which is created when missing. No trailing separator.
QString DataDirectory();

// The same choice for a given program directory; the fallback is used when programDir cannot
// be written.
QString ChooseDataDirectory(const QString &programDir, const QString &fallback);
