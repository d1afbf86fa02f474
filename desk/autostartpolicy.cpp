#include "desk/autostartpolicy.h"

#include "platform/autostart.h"

#include <utility>

AutoStartPolicy::AutoStartPolicy(QString programPath, QString directory)
    : m_programPath(std::move(programPath)), m_directory(std::move(directory))
{
}

void AutoStartPolicy::Ensure() const
{
    const AutoStart autoStart(kName, m_directory);
    if (!autoStart.Read())
        autoStart.Write(m_programPath);
}

bool AutoStartPolicy::IsOn() const
{
    return AutoStart(kName, m_directory).IsOn(m_programPath);
}

void AutoStartPolicy::Toggle() const
{
    const AutoStart autoStart(kName, m_directory);
    autoStart.Write(autoStart.IsOn(m_programPath) ? QStringLiteral("0") : m_programPath);
}
