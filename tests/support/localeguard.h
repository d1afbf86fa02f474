#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QtGlobal>

#include <clocale>

// Sets the locale for its lifetime and puts back what was there, even when a check fails
// midway: the C library's (setlocale, all categories), Qt's default QLocale (what widgets and
// QLocale() use) and LC_ALL for child processes. name is a POSIX locale name such as "C.UTF-8";
// Qt gets the locale named by its part before the dot. Make it after the application object,
// whose constructor sets the C library's locale from the environment.
class LocaleGuard
{
public:
    explicit LocaleGuard(const char *name)
        : m_hadLcAll(qEnvironmentVariableIsSet("LC_ALL")), m_previousLcAll(qgetenv("LC_ALL")),
          m_previousC(std::setlocale(LC_ALL, nullptr)), m_previousQt(QLocale())
    {
        qputenv("LC_ALL", name);
        std::setlocale(LC_ALL, name);
        QLocale::setDefault(QLocale(QString::fromLatin1(name).section(QLatin1Char('.'), 0, 0)));
    }
    ~LocaleGuard()
    {
        QLocale::setDefault(m_previousQt);
        std::setlocale(LC_ALL, m_previousC.constData());
        if (m_hadLcAll)
            qputenv("LC_ALL", m_previousLcAll);
        else
            qunsetenv("LC_ALL");
    }
    LocaleGuard(const LocaleGuard &) = delete;
    LocaleGuard &operator=(const LocaleGuard &) = delete;

private:
    bool m_hadLcAll;
    QByteArray m_previousLcAll;
    QByteArray m_previousC; // copied at once: setlocale's result is overwritten by the next call
    QLocale m_previousQt;
};
