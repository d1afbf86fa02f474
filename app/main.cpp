#include "alerts/missedwatch.h"
#include "app/cquandelapp.h"
#include "app/qttranslations.h"
#include "cli/clihelp.h"
#include "cli/commandline.h"
#include "cli/commandrunner.h"
#include "desk/zoravorurav.h"
#include "platform/displayplatform.h"
#include "platform/imagememory.h"

#include <QApplication>
#include <QThreadPool>
#include <QTranslator>

namespace {

// A command of the command line: no window, no display, no single-instance lock.
int RunCommandLine(int argc, char *argv[], const QStringList &words)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quandel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUANDEL_VERSION));
    CommandRunner::Setup setup;
    setup.version = QStringLiteral(QUANDEL_VERSION);
    setup.installedMarker = QStringLiteral(QUANDEL_INSTALLED_MARKER);
    setup.chinese = ChineseLocale(qEnvironmentVariable("LC_ALL"), qEnvironmentVariable("LC_MESSAGES"),
                                  qEnvironmentVariable("LANG"));
    CommandRunner runner(setup);
    return runner.Run(words);
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // With no words but Qt's own options the calendar starts, as it always has.
    if (const QStringList words = WithoutQtOptions(arguments); !words.isEmpty())
        return RunCommandLine(argc, argv, words);

    KeepImageMemoryReturnable();
    ChooseDisplayPlatform();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quandel"));
    QGuiApplication::setDesktopFileName(QStringLiteral(QUANDEL_APP_ID));
    QApplication::setApplicationVersion(QStringLiteral(QUANDEL_VERSION));
    // Qt's image conversions and scaling borrow threads of the global pool while start-up draws
    // the calendar; after that they have nothing to do, and an idle thread is not kept waiting.
    QThreadPool::globalInstance()->setExpiryTimeout(0);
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
