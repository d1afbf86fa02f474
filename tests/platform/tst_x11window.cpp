#include "platform/layeredwindow.h"
#include "platform/messages.h"
#include "platform/x11window.h"
#include "tests/support/suiteguard.h"
#include "tests/support/xsession.h"

#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <optional>

using namespace XSessionSupport;

// What the desktop shows at a screen point.
using Desktop = std::function<QRgb(QPoint)>;
Q_DECLARE_METATYPE(Desktop)

// The layered window and the dialogs' window-manager hints on a real X server under openbox,
// with and without a compositing manager. What the window holds is read back from the server
// and compared with the wallpaper the test put on the desktop.
namespace {

constexpr QSize kScreen(1024, 768);
// Set for the child process that runs the tests on the session's server; holds the reason
// when there is no server to run them on.
constexpr char kSessionVariable[] = "QUANDEL_TEST_X_SESSION";

// A wallpaper in which every pixel differs from its neighbours, so that a picture drawn a
// pixel off shows.
QRgb Pattern(int x, int y)
{
    return qRgb((x * 7) & 0xff, (y * 5) & 0xff, ((x + 2 * y) * 3) & 0xff);
}

QImage PatternImage(QSize size, QPoint shift = {})
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, Pattern(x + shift.x(), y + shift.y()));
    return image;
}

// The parts of the pushed image: opaque, half transparent, almost transparent (as the
// calendar's title box is) with black "text" on it, and fully transparent around them.
constexpr QRect kOpaque(10, 10, 50, 50);
constexpr QRect kHalf(70, 10, 50, 50);
constexpr QRect kFaint(130, 10, 120, 50);
constexpr QRect kText(160, 25, 40, 20);
constexpr QSize kImageSize(260, 70);

QImage PushedImage()
{
    QImage image(kImageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(kOpaque, QColor(200, 30, 40));
    painter.fillRect(kHalf, QColor(20, 40, 250, 128));
    painter.fillRect(kFaint, QColor(255, 255, 255, 2));
    painter.fillRect(kText, Qt::black);
    return image;
}

// A premultiplied pixel over an opaque one.
QRgb Over(QRgb top, QRgb under)
{
    const int a = qAlpha(top);
    auto channel = [a](int t, int u) { return t + (u * (255 - a) + 127) / 255; };
    return qRgb(channel(qRed(top), qRed(under)), channel(qGreen(top), qGreen(under)),
                channel(qBlue(top), qBlue(under)));
}

bool Near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QString Hex(QRgb c)
{
    return QStringLiteral("#%1").arg(c, 8, 16, QLatin1Char('0'));
}

// Compares what the window holds in the parts that are not fully transparent with expected(p)
// for each window point p; the first difference and their number, or nothing.
QString Differences(const QImage &held, const std::function<QRgb(QPoint)> &expected,
                    int tolerance, bool opaque)
{
    if (held.size() != kImageSize)
        return QStringLiteral("the window holds %1 x %2 pixels")
            .arg(held.width())
            .arg(held.height());
    QString first;
    int count = 0;
    for (const QRect &part : {kOpaque, kHalf, kFaint}) {
        for (int y = part.top(); y <= part.bottom(); ++y) {
            for (int x = part.left(); x <= part.right(); ++x) {
                const QRgb got = held.pixel(x, y);
                const QRgb want = expected(QPoint(x, y));
                const bool alphaOk = !opaque || qAlpha(got) == 255;
                if (alphaOk && Near(got, want, tolerance))
                    continue;
                if (count++ == 0)
                    first = QStringLiteral("at (%1, %2) %3 instead of %4")
                                .arg(x)
                                .arg(y)
                                .arg(Hex(got), Hex(want));
            }
        }
    }
    if (count == 0)
        return {};
    return QStringLiteral("%1 pixels differ, first %2").arg(count).arg(first);
}

} // namespace

class TestX11Window : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void halfTransparentPartsShowTheDesktop_data();
    void halfTransparentPartsShowTheDesktop();
    void followsWallpaperAndCompositingManager();
    void dialogsOfferNoMinimiseOrMaximise_data();
    void dialogsOfferNoMinimiseOrMaximise();

private:
    xcb_window_t ClientOf(QWidget &window);
    // Waits until the window holds the pushed image over the desktop, and says what differs
    // when it does not come to.
    QString WaitForBlend(QWidget &window, const Desktop &desktop);
    void SetWallpaper(QPoint shift);

    std::optional<SuiteGuard> m_pinned;
    std::unique_ptr<XClient> m_x;
    QByteArray m_display;
    QTemporaryDir m_dir;
    QProcess m_compositor;
};

