#include "platform/displayplatform.h"

// Systems with one window system: Qt's own choice is the only one.
void ChooseDisplayPlatform() {}
