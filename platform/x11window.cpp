#include "platform/x11window.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QSysInfo>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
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
constexpr uint32_t kMwmFuncClose = 1u << 5;
constexpr uint32_t kMwmDecorBorder = 1u << 1;
constexpr uint32_t kMwmDecorTitle = 1u << 3;
constexpr uint32_t kMwmDecorMenu = 1u << 4;

// The Motif hints of a window: flags, functions, decorations, input mode, status.
void SetMotifHints(xcb_connection_t *c, xcb_window_t window, uint32_t functions,
                   uint32_t decorations)
{
    const xcb_atom_t motif = Atom(c, "_MOTIF_WM_HINTS");
    const std::array<uint32_t, 5> hints = {kMwmHintsFunctions | kMwmHintsDecorations, functions,
                                           decorations, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, motif, motif, 32,
                        uint32_t(hints.size()), hints.data());
}

// The window types in order of preference: a window manager uses the first it knows.
void SetWindowTypes(xcb_connection_t *c, xcb_window_t window,
                    std::initializer_list<const char *> names)
{
    std::vector<xcb_atom_t> types;
    for (const char *name : names)
        types.push_back(Atom(c, name));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, Atom(c, "_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, uint32_t(types.size()), types.data());
}

template <typename T>
using Reply = std::unique_ptr<T, decltype(&free)>;

template <typename T>
Reply<T> Owned(T *reply)
{
    return Reply<T>(reply, &free);
}

// An error of a request whose reply is waited for is taken here, so that an expected one (a
// picture gone meanwhile) does not reach the toolkit's error log.
struct TakenError
{
    xcb_generic_error_t *error = nullptr;
    ~TakenError() { free(error); }
    xcb_generic_error_t **operator&() { return &error; }
};

// The screen Qt's connection uses by default, and its number.
struct DefaultScreen
{
    const xcb_screen_t *screen = nullptr;
    int number = 0;
};

DefaultScreen ScreenOf(xcb_connection_t *c)
{
    int number = 0;
    char *host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &number) == 0)
        number = 0;
    free(host);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem; ++i, xcb_screen_next(&it))
        if (i == number)
            return {it.data, number};
    it = xcb_setup_roots_iterator(xcb_get_setup(c));
    return {it.rem ? it.data : nullptr, 0};
}

// XFixes, which tells when a selection changes hands: only the two requests the desktop watch
// needs, sent through the core library, as the extension's own client library is not linked
// (their layout is fixed by the protocol, version 1).
xcb_extension_t g_xfixes = {"XFIXES", 0};
constexpr uint8_t kXFixesQueryVersion = 0;
constexpr uint8_t kXFixesSelectSelectionInput = 2;
constexpr uint8_t kXFixesSelectionNotify = 0; // counted from the extension's first event
// The owner set, the owner's window destroyed, the owner's connection closed.
constexpr uint32_t kXFixesSelectionChanges = 1u | 2u | 4u;

struct XFixesQueryVersionRequest
{
    uint8_t majorOpcode, minorOpcode;
    uint16_t length;
    uint32_t majorVersion, minorVersion;
};

struct XFixesSelectSelectionInputRequest
{
    uint8_t majorOpcode, minorOpcode;
    uint16_t length;
    uint32_t window, selection, eventMask;
};

struct XFixesSelectionNotifyEvent
{
    uint8_t responseType, subtype;
    uint16_t sequence;
    uint32_t window, owner, selection, timestamp, selectionTimestamp;
    uint8_t pad[8];
};
static_assert(sizeof(XFixesSelectionNotifyEvent) == 32);

// Sends one request of the extension; the library fills in the opcode and the length.
unsigned int SendXFixes(xcb_connection_t *c, uint8_t opcode, bool hasReply, void *request,
                        size_t size)
{
    const xcb_protocol_request_t info = {1, &g_xfixes, opcode, uint8_t(hasReply ? 0 : 1)};
    // The library uses the two entries before the request's own.
    std::array<iovec, 3> parts{};
    parts[2].iov_base = request;
    parts[2].iov_len = size;
    return xcb_send_request(c, hasReply ? XCB_REQUEST_CHECKED : 0, parts.data() + 2, &info);
}

