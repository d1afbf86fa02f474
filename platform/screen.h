#pragma once

#include "platform/screenareas.h"

ScreenAreas PrimaryScreenAreas();
