#include "alerts/missedwatch.h"
#include "app/cquandelapp.h"
#include "app/qttranslations.h"
#include "desk/zoravorurav.h"
#include "platform/displayplatform.h"
#include "platform/imagememory.h"

#include <QApplication>
#include <QTranslator>

int main(int argc, char *argv[])
{
    KeepImageMemoryReturnable();
    ChooseDisplayPlatform();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quandel"));
    QGuiApplication::setDesktopFileName(QStringLiteral(QUANDEL_APP_ID));
    QApplication::setApplicationVersion(QStringLiteral(QUANDEL_VERSION));
    // Qt's own texts (the file dialog, the edit fields' menu, standard buttons) in Chinese too.
    const std::unique_ptr<QTranslator> qtTexts = InstallQtTranslations(QLocale::system());
    // The desk window ends the program itself; popups and dialogs closing do not.
    QApplication::setQuitOnLastWindowClosed(false);

    CquandelApp::Options options;
    options.runDesk = [](ReminderStore &store, const QString &dataDir) {
        DeskEnvironment env;
        // exit(), not quit(): quit() first asks every window to close, which popups refuse.
        env.onEnded = [] { QCoreApplication::exit(0); };
        ZoravoruRav desk(store, dataDir, env);
        // LastAwake is read here, before this run writes it; what was missed meanwhile is told
        // once the calendar is up.
        MissedWatch missed(store.Plans(), dataDir);
        desk.Initialise();
        missed.Start();
        return QApplication::exec();
    };
    return CquandelApp::InitInstance(options);
}
