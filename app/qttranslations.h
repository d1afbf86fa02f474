#pragma once

#include <QLocale>
#include <QString>

#include <memory>

class QTranslator;

// Where Qt's own catalogues lie on this system (QLibraryInfo's translations path; on Debian
// /usr/share/qt6/translations, filled by qt6-translations-l10n).
QString QtTranslationsDirectory();

// Qt's own texts in Chinese, as the rest of the interface: the file dialog's labels, buttons
// and questions (the overwrite question among them), the standard buttons of dialogs and the
// edit fields' context menu.
//
// The program speaks Simplified Chinese whatever the locale, so these texts are Chinese for
// every user. The catalogue is the one of the first Chinese among the locale's UI languages that
// Qt has one for (zh_TW gives Traditional Chinese); failing that, or when none of them is
// Chinese (en_US, C), it is Simplified Chinese, qtbase_zh_CN.qm: a dialog never mixes English
// buttons into Chinese labels.
//
// Loads that catalogue "qtbase_<language>.qm" from directory and installs it in the running
// QCoreApplication (one must exist); it stays installed while the returned translator lives.
// Nothing when no catalogue could be loaded: Qt's texts then stay English, and nothing is
// reported, since the program works as before.
std::unique_ptr<QTranslator>
InstallQtTranslations(const QLocale &userLocale, const QString &directory = QtTranslationsDirectory());
