#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <signal.h>
#include <sys/prctl.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// A private X server with a window manager for the tests that need real ones: Xvfb on a display
// it picks itself, openbox on it, and a small client of the test's own that reads and writes
// what the window manager and the programs left on the server.
namespace XSessionSupport {

constexpr int kWaitMs = 15000;
constexpr int kPollMs = 20;

// Polls check until it holds or ms pass; the events of the test's own program go on meanwhile.
template <typename Check>
bool WaitFor(Check check, int ms = kWaitMs)
{
    const QDeadlineTimer deadline(ms);
    while (!check()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(kPollMs);
    }
    return true;
}

// The environment of the built program under a test's X server: that display, Qt's xcb platform,
// and home with its own configuration, data, cache, runtime and temporary directories, so that
// nothing of the user's is read or written.
inline QProcessEnvironment ProgramEnvironment(const QString &display, const QTemporaryDir &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("TMPDIR"), home.filePath(QStringLiteral("tmp")));
    return env;
}

// Makes the runtime (private to the user, as XDG wants it) and temporary directories of
// ProgramEnvironment in home; false when one cannot be made.
inline bool MakeProgramHome(const QTemporaryDir &home)
{
    for (const char *dir : {"runtime", "tmp"})
        if (!QDir().mkpath(home.filePath(QString::fromLatin1(dir))))
            return false;
    return QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The programs that are not installed, of those given.
inline QStringList Missing(const QStringList &programs)
{
    QStringList missing;
    for (const QString &program : programs)
        if (QStandardPaths::findExecutable(program).isEmpty())
            missing << program;
    return missing;
}

// Ends a process of the test, politely first.
inline void Stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// Starts a process that the kernel ends when the test's process ends, however it ends (a
// crash, a time-out's kill), so that no server outlives a test.
inline bool StartTied(QProcess &process, const QString &program, const QStringList &arguments)
{
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process.start(QStandardPaths::findExecutable(program), arguments);
    return process.waitForStarted();
}

struct FreeReply
{
    void operator()(void *p) const { free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// A client of the test's server.
class XClient
{
public:
    explicit XClient(const QByteArray &display)
    {
        m_c = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(m_c))
            return;
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
    }
    ~XClient() { xcb_disconnect(m_c); }
    XClient(const XClient &) = delete;
    XClient &operator=(const XClient &) = delete;

    bool Ok() const { return m_screen != nullptr; }
    xcb_connection_t *Connection() const { return m_c; }
    xcb_window_t Root() const { return m_screen->root; }
    QSize ScreenSize() const { return {m_screen->width_in_pixels, m_screen->height_in_pixels}; }

    xcb_atom_t Atom(const char *name)
    {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, uint16_t(strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    std::vector<uint32_t> Cardinals(xcb_window_t window, const char *property,
                                    xcb_atom_t type = XCB_ATOM_ANY)
    {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, window, Atom(property), type, 0, 4096), nullptr));
        std::vector<uint32_t> values;
        if (reply && reply->format == 32) {
            const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
            values.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
        }
        return values;
    }

    QByteArray Text(xcb_window_t window, const char *property)
    {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, window, Atom(property), XCB_ATOM_ANY, 0, 4096),
            nullptr));
        if (!reply || reply->format != 8)
            return {};
        return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    }

    bool HasAtom(xcb_window_t window, const char *property, const char *atom)
    {
        const auto atoms = Cardinals(window, property, XCB_ATOM_ATOM);
        return std::find(atoms.begin(), atoms.end(), Atom(atom)) != atoms.end();
    }

    // The managed client windows titled title, in the window manager's list.
    std::vector<xcb_window_t> ClientsTitled(const QByteArray &title)
    {
        std::vector<xcb_window_t> found;
        for (const uint32_t window : Cardinals(Root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW))
            if (Text(window, "_NET_WM_NAME") == title)
                found.push_back(window);
        return found;
    }

    // ICCCM WM_STATE: 1 normal, 3 iconic, 0 when the window manager has none on the window.
    uint32_t WmState(xcb_window_t window)
    {
        const auto state = Cardinals(window, "WM_STATE");
        return state.empty() ? 0 : state.front();
    }

    // Where a window's top left corner stands on the screen.
    QPoint Origin(xcb_window_t window)
    {
        Reply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
            m_c, xcb_translate_coordinates(m_c, window, Root(), 0, 0), nullptr));
        return reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint();
    }

    // What a window holds, as the X server has it: premultiplied ARGB for a window of depth
    // 32, opaque RGB for one of depth 24. Null for other depths.
    QImage Contents(xcb_window_t window)
    {
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr));
        if (!geometry || (geometry->depth != 32 && geometry->depth != 24))
            return {};
        const int w = geometry->width;
        const int h = geometry->height;
        Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
            m_c,
            xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(w),
                          uint16_t(h), ~0u),
            nullptr));
        if (!reply || xcb_get_image_data_length(reply.get()) < w * h * 4)
            return {};
        QImage image(w, h,
                     geometry->depth == 32 ? QImage::Format_ARGB32_Premultiplied
                                           : QImage::Format_RGB32);
        const uint8_t *data = xcb_get_image_data(reply.get());
        for (int y = 0; y < h; ++y) {
            memcpy(image.scanLine(y), data + std::ptrdiff_t(y) * w * 4, size_t(w) * 4);
            if (geometry->depth == 24) {
                auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
                for (int x = 0; x < w; ++x)
                    line[x] |= 0xff000000u;
            }
        }
        return image;
    }

    void SendToRoot(xcb_window_t window, const char *message, std::array<uint32_t, 5> data)
    {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = Atom(message);
        std::copy(data.begin(), data.end(), event.data.data32);
        xcb_send_event(m_c, 0, Root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
        xcb_flush(m_c);
    }

    // Asks the window manager to minimise a window (ICCCM WM_CHANGE_STATE, IconicState) and
    // returns once it has dealt with the request.
    void AskToMinimise(xcb_window_t window)
    {
        constexpr uint32_t kIconicState = 3;
        SendToRoot(window, "WM_CHANGE_STATE", {kIconicState, 0, 0, 0, 0});
        Sync();
    }

    // Returns once the window manager has handled what was sent before: it answers a request
    // for frame extents of a window it does not manage only from its main loop.
    void Sync()
    {
        const xcb_window_t probe = CreateWindow(QByteArrayLiteral("sync"), false);
        WaitFor([&] {
            SendToRoot(probe, "_NET_REQUEST_FRAME_EXTENTS", {0, 0, 0, 0, 0});
            return !Cardinals(probe, "_NET_FRAME_EXTENTS").empty();
        });
        xcb_destroy_window(m_c, probe);
        xcb_flush(m_c);
    }

    void MovePointer(QPoint to)
    {
        xcb_warp_pointer(m_c, XCB_WINDOW_NONE, Root(), 0, 0, 0, 0, int16_t(to.x()),
                         int16_t(to.y()));
        xcb_flush(m_c);
    }

    void SetTitle(xcb_window_t window, const QByteArray &title)
    {
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_NAME"),
                            Atom("UTF8_STRING"), 8, uint32_t(title.size()), title.constData());
        xcb_flush(m_c);
    }

    // A plain top-level window: the window of another program.
    xcb_window_t CreateWindow(const QByteArray &title, bool mapped = true,
                              QRect place = QRect(100, 100, 400, 300), uint32_t colour = 0)
    {
        const xcb_window_t window = xcb_generate_id(m_c);
        const uint32_t values[] = {colour};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, Root(), int16_t(place.x()),
                          int16_t(place.y()), uint16_t(place.width()), uint16_t(place.height()),
                          0, XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual,
                          XCB_CW_BACK_PIXEL, values);
        SetTitle(window, title);
        if (mapped)
            xcb_map_window(m_c, window);
        xcb_flush(m_c);
        return window;
    }

    // The desktop without a picture: the root window's background colour set, the picture
    // properties that wallpaper setters leave removed.
    void SetRootColour(QRgb colour)
    {
        const uint32_t pixel = colour & 0xffffffu;
        xcb_change_window_attributes(m_c, Root(), XCB_CW_BACK_PIXEL, &pixel);
        xcb_clear_area(m_c, 0, Root(), 0, 0, 0, 0);
        for (const char *property : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"})
            xcb_delete_property(m_c, Root(), Atom(property));
        xcb_flush(m_c);
    }

    // A picture of the root window's depth (24) as the root's background and its picture
    // properties, as wallpaper setters leave them: made on a connection of its own whose
    // resources outlive it, since the next wallpaper setter ends that connection's client.
    void SetRootPicture(const QImage &picture, const QByteArray &display)
    {
        XClient setter(display);
        xcb_connection_t *c = setter.Connection();
        const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
        const xcb_pixmap_t pixmap = xcb_generate_id(c);
        xcb_create_pixmap(c, m_screen->root_depth, pixmap, Root(), uint16_t(rgb.width()),
                          uint16_t(rgb.height()));
        const xcb_gcontext_t gc = xcb_generate_id(c);
        xcb_create_gc(c, gc, pixmap, 0, nullptr);
        for (int y = 0; y < rgb.height(); ++y)
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(rgb.width()), 1, 0,
                          int16_t(y), 0, m_screen->root_depth, uint32_t(rgb.width()) * 4,
                          rgb.constScanLine(y));
        xcb_free_gc(c, gc);
        xcb_change_window_attributes(c, Root(), XCB_CW_BACK_PIXMAP, &pixmap);
        xcb_clear_area(c, 0, Root(), 0, 0, 0, 0);
        for (const char *property : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"})
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, Root(), setter.Atom(property),
                                XCB_ATOM_PIXMAP, 32, 1, &pixmap);
        xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
        Reply<xcb_get_input_focus_reply_t> sync(
            xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }

private:
    xcb_connection_t *m_c = nullptr;
    const xcb_screen_t *m_screen = nullptr;
};

