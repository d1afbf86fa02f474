#pragma once

// The short sound that says a reminder has come up: the desktop sound theme's
// "message-new-instant", played as an event sound through the session's sound server. A theme
// without that sound gives its "message-new" or "message" (the sound theme's own fallback), and
// the freedesktop theme, which every theme falls back to, has them all.
//
// Returns at once, whatever the sound server does: the sound is handed to the server from a
// thread of its own, started at the first call, which opens one connection to the server and
// keeps it for the program's life (a server that was not there is looked for again at the next
// call). A call while the sound still plays, or while an earlier call waits to be handed over
// (a server that does not answer), adds nothing, so that popups opening together sound once.
// Without a sound server or sound device nothing is heard and nothing is said, neither a message
// box nor a line on standard error; a program built without libcanberra plays nothing.
void PlayAlertSound();
