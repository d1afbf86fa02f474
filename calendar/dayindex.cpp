#include "calendar/dayindex.h"