// Xvfb and openbox, started by Start and stopped when the session goes.
class XSession
{
public:
    XSession() = default;
    ~XSession()
    {
        m_client.reset();
        Stop(m_wm);
        Stop(m_server);
    }
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    static QStringList MissingPrograms()
    {
        return Missing({QStringLiteral("Xvfb"), QStringLiteral("openbox")});
    }

    // Starts the server with a screen of the size given and the window manager, and returns
    // once the window manager answers. On failure, error says why.
    bool Start(QSize screen, QString *error)
    {
        // The server picks a free display itself and names it on its output once it is ready.
        if (!StartTied(m_server, QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")})) {
            *error = m_server.errorString();
            return false;
        }
        QByteArray number;
        WaitFor([&] {
            number += m_server.readAllStandardOutput();
            return number.endsWith('\n') || m_server.state() != QProcess::Running;
        });
        if (m_server.state() != QProcess::Running || !number.endsWith('\n')) {
            *error = QString::fromLocal8Bit(m_server.readAllStandardError());
            return false;
        }
        m_display = ':' + number.trimmed();
        m_client = std::make_unique<XClient>(m_display);
        if (!m_client->Ok()) {
            *error = QStringLiteral("no connection to ") + QString::fromLatin1(m_display);
            return false;
        }

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
        m_wm.setProcessEnvironment(env);
        m_wm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_wm.setStandardOutputFile(QProcess::nullDevice());
        if (!StartTied(m_wm, QStringLiteral("openbox"), {})) {
            *error = m_wm.errorString();
            return false;
        }
        // A window mapped while openbox is still starting can go unmanaged.
        const xcb_window_t probe = m_client->CreateWindow(QByteArrayLiteral("probe"), false);
        const bool answered = WaitFor([&] {
            m_client->SendToRoot(probe, "_NET_REQUEST_FRAME_EXTENTS", {0, 0, 0, 0, 0});
            return !m_client->Cardinals(probe, "_NET_FRAME_EXTENTS").empty();
        });
        xcb_destroy_window(m_client->Connection(), probe);
        xcb_flush(m_client->Connection());
        if (!answered)
            *error = QStringLiteral("openbox did not answer");
        return answered;
    }

    const QByteArray &Display() const { return m_display; }
    XClient &Client() { return *m_client; }

private:
    QProcess m_server;
    QProcess m_wm;
    QByteArray m_display;
    std::unique_ptr<XClient> m_client;
};

} // namespace XSessionSupport