void TestX11Window::initTestCase()
{
    m_pinned.emplace("Asia/Shanghai", "C.UTF-8");
    const QByteArray session = qgetenv(kSessionVariable);
    if (session != "ready")
        QSKIP(session.constData());
    m_display = qgetenv("DISPLAY");
    m_x = std::make_unique<XClient>(m_display);
    QVERIFY(m_x->Ok());
    QVERIFY(m_dir.isValid());
}

void TestX11Window::cleanupTestCase()
{
    Stop(m_compositor);
    m_x.reset();
    m_pinned.reset();
}

void TestX11Window::cleanup()
{
    Stop(m_compositor);
}

xcb_window_t TestX11Window::ClientOf(QWidget &window)
{
    return xcb_window_t(window.winId());
}

QString TestX11Window::WaitForBlend(QWidget &window, const Desktop &desktop)
{
    const QImage pushed = PushedImage();
    QString differences;
    WaitFor(
        [&] {
            const xcb_window_t id = ClientOf(window);
            const QPoint origin = m_x->Origin(id);
            differences = Differences(
                m_x->Contents(id),
                [&](QPoint p) { return Over(pushed.pixel(p), desktop(origin + p)); }, 2, true);
            return differences.isEmpty();
        },
        5000);
    return differences;
}

// A wallpaper of the screen's size set by a wallpaper setter, the pattern shifted.
void TestX11Window::SetWallpaper(QPoint shift)
{
    const QString file =
        m_dir.filePath(QStringLiteral("wallpaper-%1-%2.png").arg(shift.x()).arg(shift.y()));
    QVERIFY(PatternImage(kScreen, shift).save(file));
    QProcess setter;
    setter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    setter.setStandardOutputFile(QProcess::nullDevice());
    setter.start(QStandardPaths::findExecutable(QStringLiteral("hsetroot")),
                 {QStringLiteral("-center"), file});
    QVERIFY(setter.waitForFinished());
    QCOMPARE(setter.exitCode(), 0);
}

void TestX11Window::halfTransparentPartsShowTheDesktop_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<Desktop>("desktop");

    QTest::newRow("a wallpaper of the screen's size")
        << QStringLiteral("wallpaper") << Desktop([](QPoint p) { return Pattern(p.x(), p.y()); });
    // Some setters leave a small picture that the X server tiles from the root's corner.
    QTest::newRow("a small picture, tiled") << QStringLiteral("tile") << Desktop([](QPoint p) {
        return Pattern(p.x() % 97, p.y() % 61);
    });
    QTest::newRow("no picture: the desktop's colour")
        << QStringLiteral("colour") << Desktop([](QPoint) { return qRgb(46, 139, 87); });
}

void TestX11Window::halfTransparentPartsShowTheDesktop()
{
    QFETCH(QString, setUp);
    QFETCH(Desktop, desktop);
    if (setUp == QLatin1String("wallpaper"))
        SetWallpaper({});
    else if (setUp == QLatin1String("tile"))
        m_x->SetRootPicture(PatternImage(QSize(97, 61)), m_display);
    else
        m_x->SetRootColour(qRgb(46, 139, 87));

    LayeredWindow window;
    window.Push(PushedImage(), QPoint(150, 120));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QString differences = WaitForBlend(window, desktop);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
    // The black text stays black: it can be read on any wallpaper.
    const QImage held = m_x->Contents(ClientOf(window));
    QCOMPARE(held.pixel(kText.center()), qRgb(0, 0, 0));

    // Moved by the window manager, as a drag by the handle does, it shows another part of the
    // desktop under it.
    constexpr uint32_t kPositionGiven = 1u << 8 | 1u << 9;
    constexpr uint32_t kFromUser = 2u << 12;
    m_x->SendToRoot(ClientOf(window), "_NET_MOVERESIZE_WINDOW",
                    {kPositionGiven | kFromUser, 433, 297, 0, 0});
    QVERIFY(WaitFor([&] { return m_x->Origin(ClientOf(window)) == QPoint(433, 297); }));
    differences = WaitForBlend(window, desktop);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
    // And pushed elsewhere by its owner.
    window.Push(PushedImage(), QPoint(611, 53));
    differences = WaitForBlend(window, desktop);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
}