// Whether the extension is there, and its first event's code. Asking for a version is the
// extension's first duty; a high one is asked, so that what the toolkit negotiated on the same
// connection is never lowered.
std::optional<uint8_t> StartXFixes(xcb_connection_t *c)
{
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c, &g_xfixes);
    if (!extension || !extension->present)
        return std::nullopt;
    XFixesQueryVersionRequest version = {0, 0, 0, 99, 0};
    const unsigned int sequence =
        SendXFixes(c, kXFixesQueryVersion, true, &version, sizeof version);
    xcb_generic_error_t *error = nullptr;
    free(xcb_wait_for_reply(c, sequence, &error));
    if (error) {
        free(error);
        return std::nullopt;
    }
    return extension->first_event;
}

// The pixels of a drawable of the screen in the format of the given depth, as an image with
// opaque pixels; null for pixel formats other than 16 and 32 bits of true colour with the usual
// masks, or when the drawable is gone. Read in bands, so the server's reply stays small.
QImage ReadPixels(xcb_connection_t *c, const xcb_screen_t *screen, xcb_drawable_t drawable,
                  QSize size, uint8_t depth)
{
    if (size.isEmpty() || QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        return {};
    const xcb_setup_t *setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return {};
    int bitsPerPixel = 0;
    int scanlinePad = 0;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == depth) {
            bitsPerPixel = it.data->bits_per_pixel;
            scanlinePad = it.data->scanline_pad;
        }
    }
    const xcb_visualtype_t *visual = nullptr;
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem && !visual;
         xcb_depth_next(&d)) {
        if (d.data->depth != depth)
            continue;
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR
                || v.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR) {
                visual = v.data;
                break;
            }
        }
    }
    QImage::Format format = QImage::Format_Invalid;
    if (visual && bitsPerPixel == 32 && visual->red_mask == 0xff0000
        && visual->green_mask == 0xff00 && visual->blue_mask == 0xff)
        format = QImage::Format_RGB32;
    else if (visual && bitsPerPixel == 16 && visual->red_mask == 0xf800
             && visual->green_mask == 0x07e0 && visual->blue_mask == 0x001f)
        format = QImage::Format_RGB16;
    if (format == QImage::Format_Invalid || scanlinePad <= 0)
        return {};

    QImage image(size, format);
    if (image.isNull())
        return {};
    const int rowBytes = ((size.width() * bitsPerPixel + scanlinePad - 1) / scanlinePad)
        * scanlinePad / 8;
    const int bandRows = std::clamp((4 << 20) / rowBytes, 1, size.height());
    for (int top = 0; top < size.height(); top += bandRows) {
        const int rows = std::min(bandRows, size.height() - top);
        TakenError error;
        const auto reply = Owned(xcb_get_image_reply(
            c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, 0, int16_t(top),
                          uint16_t(size.width()), uint16_t(rows), ~0u),
            &error));
        if (!reply || xcb_get_image_data_length(reply.get()) < rowBytes * rows)
            return {};
        const uint8_t *data = xcb_get_image_data(reply.get());
        const int copied = size.width() * bitsPerPixel / 8;
        for (int y = 0; y < rows; ++y)
            memcpy(image.scanLine(top + y), data + std::ptrdiff_t(y) * rowBytes, size_t(copied));
    }
    if (format == QImage::Format_RGB32) {
        // The byte above the colour is undefined in a picture of depth 24; the image format
        // wants it opaque.
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] |= 0xff000000u;
        }
        return image;
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

// The root window's colour where it shows no picture: the X protocol has no request for a
// window's background, so a window of one pixel that takes its parent's background is put at
// the root's corner for a moment and read. It shows what the root shows there, so nothing
// changes on the screen.
std::optional<QRgb> RootColour(xcb_connection_t *c, const xcb_screen_t *screen)
{
    const xcb_window_t probe = xcb_generate_id(c);
    const std::array<uint32_t, 2> values = {XCB_BACK_PIXMAP_PARENT_RELATIVE, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values.data());
    xcb_map_window(c, probe);
    const QImage pixel = ReadPixels(c, screen, probe, QSize(1, 1), screen->root_depth);
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    if (pixel.isNull())
        return std::nullopt;
    return pixel.pixel(0, 0);
}

// Hands the desktop's changes to the windows that draw it under themselves, and keeps what was
// last read of it. Qt selects property changes on the root window too; the mask is extended,
// never replaced.
class DesktopWatch final : public QAbstractNativeEventFilter
{
public:
    static DesktopWatch &Instance()
    {
        static DesktopWatch watch;
        return watch;
    }

