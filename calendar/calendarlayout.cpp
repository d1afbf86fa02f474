#include "calendar/calendarlayout.h"
