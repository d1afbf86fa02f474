#include "app/cquandelapp.h"
#include "desk/zoravorurav.h"

#include <QApplication>

namespace {

// In a Wayland session the calendar runs through XWayland: only there can a window place itself
// where the settings say. The user's own choice of platform stands.
void PreferX11OnWayland()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace

int main(int argc, char *argv[])
{
    PreferX11OnWayland();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quandel"));
    QApplication::setApplicationVersion(QStringLiteral(QUANDEL_VERSION));
    // The desk window ends the program itself; popups and dialogs closing do not.
    QApplication::setQuitOnLastWindowClosed(false);

    CquandelApp::Options options;
    options.runDesk = [](Database &db, const QString &dataDir) {
        DeskEnvironment env;
        // exit(), not quit(): quit() first asks every window to close, which popups refuse.
        env.onEnded = [] { QCoreApplication::exit(0); };
        ZoravoruRav desk(db, dataDir, env);
        desk.Initialise();
        return QApplication::exec();
    };
    return CquandelApp::InitInstance(options);
}
