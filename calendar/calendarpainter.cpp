#include "calendar/calendarpainter.h"
