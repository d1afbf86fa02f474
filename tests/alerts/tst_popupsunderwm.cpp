#include "platform/database.h"
#include "store/planstatements.h"
#include "store/planstore.h"
#include "store/reminderstore.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// The built program with due reminders on a real X server, under openbox with a tint2 panel of
// 30 pixels along the bottom of a 1920 x 1080 screen, beside a window of another program that
// the user types in. What the window manager makes of the popups is read back from the server.
namespace {

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kPanelHeight = 30;
constexpr int kGap = 10;
constexpr int kWaitMs = 15000;
constexpr int kPollMs = 20;

const char *const kPanelConfig = R"(panel_items = C
panel_size = 100% 30
panel_margin = 0 0
panel_padding = 0 0 0
panel_position = bottom center horizontal
panel_layer = top
panel_monitor = all
strut_policy = follow_size
panel_dock = 0
autohide = 0
time1_format = %H:%M
)";

struct Reply
{
    void operator()(void *p) const { free(p); }
};
template <typename T>
using ReplyPtr = std::unique_ptr<T, Reply>;

// A small client of the test's X server: reads what the window manager wrote.
class XClient
{
public:
    explicit XClient(const QByteArray &display)
    {
        m_c = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(m_c))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~XClient() { xcb_disconnect(m_c); }
    XClient(const XClient &) = delete;
    XClient &operator=(const XClient &) = delete;

    bool Ok() const { return m_root != 0; }
    xcb_window_t Root() const { return m_root; }
    xcb_connection_t *Connection() const { return m_c; }

    xcb_atom_t Atom(const char *name)
    {
        ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, uint16_t(strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    std::vector<uint32_t> Cardinals(xcb_window_t window, const char *property,
                                    xcb_atom_t type = XCB_ATOM_ANY)
    {
        ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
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
        ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, window, Atom(property), XCB_ATOM_ANY, 0, 4096),
            nullptr));
        if (!reply || reply->format != 8)
            return {};
        return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    }

    xcb_window_t ActiveWindow()
    {
        const auto active = Cardinals(m_root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
        return active.empty() ? 0 : active.front();
    }

    // The managed client windows titled title, in the window manager's list.
    std::vector<xcb_window_t> ClientsTitled(const QByteArray &title)
    {
        std::vector<xcb_window_t> found;
        for (const uint32_t window : Cardinals(m_root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW))
            if (Text(window, "_NET_WM_NAME") == title)
                found.push_back(window);
        return found;
    }

    // The rectangle of the window manager's frame around a client: its top-level ancestor.
    QRect FrameOf(xcb_window_t window)
    {
        ReplyPtr<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, TopLevel(window)), nullptr));
        if (!geometry)
            return {};
        const int border = geometry->border_width;
        return QRect(geometry->x, geometry->y, geometry->width + 2 * border,
                     geometry->height + 2 * border);
    }

    // Whether the window manager has put a frame around the client.
    bool Framed(xcb_window_t window) { return TopLevel(window) != window; }

    // ICCCM WM_STATE: 1 normal, 3 iconic, 0 when the window manager has none on the window.
    uint32_t WmState(xcb_window_t window)
    {
        const auto state = Cardinals(window, "WM_STATE");
        return state.empty() ? 0 : state.front();
    }

    void SendToRoot(xcb_window_t window, const char *message, std::array<uint32_t, 5> data)
    {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = Atom(message);
        std::copy(data.begin(), data.end(), event.data.data32);
        xcb_send_event(m_c, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
        xcb_flush(m_c);
    }

    void MovePointer(QPoint to)
    {
        xcb_warp_pointer(m_c, XCB_WINDOW_NONE, m_root, 0, 0, 0, 0, int16_t(to.x()), int16_t(to.y()));
        xcb_flush(m_c);
    }

    void SetTitle(xcb_window_t window, const QByteArray &title)
    {
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_NAME"),
                            Atom("UTF8_STRING"), 8, uint32_t(title.size()), title.constData());
        xcb_flush(m_c);
    }

    // A plain top-level window: the window of another program.
    xcb_window_t CreateWindow(const QByteArray &title, bool mapped = true)
    {
        const xcb_window_t window = xcb_generate_id(m_c);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, m_root, 100, 100, 400, 300, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        SetTitle(window, title);
        if (mapped)
            xcb_map_window(m_c, window);
        xcb_flush(m_c);
        return window;
    }

