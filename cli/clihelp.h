#pragma once

#include <QString>

// The command line's help, in Chinese or English, and which of the two the user reads.

// Chinese when the locale's messages are Chinese: the first of LC_ALL, LC_MESSAGES and LANG
// that is set and not empty starts with "zh" (zh_CN.UTF-8, zh_TW, zh); English otherwise.
bool ChineseLocale(const QString &lcAll, const QString &lcMessages, const QString &lang);

// The help of a command ("add", "list", "stop", "delete", "export", "import"), or of the
// program for an empty command; nothing for a name no command has. Ends in a line break.
QString HelpText(const QString &command, bool chinese);

// The commands, in the order the help names them.
bool IsCommand(const QString &word);