void TestX11Window::followsWallpaperAndCompositingManager()
{
    if (!Missing({QStringLiteral("xcompmgr")}).isEmpty())
        QSKIP("xcompmgr is needed (scripts/setup.sh installs it)");
    SetWallpaper({});
    LayeredWindow window;
    window.Push(PushedImage(), QPoint(200, 150));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QString differences = WaitForBlend(window, [](QPoint p) { return Pattern(p.x(), p.y()); });
    QVERIFY2(differences.isEmpty(), qPrintable(differences));

    // A new wallpaper, the window left alone.
    SetWallpaper({31, 17});
    const Desktop shifted = [](QPoint p) { return Pattern(p.x() + 31, p.y() + 17); };
    differences = WaitForBlend(window, shifted);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));

    // A compositing manager blends the window itself: the window holds the pushed pixels, alpha
    // and all, and the wallpaper is no longer kept.
    QVERIFY(StartTied(m_compositor, QStringLiteral("xcompmgr"), {}));
    const QImage pushed = PushedImage();
    WaitFor(
        [&] {
            differences = Differences(
                m_x->Contents(ClientOf(window)), [&](QPoint p) { return pushed.pixel(p); }, 0,
                false);
            const QImage held = m_x->Contents(ClientOf(window));
            if (differences.isEmpty() && qAlpha(held.pixel(kHalf.center())) != 128)
                differences = QStringLiteral("alpha %1 where 128 was pushed")
                                  .arg(qAlpha(held.pixel(kHalf.center())));
            return differences.isEmpty();
        },
        5000);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
    QVERIFY(!CurrentDesktopBackdrop());

    // Once it stops, the wallpaper shows under the window again.
    Stop(m_compositor);
    differences = WaitForBlend(window, shifted);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
}

void TestX11Window::dialogsOfferNoMinimiseOrMaximise_data()
{
    QTest::addColumn<bool>("messageBox");
    QTest::newRow("a dialog of the desk window") << false;
    QTest::newRow("a message box") << true;
}

void TestX11Window::dialogsOfferNoMinimiseOrMaximise()
{
    QFETCH(bool, messageBox);
    SetWallpaper({});
    LayeredWindow desk;
    desk.setWindowTitle(QStringLiteral("desk"));
    desk.Push(PushedImage(), QPoint(300, 300));
    desk.show();
    QVERIFY(QTest::qWaitForWindowExposed(&desk));

    // Looked at while the dialog runs its own loop, then closed.
    QStringList offered;
    uint32_t dialogState = 0;
    uint32_t deskState = 0;
    QTimer::singleShot(0, this, [&] {
        std::vector<xcb_window_t> found;
        WaitFor([&] {
            found = m_x->ClientsTitled(QByteArrayLiteral("quandel-dialog"));
            return !found.empty()
                && !m_x->Cardinals(found.front(), "_NET_WM_ALLOWED_ACTIONS").empty();
        });
        if (!found.empty()) {
            for (const char *action : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                       "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_CLOSE",
                                       "_NET_WM_ACTION_MOVE"})
                if (m_x->HasAtom(found.front(), "_NET_WM_ALLOWED_ACTIONS", action))
                    offered << QString::fromLatin1(action);
            // Asked to minimise all the same, neither the dialog nor the desk goes away.
            m_x->AskToMinimise(found.front());
            dialogState = m_x->WmState(found.front());
            deskState = m_x->WmState(ClientOf(desk));
        }
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    if (messageBox) {
        QCoreApplication::setApplicationName(QStringLiteral("quandel-dialog"));
        Messages::ShowMessage(QStringLiteral("消息"), &desk);
        QCoreApplication::setApplicationName(QString());
    } else {
        QDialog dialog(&desk);
        dialog.setWindowTitle(QStringLiteral("quandel-dialog"));
        dialog.setWindowModality(Qt::WindowModal);
        dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                              | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        PrepareDialogWindow(&dialog);
        dialog.resize(300, 200);
        dialog.exec();
    }
    QCOMPARE(offered, QStringList({QStringLiteral("_NET_WM_ACTION_CLOSE"),
                                   QStringLiteral("_NET_WM_ACTION_MOVE")}));
    QCOMPARE(dialogState, 1u);
    QCOMPARE(deskState, 1u);
}

// The tests run on an X server of their own: this process starts it with a window manager, runs
// itself on it as a child, and stops the server when the child is done, whatever its end.
int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet(kSessionVariable)) {
        QCoreApplication app(argc, argv);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        XSession session;
        const QStringList missing = XSession::MissingPrograms()
            + Missing({QStringLiteral("hsetroot")});
        QString error;
        if (!missing.isEmpty()) {
            env.insert(QString::fromLatin1(kSessionVariable),
                       missing.join(QStringLiteral(", "))
                           + QStringLiteral(" missing (scripts/setup.sh installs them)"));
        } else if (!session.Start(kScreen, &error)) {
            env.insert(QString::fromLatin1(kSessionVariable),
                       QStringLiteral("no X session: ") + error);
        } else {
            env.insert(QString::fromLatin1(kSessionVariable), QStringLiteral("ready"));
            env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(session.Display()));
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        }
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), app.arguments().mid(1));
        if (!child.waitForStarted() || !child.waitForFinished(-1))
            return 1;
        return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
    }
    QApplication app(argc, argv);
    TestX11Window test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_x11window.moc"
