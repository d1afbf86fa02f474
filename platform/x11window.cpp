#include "platform/x11window.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

xcb_connection_t *Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t *c, const char *name)
{
    const auto cookie = xcb_intern_atom(c, 0, uint16_t(strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

std::vector<xcb_atom_t> States(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property)
{
    std::vector<xcb_atom_t> atoms;
    const auto cookie = xcb_get_property(c, 0, window, property, XCB_ATOM_ATOM, 0, 1024);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(c, cookie, nullptr);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto *data = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return atoms;
}

// The Motif window-manager hints: which functions and decorations the window asks for.
constexpr uint32_t kMwmHintsFunctions = 1u << 0;
constexpr uint32_t kMwmHintsDecorations = 1u << 1;
constexpr uint32_t kMwmFuncMove = 1u << 2;
constexpr uint32_t kMwmDecorBorder = 1u << 1;
constexpr uint32_t kMwmDecorTitle = 1u << 3;
constexpr uint32_t kMwmDecorMenu = 1u << 4;

xcb_atom_t FrameExtentsAtom(xcb_connection_t *c)
{
    static const xcb_atom_t atom = Atom(c, "_NET_FRAME_EXTENTS");
    return atom;
}

// Hands the window manager's frame announcements to the windows that watch for them. Qt selects
// property changes on its top-level windows, so the events pass through here.
class FrameWatch final : public QAbstractNativeEventFilter
{
public:
    static FrameWatch &Instance()
    {
        static FrameWatch watch;
        return watch;
    }

    void Add(QWidget *window, xcb_window_t id, std::function<void()> changed)
    {
        if (!m_installed) {
            qApp->installNativeEventFilter(this);
            m_installed = true;
        }
        m_windows[id] = {QPointer<QWidget>(window), std::move(changed)};
        QObject::connect(window, &QObject::destroyed, [this, id] { m_windows.erase(id); });
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        const auto found = m_windows.find(notify->window);
        if (found == m_windows.end() || !found->second.window)
            return false;
        xcb_connection_t *c = Connection();
        if (!c || notify->atom != FrameExtentsAtom(c))
            return false;
        // Queued: the watcher moves windows, which must not happen inside Qt's event dispatch.
        QMetaObject::invokeMethod(found->second.window.data(), found->second.changed,
                                  Qt::QueuedConnection);
        return false;
    }

private:
    struct Watched
    {
        QPointer<QWidget> window;
        std::function<void()> changed;
    };
    std::unordered_map<xcb_window_t, Watched> m_windows;
    bool m_installed = false;
};

} // namespace

void PrepareDeskWindow(QWidget *window)
{
    xcb_connection_t *c = Connection();
    if (!c || !window)
        return;
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
    std::vector<xcb_atom_t> atoms = States(c, id, state);
    for (const char *name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t atom = Atom(c, name);
        if (atom != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), atom) == atoms.end())
            atoms.push_back(atom);
    }
    // Qt merges its own states into what the property holds when it maps the window.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        uint32_t(atoms.size()), atoms.data());
    xcb_flush(c);
}

bool HasSkipTaskbarState(QWidget *window)
{
    xcb_connection_t *c = Connection();
    if (!c || !window)
        return false;
    const std::vector<xcb_atom_t> atoms =
        States(c, xcb_window_t(window->winId()), Atom(c, "_NET_WM_STATE"));
    const xcb_atom_t skip = Atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    return std::find(atoms.begin(), atoms.end(), skip) != atoms.end();
}

void PreparePopupWindow(QWidget *window)
{
    xcb_connection_t *c = Connection();
    if (!c || !window)
        return;
    const auto id = xcb_window_t(window->winId());

    const xcb_atom_t motif = Atom(c, "_MOTIF_WM_HINTS");
    // flags, functions, decorations, input mode, status
    const std::array<uint32_t, 5> hints = {kMwmHintsFunctions | kMwmHintsDecorations, kMwmFuncMove,
                                           kMwmDecorBorder | kMwmDecorTitle | kMwmDecorMenu, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, motif, motif, 32, uint32_t(hints.size()),
                        hints.data());

    // The first type a window manager knows is the one it uses.
    const std::array<xcb_atom_t, 2> types = {Atom(c, "_NET_WM_WINDOW_TYPE_TOOLBAR"),
                                             Atom(c, "_NET_WM_WINDOW_TYPE_UTILITY")};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, Atom(c, "_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, uint32_t(types.size()), types.data());
    xcb_flush(c);
}

std::optional<QMargins> AnnouncedFrameMargins(const QWidget *window)
{
    xcb_connection_t *c = Connection();
    if (!c || !window || !window->testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    const auto cookie = xcb_get_property(c, 0, xcb_window_t(window->winId()), FrameExtentsAtom(c),
                                         XCB_ATOM_CARDINAL, 0, 4);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(c, cookie, nullptr);
    std::optional<QMargins> margins;
    if (reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 32
        && xcb_get_property_value_length(reply) == 16) {
        // left, right, top, bottom
        const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        margins = QMargins(int(data[0]), int(data[2]), int(data[1]), int(data[3]));
    }
    free(reply);
    return margins;
}

void WatchFrameMargins(QWidget *window, std::function<void()> changed)
{
    if (!Connection() || !window)
        return;
    FrameWatch::Instance().Add(window, xcb_window_t(window->winId()), std::move(changed));
}