    std::optional<DesktopBackdrop> Backdrop()
    {
        xcb_connection_t *c = Connection();
        if (!c || !Start(c))
            return std::nullopt;
        if (!m_known) {
            m_known = true;
            m_backdrop.reset();
            if (!IsCompositing(c))
                m_backdrop = Read(c);
        }
        return m_backdrop;
    }

    void Add(QWidget *window, std::function<void()> changed)
    {
        xcb_connection_t *c = Connection();
        if (!c || !Start(c))
            return;
        m_watchers.push_back({window, QPointer<QWidget>(window), std::move(changed)});
        QObject::connect(window, &QObject::destroyed, [this, window] {
            std::erase_if(m_watchers, [window](const Watcher &w) { return w.key == window; });
        });
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const uint8_t type = event->response_type & 0x7f;
        bool changed = false;
        if (type == XCB_PROPERTY_NOTIFY) {
            const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            changed = notify->window == m_root
                && (notify->atom == m_rootPicture || notify->atom == m_setRootPicture
                    || notify->atom == m_setRootId);
        } else if (m_xfixesEvent && type == *m_xfixesEvent + kXFixesSelectionNotify) {
            const auto *notify = reinterpret_cast<const XFixesSelectionNotifyEvent *>(event);
            changed = notify->selection == m_compositorSelection;
        }
        if (changed) {
            // Read again when next asked; what was kept goes at once.
            m_known = false;
            m_backdrop.reset();
            for (const Watcher &w : m_watchers)
                if (w.window)
                    QMetaObject::invokeMethod(w.window.data(), w.changed, Qt::QueuedConnection);
        }
        return false;
    }

private:
    struct Watcher
    {
        const QWidget *key; // still there when the window is being destroyed
        QPointer<QWidget> window;
        std::function<void()> changed;
    };

    bool Start(xcb_connection_t *c)
    {
        if (m_started)
            return m_screen != nullptr;
        m_started = true;
        const DefaultScreen screen = ScreenOf(c);
        if (!screen.screen)
            return false;
        m_screen = screen.screen;
        m_root = m_screen->root;
        m_rootPicture = Atom(c, "_XROOTPMAP_ID");
        m_setRootPicture = Atom(c, "ESETROOT_PMAP_ID");
        m_setRootId = Atom(c, "_XSETROOT_ID");
        const QByteArray selection = "_NET_WM_CM_S" + QByteArray::number(screen.number);
        m_compositorSelection = Atom(c, selection.constData());

        const auto attributes = Owned(xcb_get_window_attributes_reply(
            c, xcb_get_window_attributes(c, m_root), nullptr));
        const uint32_t mask = (attributes ? attributes->your_event_mask : 0)
            | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c, m_root, XCB_CW_EVENT_MASK, &mask);

        m_xfixesEvent = StartXFixes(c);
        if (m_xfixesEvent) {
            XFixesSelectSelectionInputRequest select = {
                0, 0, 0, m_root, m_compositorSelection, kXFixesSelectionChanges};
            SendXFixes(c, kXFixesSelectSelectionInput, false, &select, sizeof select);
        }
        xcb_flush(c);
        qApp->installNativeEventFilter(this);
        return true;
    }

    bool IsCompositing(xcb_connection_t *c) const
    {
        const auto owner = Owned(xcb_get_selection_owner_reply(
            c, xcb_get_selection_owner(c, m_compositorSelection), nullptr));
        return owner && owner->owner != XCB_WINDOW_NONE;
    }

    // The root window's picture, or its colour.
    DesktopBackdrop Read(xcb_connection_t *c) const
    {
        DesktopBackdrop backdrop;
        const QSize rootSize(m_screen->width_in_pixels, m_screen->height_in_pixels);
        for (const xcb_atom_t property : {m_rootPicture, m_setRootPicture}) {
            const auto reply = Owned(xcb_get_property_reply(
                c, xcb_get_property(c, 0, m_root, property, XCB_ATOM_PIXMAP, 0, 1), nullptr));
            if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
                continue;
            const auto pixmap =
                *static_cast<const xcb_pixmap_t *>(xcb_get_property_value(reply.get()));
            TakenError error;
            const auto geometry =
                Owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, pixmap), &error));
            if (!geometry)
                continue; // a stale property: the picture is gone
            // Beyond the root window nothing of a larger picture shows.
            const QSize size(std::min<int>(geometry->width, rootSize.width()),
                             std::min<int>(geometry->height, rootSize.height()));
            const QImage picture = ReadPixels(c, m_screen, pixmap, size, geometry->depth);
            if (picture.isNull())
                continue;
            if (picture.size() == rootSize) {
                backdrop.picture = picture;
            } else {
                // The X server tiles a smaller picture from the root's origin.
                backdrop.picture = QImage(rootSize, QImage::Format_RGB32);
                QPainter painter(&backdrop.picture);
                painter.fillRect(backdrop.picture.rect(), QBrush(picture));
            }
            return backdrop;
        }
        backdrop.colour = RootColour(c, m_screen).value_or(qRgb(0, 0, 0));
        return backdrop;
    }

    bool m_started = false;
    const xcb_screen_t *m_screen = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_rootPicture = 0;
    xcb_atom_t m_setRootPicture = 0;
    xcb_atom_t m_setRootId = 0;
    xcb_atom_t m_compositorSelection = 0;
    std::optional<uint8_t> m_xfixesEvent;
    bool m_known = false;
    std::optional<DesktopBackdrop> m_backdrop;
    std::vector<Watcher> m_watchers;
};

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
    SetMotifHints(c, id, kMwmFuncMove, kMwmDecorBorder | kMwmDecorTitle | kMwmDecorMenu);
    SetWindowTypes(c, id, {"_NET_WM_WINDOW_TYPE_TOOLBAR", "_NET_WM_WINDOW_TYPE_UTILITY"});
    xcb_flush(c);
}

