#include "platform/screen.h"

#include <QGuiApplication>
#include <QScreen>

ScreenAreas PrimaryScreenAreas()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768)};
    return {screen->geometry(), screen->availableGeometry()};
}
