#include "platform/sound.h"

// Built without an event sound library: popups open silently.
void PlayAlertSound() {}
