#include "calendar/calendarinput.h"
