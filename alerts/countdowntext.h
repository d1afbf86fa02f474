#pragma once

#include "store/timevalue.h"

#include <QString>

// How long until a warned reminder begins, as its popup says it while the begin is ahead
// ("10分钟后开始", "1小时后开始", "1天后开始", "2小时5分钟后开始", "1天3小时后开始"): the time from
// now to begin rounded up to the whole minute (so 0:00:01 ahead is "1分钟后开始" and exactly
// one hour ahead "1小时后开始"), in days of 24 hours, hours and minutes, the parts that are 0
// left out. Empty once now has reached begin: the popup then shows as any other.
QString StartsInText(TimeValue begin, TimeValue now);
