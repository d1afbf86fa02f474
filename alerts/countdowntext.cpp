#include "alerts/countdowntext.h"

QString StartsInText(TimeValue begin, TimeValue now)
{
    if (now >= begin)
        return {};
    const TimeValue minutes = (begin - now + 59) / 60; // [1, ...)
    const TimeValue days = minutes / 1440;
    const TimeValue hours = minutes % 1440 / 60; // [0, 23]
    const TimeValue rest = minutes % 60;         // [0, 59]
    QString text;
    if (days > 0)
        text += QStringLiteral("%1天").arg(days);
    if (hours > 0)
        text += QStringLiteral("%1小时").arg(hours);
    if (rest > 0)
        text += QStringLiteral("%1分钟").arg(rest);
    return text + QStringLiteral("后开始");
}