private:
    xcb_window_t TopLevel(xcb_window_t window)
    {
        for (;;) {
            ReplyPtr<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(m_c, xcb_query_tree(m_c, window), nullptr));
            if (!tree || tree->parent == m_root || tree->parent == XCB_WINDOW_NONE)
                return window;
            window = tree->parent;
        }
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
};

// Polls check until it holds or the wait is over; the events of the program go on meanwhile.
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

QString Describe(const std::vector<QRect> &rects)
{
    QStringList parts;
    for (const QRect &r : rects)
        parts << QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    return parts.join(QStringLiteral("; "));
}

// The frames the column rule gives n popups of one frame size: five to a column on this
// screen, columns 10 px apart from the right edge leftwards, rows from the work area's bottom.
std::vector<QRect> ExpectedFrames(int n, QSize frame, int workBottom)
{
    const int perColumn = (workBottom - frame.height()) / (frame.height() + kGap) + 1;
    std::vector<QRect> rects;
    for (int i = 0; i < n; ++i) {
        const int right = kScreenWidth - (i / perColumn) * (frame.width() + kGap);
        const int bottom = workBottom - (i % perColumn) * (frame.height() + kGap);
        rects.emplace_back(right - frame.width(), bottom - frame.height(), frame.width(),
                           frame.height());
    }
    return rects;
}

bool SameRects(std::vector<QRect> a, std::vector<QRect> b)
{
    const auto byPlace = [](const QRect &l, const QRect &r) {
        return std::make_pair(l.x(), l.y()) < std::make_pair(r.x(), r.y());
    };
    std::sort(a.begin(), a.end(), byPlace);
    std::sort(b.begin(), b.end(), byPlace);
    return a == b;
}

void Stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

const QByteArray kPopupTitle = QByteArrayLiteral("提醒消息");
const QPoint kTypingPointer(200, 200); // inside the window the user types in

} // namespace

class TestPopupsUnderWm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void popupsUnderAWindowManager_data();
    void popupsUnderAWindowManager();
    void warnedPopupOpensBeforeItsBegin();

private:
    QProcessEnvironment Environment() const;

    QTemporaryDir m_home;
    QByteArray m_display;
    QProcess m_server;
    QProcess m_wm;
    QProcess m_panel;
    QProcess m_program;
    std::unique_ptr<XClient> m_x;
    xcb_window_t m_typing = 0;
    int m_workBottom = 0;
};

QProcessEnvironment TestPopupsUnderWm::Environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral(".cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("TMPDIR"), m_home.filePath(QStringLiteral("tmp")));
    return env;
}

