#include "calendar/dategrid.h"