void PrepareDialogWindow(QWidget *dialog)
{
    xcb_connection_t *c = Connection();
    if (!c || !dialog)
        return;
    const auto id = xcb_window_t(dialog->winId());
    SetMotifHints(c, id, kMwmFuncMove | kMwmFuncClose,
                  kMwmDecorBorder | kMwmDecorTitle | kMwmDecorMenu);
    SetWindowTypes(c, id, {"_NET_WM_WINDOW_TYPE_TOOLBAR", "_NET_WM_WINDOW_TYPE_DIALOG"});
    xcb_flush(c);
}

bool StartWindowManagerMove(QWidget *window, QPoint pressPos)
{
    if (!window)
        return false;
    xcb_connection_t *c = Connection();
    if (!c) {
        QWindow *handle = window->windowHandle();
        return handle && handle->startSystemMove();
    }
    const xcb_screen_t *screen = ScreenOf(c).screen;
    if (!screen || !window->testAttribute(Qt::WA_WState_Created))
        return false;
    const xcb_atom_t moveResize = Atom(c, "_NET_WM_MOVERESIZE");
    const std::vector<xcb_atom_t> supported =
        States(c, screen->root, Atom(c, "_NET_SUPPORTED"));
    if (std::find(supported.begin(), supported.end(), moveResize) == supported.end())
        return false;
    const auto pointer =
        Owned(xcb_query_pointer_reply(c, xcb_query_pointer(c, screen->root), nullptr));
    if (!pointer || !(pointer->mask & XCB_KEY_BUT_MASK_BUTTON_1))
        return false;

    // The window manager grabs the pointer for the move, which the press's own grab would
    // prevent.
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    const QPointF from = QPointF(pressPos) * window->devicePixelRatioF();
    constexpr uint32_t kMove = 8;
    constexpr uint32_t kLeftButton = 1;
    constexpr uint32_t kFromApplication = 1;
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window->winId());
    event.type = moveResize;
    event.data.data32[0] = uint32_t(qRound(from.x()));
    event.data.data32[1] = uint32_t(qRound(from.y()));
    event.data.data32[2] = kMove;
    event.data.data32[3] = kLeftButton;
    event.data.data32[4] = kFromApplication;
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(c);
    return true;
}

std::optional<QPoint> WindowPositionNow(QWidget *window)
{
    xcb_connection_t *c = Connection();
    const xcb_screen_t *screen = c ? ScreenOf(c).screen : nullptr;
    if (!screen || !window || !window->testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    const auto reply = Owned(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, xcb_window_t(window->winId()), screen->root, 0, 0),
        nullptr));
    if (!reply)
        return std::nullopt;
    return (QPointF(reply->dst_x, reply->dst_y) / window->devicePixelRatioF()).toPoint();
}

std::optional<DesktopBackdrop> CurrentDesktopBackdrop()
{
    return DesktopWatch::Instance().Backdrop();
}

void WatchDesktopBackdrop(QWidget *window, std::function<void()> changed)
{
    if (window)
        DesktopWatch::Instance().Add(window, std::move(changed));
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