void TestPopupsUnderWm::initTestCase()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    const QString tint2 = QStandardPaths::findExecutable(QStringLiteral("tint2"));
    if (xvfb.isEmpty() || openbox.isEmpty() || tint2.isEmpty())
        QSKIP("Xvfb, openbox and tint2 are needed to run the popups under a window manager "
              "(scripts/setup.sh installs them)");
    QVERIFY(m_home.isValid());
    QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("runtime"))));
    QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("tmp"))));
    QVERIFY(QFile::setPermissions(m_home.filePath(QStringLiteral("runtime")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // The server picks a free display itself and names it on its output once it is ready.
    m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                          QStringLiteral("-screen"), QStringLiteral("0"),
                          QStringLiteral("%1x%2x24").arg(kScreenWidth).arg(kScreenHeight),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QVERIFY2(m_server.waitForStarted(), qPrintable(m_server.errorString()));
    QByteArray number;
    QVERIFY2(WaitFor([&] {
                 number += m_server.readAllStandardOutput();
                 return number.endsWith('\n') || m_server.state() != QProcess::Running;
             }),
             "Xvfb named no display");
    QVERIFY2(m_server.state() == QProcess::Running, m_server.readAllStandardError().constData());
    m_display = ':' + number.trimmed();
    m_x = std::make_unique<XClient>(m_display);
    QVERIFY2(m_x->Ok(), m_display.constData());

    const QString panelConfig = m_home.filePath(QStringLiteral("tint2rc"));
    QFile config(panelConfig);
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(kPanelConfig);
    config.close();

    for (QProcess *process : {&m_wm, &m_panel}) {
        process->setProcessEnvironment(Environment());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
    }
    m_wm.start(openbox, {});
    QVERIFY(m_wm.waitForStarted());
    // A window mapped while openbox is still starting can go unmanaged: the panel starts only
    // once openbox answers a request from its main loop.
    const xcb_window_t probe = m_x->CreateWindow(QByteArrayLiteral("probe"), false);
    QVERIFY2(WaitFor([&] {
                 m_x->SendToRoot(probe, "_NET_REQUEST_FRAME_EXTENTS", {0, 0, 0, 0, 0});
                 return !m_x->Cardinals(probe, "_NET_FRAME_EXTENTS").empty();
             }),
             "openbox did not answer");
    xcb_destroy_window(m_x->Connection(), probe);
    m_panel.start(tint2, {QStringLiteral("-c"), panelConfig});
    QVERIFY(m_panel.waitForStarted());
    QVERIFY2(WaitFor([&] {
                 const auto area = m_x->Cardinals(m_x->Root(), "_NET_WORKAREA");
                 return area.size() >= 4 && int(area[3]) == kScreenHeight - kPanelHeight;
             }),
             "the panel did not reserve its strip");
    m_workBottom = kScreenHeight - kPanelHeight;

    // The window the user types in, focused by the window manager as a new window is.
    m_typing = m_x->CreateWindow(QByteArrayLiteral("typing"));
    QVERIFY2(WaitFor([&] { return m_x->ActiveWindow() == m_typing; }),
             "the typing window did not become active");
}

void TestPopupsUnderWm::cleanup()
{
    Stop(m_program);
}

void TestPopupsUnderWm::cleanupTestCase()
{
    Stop(m_program);
    m_x.reset();
    Stop(m_panel);
    Stop(m_wm);
    Stop(m_server);
}

void TestPopupsUnderWm::popupsUnderAWindowManager_data()
{
    QTest::addColumn<QList<int>>("beginOffsets"); // seconds from now at which each one is due
    // The pointer on the calendar's drag handle holds the due check of every tick back, so
    // only the window manager's announcement of the frames can lay the column out again.
    QTest::addColumn<bool>("pointerOnDragHandle");
    // More than the column holds (five framed popups here): one summary window lists them.
    QTest::addColumn<bool>("summary");

    QTest::newRow("three due at start") << QList<int>{-3600, -60, -1} << false << false;
    QTest::newRow("three due at start, no tick: the pointer rests on the drag handle")
        << QList<int>{-3600, -60, -1} << true << false;
    QTest::newRow("three opening at different moments: framed after the column stood")
        << QList<int>{-3600, 2, 4} << false << false;
    QTest::newRow("five due: the column full, popups of their own") << QList<int>(5, -60) << false
                                                                  << false;
    QTest::newRow("six due: the summary alone") << QList<int>(6, -60) << false << true;
    QTest::newRow("five due, the sixth a moment later: the summary takes all six")
        << (QList<int>(5, -60) << 3) << false << true;
    QTest::newRow("fifty due: the summary alone, no window over another")
        << QList<int>(50, -60) << false << true;
}

void TestPopupsUnderWm::popupsUnderAWindowManager()
{
    QFETCH(QList<int>, beginOffsets);
    QFETCH(bool, pointerOnDragHandle);
    QFETCH(bool, summary);
    const int n = int(beginOffsets.size());

    QTemporaryDir programDir;
    QVERIFY(programDir.isValid());
    const QString program = programDir.filePath(QStringLiteral("quandel"));
    QVERIFY(QFile::copy(QStringLiteral(QUANDEL_BINARY), program));
    {
        Database db;
        QVERIFY(OpenPlanStore(db, programDir.filePath(kStoreFileName)).ok);
        const TimeValue now = CurrentTime();
        for (int i = 0; i < n; ++i)
            InsertPlan(db, QStringLiteral("提醒 %1").arg(i + 1), QStringLiteral("内容"),
                       FormatTime(now + beginOffsets[i]), FormatTime(now + 3600), 1, 0);
    }
    QCOMPARE(m_x->ActiveWindow(), m_typing);
    m_x->MovePointer(kTypingPointer);

    m_program.setProcessEnvironment(Environment());
    m_program.setWorkingDirectory(m_home.path());
    m_program.setProcessChannelMode(QProcess::ForwardedChannels);
    m_program.start(program, {});
    QVERIFY2(m_program.waitForStarted(), qPrintable(m_program.errorString()));
    if (pointerOnDragHandle) {
        // The handle is the calendar's top left corner; the first tick comes a second after
        // the calendar shows.
        std::vector<xcb_window_t> desk;
        QVERIFY(WaitFor([&] {
            desk = m_x->ClientsTitled(QByteArrayLiteral("quandel"));
            return !desk.empty();
        }));
        m_x->MovePointer(m_x->FrameOf(desk.front()).topLeft() + QPoint(5, 5));
    }

    // Every popup framed and laid out: the lowest frame ending on the panel's top, each 10 px
    // above the one below, the right frame edges on the screen's right edge.
    std::vector<xcb_window_t> popups;
    std::vector<QRect> frames;
    std::vector<QRect> expected;
    const bool laidOut = WaitFor([&] {
        popups = m_x->ClientsTitled(kPopupTitle);
        frames.clear();
        for (const xcb_window_t popup : popups) {
            if (!m_x->Framed(popup))
                return false;
            frames.push_back(m_x->FrameOf(popup));
        }
        if (summary) {
            // One window: the summary, its lower right corner where the column's first
            // popup's would be, wholly on the work area.
            if (frames.size() != 1)
                return false;
            const QRect frame = frames.front();
            expected = {QRect(kScreenWidth - frame.width(), m_workBottom - frame.height(),
                              frame.width(), frame.height())};
            return frame == expected.front() && frame.height() > 200;
        }
        if (int(frames.size()) != n)
            return false;
        expected = ExpectedFrames(n, frames.front().size(), m_workBottom);
        return SameRects(frames, expected);
    });
    QVERIFY2(laidOut, qPrintable(QStringLiteral("frames %1, expected %2")
                                     .arg(Describe(frames), Describe(expected))));
    for (const QRect &frame : frames)
        QVERIFY2(QRect(0, 0, kScreenWidth, m_workBottom).contains(frame), qPrintable(Describe({frame})));

    // None took the keyboard; each stands above the typing window and offers no minimise or
    // maximise.
    QCOMPARE(m_x->ActiveWindow(), m_typing);
    const auto stacking = m_x->Cardinals(m_x->Root(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
    const auto typingAt = std::find(stacking.begin(), stacking.end(), m_typing);
    QVERIFY(typingAt != stacking.end());
    const std::vector<uint32_t> forbidden = {m_x->Atom("_NET_WM_ACTION_MINIMIZE"),
                                             m_x->Atom("_NET_WM_ACTION_MAXIMIZE_HORZ"),
                                             m_x->Atom("_NET_WM_ACTION_MAXIMIZE_VERT"),
                                             m_x->Atom("_NET_WM_ACTION_RESIZE")};
    for (const xcb_window_t popup : popups) {
        QVERIFY(std::find(typingAt, stacking.end(), popup) != stacking.end());
        const auto actions = m_x->Cardinals(popup, "_NET_WM_ALLOWED_ACTIONS", XCB_ATOM_ATOM);
        QVERIFY(!actions.empty());
        for (const uint32_t action : forbidden)
            QVERIFY(std::find(actions.begin(), actions.end(), action) == actions.end());
    }

    // Asked to minimise one all the same (ICCCM WM_CHANGE_STATE, IconicState): it stays, or
    // comes back, in its place. A title change behind the request tells when the window manager
    // has dealt with it.
    const xcb_window_t asked = popups.back();
    const QRect place = m_x->FrameOf(asked);
    constexpr uint32_t kIconicState = 3;
    m_x->SendToRoot(asked, "WM_CHANGE_STATE", {kIconicState, 0, 0, 0, 0});
    m_x->SetTitle(m_typing, QByteArrayLiteral("typing, after the request"));
    QVERIFY(WaitFor([&] {
        return m_x->Text(m_typing, "_NET_WM_VISIBLE_NAME").startsWith("typing, after");
    }));
    QVERIFY2(WaitFor([&] {
                 const auto listed = m_x->ClientsTitled(kPopupTitle);
                 return m_x->WmState(asked) == 1 && m_x->FrameOf(asked) == place
                     && std::find(listed.begin(), listed.end(), asked) != listed.end();
             }),
             qPrintable(Describe({m_x->FrameOf(asked)})));
    QCOMPARE(m_x->ActiveWindow(), m_typing);
    m_x->SetTitle(m_typing, QByteArrayLiteral("typing"));

    QVERIFY(m_program.state() == QProcess::Running);
}

// A reminder 10 minutes and a few seconds ahead with a 10-minute warning, written through the
// store: the program shows nothing until the warning comes, then its popup, long before the
// begin.
void TestPopupsUnderWm::warnedPopupOpensBeforeItsBegin()
{
    QTemporaryDir programDir;
    QVERIFY(programDir.isValid());
    const QString program = programDir.filePath(QStringLiteral("quandel"));
    QVERIFY(QFile::copy(QStringLiteral(QUANDEL_BINARY), program));
    const TimeValue begin = CurrentTime() + 600 + 5;
    {
        Database db;
        QVERIFY(OpenPlanStore(db, programDir.filePath(kStoreFileName)).ok);
        ReminderStore store(db);
        store.RefreshPlans([&](PlanWriter &writer) {
            writer.Insert(QStringLiteral("评审会"), QStringLiteral("带上方案"), FormatTime(begin),
                          FormatTime(begin + 3600), 1, 0, std::nullopt, 10);
        });
    }
    m_program.setProcessEnvironment(Environment());
    m_program.setWorkingDirectory(m_home.path());
    m_program.setProcessChannelMode(QProcess::ForwardedChannels);
    m_program.start(program, {});
    QVERIFY2(m_program.waitForStarted(), qPrintable(m_program.errorString()));
    QVERIFY(WaitFor([&] { return !m_x->ClientsTitled(QByteArrayLiteral("quandel")).empty(); }));

    // Before its warning: no popup; once it came, the popup, the begin still minutes ahead.
    while (CurrentTime() < begin - 600) {
        QVERIFY(m_x->ClientsTitled(kPopupTitle).empty());
        QTest::qWait(100);
    }
    QVERIFY(WaitFor([&] {
        const auto popups = m_x->ClientsTitled(kPopupTitle);
        return popups.size() == 1 && m_x->Framed(popups.front());
    }));
    QVERIFY(CurrentTime() < begin - 60);
    QVERIFY(m_program.state() == QProcess::Running);
}

QTEST_GUILESS_MAIN(TestPopupsUnderWm)
#include "tst_popupsunderwm.moc"
