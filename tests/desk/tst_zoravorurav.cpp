#include "alerts/popupboard.h"
#include "almanac/almanacdrawing.h"
#include "calendar/calendarlayout.h"
#include "desk/deskcommands.h"
#include "desk/deskmenus.h"
#include "desk/zoravorurav.h"
#include "platform/autostart.h"
#include "platform/database.h"
#include "platform/messages.h"
#include "store/planstore.h"
#include "tests/support/suiteguard.h"
#include "tests/support/teststore.h"

#include <QAction>
#include <QActionGroup>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

#include <sys/stat.h>

namespace {

// 2024-03-15 (a Friday) 10:00:00 local time.
const LocalDateTime kNow{2024, 3, 15, 10, 0, 0};

TimeValue At(const LocalDateTime &local)
{
    return *LocalToTime(local);
}

// A data directory with a store, and a desk window over it whose clock, cursor, screen and
// auto-start directory belong to the test.
struct DeskFixture
{
    QTemporaryDir dir;
    TestStore store{dir.path()};
    Database &db = store.db;
    DeskEnvironment env;
    TimeValue now = At(kNow);
    QPoint cursor{-500, -500};
    int ended = 0;
    std::unique_ptr<ZoravoruRav> desk;

    DeskFixture()
    {
        env.clock = [this] { return now; };
        env.cursorPos = [this] { return cursor; };
        env.screen = [] { return ScreenAreas{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)}; };
        env.programPath = QStringLiteral("/opt/quandel/quandel");
        env.autoStartDir = dir.filePath(QStringLiteral("autostart"));
        env.trayIcon = false;
        env.onEnded = [this] { ++ended; };
    }

    QString SettingsPath() const { return dir.filePath(QStringLiteral("SetInfo.ini")); }

    void WriteSettings(const QByteArray &text)
    {
        QFile file(SettingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QByteArray Settings() const
    {
        QFile file(SettingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void Add(const QString &title, const LocalDateTime &begin, const LocalDateTime &end)
    {
        InsertPlan(db, title, QString(), FormatLocal(begin), FormatLocal(end), 1, 0);
    }

    ZoravoruRav &Start()
    {
        desk = std::make_unique<ZoravoruRav>(store.store, dir.path(), env);
        desk->Initialise();
        return *desk;
    }
};

QPoint Centre(const RegionRect &r)
{
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The index of today's cell (15 March 2024) in the grid of March 2024: five leading days.
constexpr int kTodayCell = 5 + 14;

QRgb PixelAt(const QImage &image, QPoint logical)
{
    const qreal dpr = image.devicePixelRatio();
    return image.pixel(int(logical.x() * dpr), int(logical.y() * dpr));
}

QStringList EntryTexts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// One step of a move by the drag handle that the window manager runs.
struct MoveStep
{
    // Dragged: the pointer moves with the button held, which hands the move to the window
    // manager.
    enum Kind { Dragged, WindowMoved, Released, Paused } kind;
    QPoint to; // WindowMoved: where the window manager puts the window
};

QByteArray SizeInfo(int left, int top, int width, int height)
{
    return QStringLiteral("[SizeInfo]\r\nLeft=%1\r\nTop=%2\r\nWidth=%3\r\nHeight=%4\r\n")
        .arg(left).arg(top).arg(width).arg(height).toLatin1();
}

} // namespace

Q_DECLARE_METATYPE(MoveStep)

class TestZoravoruRav : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void placement_data();
    void placement();
    void startWritesNoSettings();
    void todayAndItsReminder();
    void lineClickOpensTheReminderItShows();
    void skinCommand();
    void unknownSkinDrawsNoBackground();
    void escapeAndCloseEnd();
    void enterDoesNothing();
    void menus_data();
    void menus();
    void skinMenu_data();
    void skinMenu();
    void autoStart();
    void moveWritesLeftAndTop();
    void windowManagerPlacementWritesNothing();
    void moveRunByTheWindowManager_data();
    void moveRunByTheWindowManager();
    void resizeWritesAllFour();
    void tick();
    void windowFollowsTicksAndHovers();
    void fullViewAndBack();
    void drops();
    void popupsAnswerableWhileADialogIsOpen_data();
    void popupsAnswerableWhileADialogIsOpen();
    void queryOpensOnTheClickedDayAndTheCalendarFollows();
    void unreadableRowsToldOnceGoodOnesAlert();
    void lunarOption();
    void holidaysFromTheDataDirectory();
    void holidaysReadWhenFirstShown();
    void holidaysFileThatIsNoFile();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestZoravoruRav::placement_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("no settings: half the work area, image 960 by 532")
        << QByteArray() << QRect(960, 540, 960, 532);
    QTest::newRow("stored placement")
        << QByteArray("[SizeInfo]\r\nLeft=500\r\nTop=200\r\nWidth=400\r\nHeight=380\r\n")
        << QRect(500, 200, 400, 380);
    QTest::newRow("Width 149 is corrected to W / 2")
        << QByteArray("[SizeInfo]\r\nLeft=500\r\nTop=200\r\nWidth=149\r\nHeight=380\r\n")
        << QRect(500, 200, 960, 380);
}

void TestZoravoruRav::placement()
{
    QFETCH(QByteArray, settings);
    QFETCH(QRect, geometry);
    DeskFixture f;
    if (!settings.isEmpty())
        f.WriteSettings(settings);
    ZoravoruRav &desk = f.Start();
    QCOMPARE(desk.geometry(), geometry);
    QCOMPARE(desk.PushedImage().size() / desk.PushedImage().devicePixelRatio(), geometry.size());
    QVERIFY(desk.isVisible());
}

void TestZoravoruRav::startWritesNoSettings()
{
    DeskFixture f;
    f.Start();
    QVERIFY(!QFile::exists(f.SettingsPath()));
}

void TestZoravoruRav::todayAndItsReminder()
{
    DeskFixture f;
    f.Add(QStringLiteral("开会"), {2024, 3, 15, 9, 0, 0}, {2024, 3, 15, 11, 0, 0});
    ZoravoruRav &desk = f.Start();
    const CalendarViewState &view = desk.ViewState();
    QCOMPARE(view.day, quint16(15));
    const QImage image = desk.PushedImage();

    // Today is selected: the blue disc at the cell's centre.
    const RegionRect cell = DayCellRect(view, kTodayCell);
    const QRgb centre = PixelAt(image, Centre(cell));
    QVERIFY2(qAbs(qRed(centre) - 0x17) < 8 && qAbs(qGreen(centre) - 0x91) < 8
                 && qAbs(qBlue(centre) - 0xE4) < 8,
             qPrintable(QString::number(centre, 16)));

    // Its one reminder: the first red dot and a red bottom line.
    const int w = view.unitWidth, h = view.unitHeight;
    const QPoint dot(int(cell.left + 7.0 * w / 9) + 2, int(cell.top + h / 4.0 - 2) + 2);
    const QRgb dotPixel = PixelAt(image, dot);
    QVERIFY2(qRed(dotPixel) > 200 && qGreen(dotPixel) < 60 && qBlue(dotPixel) < 60,
             qPrintable(QString::number(dotPixel, 16)));
    QCOMPARE(desk.ShownReminders().Today().size(), std::size_t(1));
    bool redInLine = false;
    const RegionRect line = view.reminderLines[0];
    for (int x = line.left; x < line.right && !redInLine; ++x)
        for (int y = line.top; y < line.bottom && !redInLine; ++y) {
            const QRgb p = PixelAt(image, QPoint(x, y));
            redInLine = qAlpha(p) > 200 && qRed(p) > 200 && qGreen(p) < 60;
        }
    QVERIFY(redInLine);
}

void TestZoravoruRav::lineClickOpensTheReminderItShows()
{
    DeskFixture f;
    f.Add(QStringLiteral("早会"), {2024, 3, 15, 8, 0, 0}, {2024, 3, 15, 9, 0, 0});
    f.Add(QStringLiteral("午饭"), {2024, 3, 15, 12, 0, 0}, {2024, 3, 15, 13, 0, 0});
    ZoravoruRav &desk = f.Start();
    // Latest begin first: line 2 shows the morning meeting.
    QCOMPARE(desk.ShownReminders().Today().size(), std::size_t(2));

    QString caption, title;
    QTimer::singleShot(0, &desk, [&] {
        QWidget *editor = QApplication::activeModalWidget();
        if (!editor)
            return;
        caption = editor->windowTitle();
        if (auto *edit = editor->findChild<QLineEdit *>(QStringLiteral("1000")))
            title = edit->text();
        editor->close();
    });
    QTest::mouseClick(&desk, Qt::LeftButton, {}, Centre(desk.ViewState().reminderLines[1]));
    QCOMPARE(caption, QStringLiteral("修改提醒"));
    QCOMPARE(title, QStringLiteral("早会"));
}

void TestZoravoruRav::skinCommand()
{
    DeskFixture f;
    ZoravoruRav &desk = f.Start();
    QCOMPARE(desk.CurrentSkin(), 0);
    // Between two discs the skin "无" is fully transparent.
    const QPoint between(desk.ViewState().unitWidth + 1, 2 * desk.ViewState().unitHeight + 1);
    QCOMPARE(qAlpha(PixelAt(desk.PushedImage(), between)), 0);
    const QPoint handle = Centre(desk.ViewState().dragHandle);
    const QRgb moveIcon = PixelAt(desk.PushedImage(), handle);
    QVERIFY(qAlpha(moveIcon) > 0);

    desk.OnCommand(32798); // 古人
    QCOMPARE(desk.CurrentSkin(), 3);
    QVERIFY(f.Settings().contains("[BackGrond]"));
    QVERIFY(f.Settings().contains("Select=3"));
    desk.Tick();
    QCOMPARE(qAlpha(PixelAt(desk.PushedImage(), between)), 255);
    // The move icon, drawn before the skin, still shows: the skin leaves its corner clear.
    QCOMPARE(PixelAt(desk.PushedImage(), handle), moveIcon);

    // The next start picks the skin up from the settings.
    f.desk.reset();
    QCOMPARE(f.Start().CurrentSkin(), 3);
}

void TestZoravoruRav::unknownSkinDrawsNoBackground()
{
    DeskFixture f;
    f.WriteSettings("[BackGrond]\r\nSelect=9\r\n");
    ZoravoruRav &desk = f.Start();
    const QPoint between(desk.ViewState().unitWidth + 1, 2 * desk.ViewState().unitHeight + 1);
    QCOMPARE(qAlpha(PixelAt(desk.PushedImage(), between)), 0);
    // The rest is drawn: the today cell still has its disc.
    QVERIFY(qAlpha(PixelAt(desk.PushedImage(),
                           Centre(DayCellRect(desk.ViewState(), kTodayCell))))
            > 200);
}

void TestZoravoruRav::escapeAndCloseEnd()
{
    {
        DeskFixture f;
        ZoravoruRav &desk = f.Start();
        QTest::keyClick(&desk, Qt::Key_Escape);
        QCOMPARE(f.ended, 1);
        QVERIFY(!desk.isVisible());
    }
    {
        DeskFixture f;
        ZoravoruRav &desk = f.Start();
        desk.close();
        QCOMPARE(f.ended, 1);
        desk.OnCommand(ID_EXIT);
        QCOMPARE(f.ended, 1);
    }
}

void TestZoravoruRav::enterDoesNothing()
{
    DeskFixture f;
    ZoravoruRav &desk = f.Start();
    QTest::keyClick(&desk, Qt::Key_Return);
    QTest::keyClick(&desk, Qt::Key_Enter);
    QCOMPARE(f.ended, 0);
    QVERIFY(desk.isVisible());
}

void TestZoravoruRav::menus_data()
{
    QTest::addColumn<bool>("fullView");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("entries");
    const QStringList all = {QStringLiteral("增加提醒"), QStringLiteral("查询"),
                             QStringLiteral("自动启动"), QStringLiteral("换肤"),
                             QStringLiteral("农历"), QStringLiteral("提示音"),
                             QStringLiteral("桌面通知"), QStringLiteral("关于"), QStringLiteral("-"),
                             QStringLiteral("退出")};
    QTest::newRow("day of the month, normal view")
        << false << "day" << QStringList{QStringLiteral("增加提醒"), QStringLiteral("查询")};
    QTest::newRow("drag handle, normal view") << false << "handle" << all.mid(2);
    QTest::newRow("day of the month, full view") << true << "day" << all;
    QTest::newRow("grey day, normal view: no menu") << false << "grey" << QStringList();
}

void TestZoravoruRav::menus()
{
    QFETCH(bool, fullView);
    QFETCH(QString, where);
    QFETCH(QStringList, entries);
    DeskFixture f;
    ZoravoruRav &desk = f.Start();
    if (fullView)
        QTest::mouseClick(&desk, Qt::LeftButton, {}, Centre(desk.ViewState().fullViewButton));
    QCOMPARE(desk.ViewState().fullView, fullView);

    QStringList shown;
    bool ticked = false;
    desk.SetMenuRunner([&](QMenu &menu, QPoint) {
        shown = EntryTexts(menu);
        for (const QAction *action : menu.actions())
            if (action->text() == QStringLiteral("自动启动"))
                ticked = action->isChecked();
        return 0;
    });
    // 20 March 2024 is in the displayed month; cell 0 is 25 February.
    const int cell = where == QLatin1String("grey") ? 0 : 5 + 19;
    const QPoint point = where == QLatin1String("handle") ? Centre(desk.ViewState().dragHandle)
                                                          : Centre(DayCellRect(desk.ViewState(), cell));
    QTest::mousePress(&desk, Qt::RightButton, {}, point);
    QCOMPARE(shown, entries);
    if (where == QLatin1String("day"))
        QCOMPARE(desk.ViewState().day, quint16(20));
    else
        QCOMPARE(desk.ViewState().day, quint16(15));
    if (shown.contains(QStringLiteral("自动启动")))
        QVERIFY(ticked); // the first start wrote the entry
}

void TestZoravoruRav::skinMenu_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("ticked"); // empty: none
    QTest::newRow("first start: 无") << QByteArray() << "无";
    QTest::newRow("Select=3: 古人") << QByteArray("[BackGrond]\r\nSelect=3\r\n") << "古人";
    QTest::newRow("Select=4, the last: 风景") << QByteArray("[BackGrond]\r\nSelect=4\r\n") << "风景";
    QTest::newRow("Select=9, no skin: none ticked")
        << QByteArray("[BackGrond]\r\nSelect=9\r\n") << QString();
}

void TestZoravoruRav::skinMenu()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, ticked);
    DeskFixture f;
    if (!settings.isEmpty())
        f.WriteSettings(settings);
    ZoravoruRav &desk = f.Start();

    // The 换肤 entries as the menu shows them, with their commands: all radio items of one
    // exclusive group, and the ticked ones; then the runner chooses the entry named by choose.
    QStringList entries;
    QList<int> commands;
    QStringList tickedNow;
    bool radio = false;
    QString choose;
    const auto runner = [&](QMenu &menu, QPoint) {
        entries.clear();
        commands.clear();
        tickedNow.clear();
        radio = true;
        int chosen = 0;
        for (const QAction *action : menu.actions()) {
            if (action->text() != QStringLiteral("换肤") || !action->menu())
                continue;
            for (const QAction *skin : action->menu()->actions()) {
                entries.append(skin->text());
                commands.append(CommandOf(skin));
                radio = radio && skin->isCheckable() && skin->actionGroup()
                    && skin->actionGroup()->isExclusive()
                    && skin->actionGroup() == action->menu()->actions().constFirst()->actionGroup();
                if (skin->isChecked())
                    tickedNow.append(skin->text());
                if (skin->text() == choose)
                    chosen = CommandOf(skin);
            }
        }
        return chosen;
    };
    desk.SetMenuRunner(runner);
    const QPoint handle = Centre(desk.ViewState().dragHandle);
    QTest::mousePress(&desk, Qt::RightButton, {}, handle);
    QCOMPARE(entries, (QStringList{QStringLiteral("无"), QStringLiteral("美女"),
                                   QStringLiteral("帅哥"), QStringLiteral("古人"),
                                   QStringLiteral("风景")}));
    QCOMPARE(commands, (QList<int>{32791, 32796, 32797, 32798, 32801}));
    QVERIFY(radio);
    QCOMPARE(tickedNow, ticked.isEmpty() ? QStringList() : QStringList{ticked});

    // A skin chosen is the one ticked the next time, and after a restart.
    choose = QStringLiteral("美女");
    QTest::mousePress(&desk, Qt::RightButton, {}, handle);
    choose.clear();
    QTest::mousePress(&desk, Qt::RightButton, {}, handle);
    QCOMPARE(tickedNow, QStringList{QStringLiteral("美女")});
    QCOMPARE(desk.CurrentSkin(), 1);
    f.desk.reset();
    ZoravoruRav &again = f.Start();
    again.SetMenuRunner(runner);
    tickedNow.clear();
    QTest::mousePress(&again, Qt::RightButton, {}, handle);
    QCOMPARE(tickedNow, QStringList{QStringLiteral("美女")});
}

void TestZoravoruRav::autoStart()
{
    DeskFixture f;
    const AutoStart entry(AutoStartPolicy::kName, f.env.autoStartDir);
    ZoravoruRav &desk = f.Start();
    QCOMPARE(entry.Read(), std::optional<QString>(f.env.programPath));
    QVERIFY(desk.IsAutoStartOn());

    desk.OnCommand(ID_AUTOSTART);
    QCOMPARE(entry.Read(), std::optional<QString>(QStringLiteral("0")));
    QVERIFY(!desk.IsAutoStartOn());

    // The user's "off" survives the next start.
    f.desk.reset();
    QVERIFY(!f.Start().IsAutoStartOn());
    QCOMPARE(entry.Read(), std::optional<QString>(QStringLiteral("0")));

    f.desk->OnCommand(ID_AUTOSTART);
    QCOMPARE(entry.Read(), std::optional<QString>(f.env.programPath));
}

void TestZoravoruRav::moveWritesLeftAndTop()
{
    DeskFixture f;
    f.WriteSettings("[SizeInfo]\r\nLeft=500\r\nTop=200\r\nWidth=400\r\nHeight=380\r\n");
    ZoravoruRav &desk = f.Start();
    const QPoint grip = Centre(desk.ViewState().dragHandle);
    QTest::mousePress(&desk, Qt::LeftButton, {}, grip);
    QTest::mouseMove(&desk, grip + QPoint(30, 20));
    QTest::mouseRelease(&desk, Qt::LeftButton, {}, grip + QPoint(30, 20));
    QTRY_COMPARE(desk.ViewState().windowLeft, 530);
    QCOMPARE(desk.ViewState().windowTop, 220);
    QCOMPARE(f.Settings(),
             QByteArray("[SizeInfo]\r\nLeft=530\r\nTop=220\r\nWidth=400\r\nHeight=380\r\n"));

    // Without settings, a move writes Left and Top and nothing else.
    DeskFixture fresh;
    ZoravoruRav &other = fresh.Start();
    const QPoint handle = Centre(other.ViewState().dragHandle);
    QTest::mousePress(&other, Qt::LeftButton, {}, handle);
    QTest::mouseMove(&other, handle + QPoint(-10, 5));
    QTest::mouseRelease(&other, Qt::LeftButton, {}, handle + QPoint(-10, 5));
    QCOMPARE(fresh.Settings(), QByteArray("[SizeInfo]\r\nLeft=950\r\nTop=545\r\n"));
}

void TestZoravoruRav::windowManagerPlacementWritesNothing()
{
    DeskFixture f;
    f.env.moveSettleMs = 20;
    // The calendar stands off the screen's right edge; the window manager brings it on.
    const QByteArray settings = SizeInfo(1920, 540, 960, 540);
    f.WriteSettings(settings);
    ZoravoruRav &desk = f.Start();
    QCOMPARE(desk.pos(), QPoint(1920, 540));
    desk.move(1824, 540);
    QTRY_COMPARE(desk.ViewState().windowLeft, 1824);
    QTest::qWait(5 * f.env.moveSettleMs);
    // The next composition leaves the window where the window manager put it.
    desk.Tick();
    QCOMPARE(desk.pos(), QPoint(1824, 540));

    QTest::keyClick(&desk, Qt::Key_Escape);
    QCOMPARE(f.ended, 1);
    QCOMPARE(f.Settings(), settings);
}

void TestZoravoruRav::moveRunByTheWindowManager_data()
{
    QTest::addColumn<QList<MoveStep>>("steps");
    QTest::addColumn<QPoint>("saved");
    QTest::addColumn<int>("handedOver"); // how often the window manager was asked to move

    const MoveStep dragged{MoveStep::Dragged, {}};
    const MoveStep released{MoveStep::Released, {}};
    const MoveStep paused{MoveStep::Paused, {}};
    auto moved = [](int x, int y) { return MoveStep{MoveStep::WindowMoved, QPoint(x, y)}; };

    QTest::newRow("moves, then the release")
        << QList<MoveStep>{dragged, moved(520, 210), moved(650, 280), released}
        << QPoint(650, 280) << 1;
    QTest::newRow("the release first, the window's one move after it")
        << QList<MoveStep>{dragged, released, moved(650, 280)} << QPoint(650, 280) << 1;
    QTest::newRow("a pause with the button held, then on")
        << QList<MoveStep>{dragged, moved(520, 210), paused, moved(650, 280), released}
        << QPoint(650, 280) << 1;
    QTest::newRow("pressed and released without a move: the window manager is not asked")
        << QList<MoveStep>{released} << QPoint(500, 200) << 0;
}

void TestZoravoruRav::moveRunByTheWindowManager()
{
    QFETCH(QList<MoveStep>, steps);
    QFETCH(QPoint, saved);
    QFETCH(int, handedOver);

    DeskFixture f;
    f.env.moveSettleMs = 20;
    int asked = 0;
    QPoint from;
    f.env.startSystemMove = [&](QWidget *, QPoint pressed) {
        ++asked;
        from = pressed;
        return true;
    };
    f.WriteSettings(SizeInfo(500, 200, 400, 380));
    ZoravoruRav &desk = f.Start();
    const QPoint handle = Centre(desk.ViewState().dragHandle);
    QTest::mousePress(&desk, Qt::LeftButton, {}, handle);
    QVERIFY(desk.IsMoving());
    for (const MoveStep &step : steps) {
        switch (step.kind) {
        case MoveStep::Dragged:
            // The window manager moves the window by how far the pointer gets from the press.
            QTest::mouseMove(&desk, handle + QPoint(2, 1));
            QCOMPARE(from, QPoint(500, 200) + handle);
            break;
        case MoveStep::WindowMoved:
            desk.move(step.to);
            QTRY_COMPARE(desk.ViewState().windowLeft, step.to.x());
            break;
        case MoveStep::Released:
            QTest::mouseRelease(&desk, Qt::LeftButton, {}, handle);
            break;
        case MoveStep::Paused:
            // What the move reached so far is kept meanwhile.
            QTRY_COMPARE(f.Settings(), SizeInfo(desk.x(), desk.y(), 400, 380));
            break;
        }
    }
    QTRY_VERIFY(!desk.IsMoving());
    QCOMPARE(f.Settings(), SizeInfo(saved.x(), saved.y(), 400, 380));
    QCOMPARE(desk.pos(), saved);
    QCOMPARE(asked, handedOver);

    // Once the move has ended, the window manager moving the window writes nothing.
    desk.move(300, 100);
    QTRY_COMPARE(desk.ViewState().windowLeft, 300);
    QTest::qWait(5 * f.env.moveSettleMs);
    QCOMPARE(f.Settings(), SizeInfo(saved.x(), saved.y(), 400, 380));
}

void TestZoravoruRav::resizeWritesAllFour()
{
    DeskFixture f;
    f.WriteSettings("[SizeInfo]\r\nLeft=500\r\nTop=200\r\nWidth=400\r\nHeight=380\r\n[BackGrond]\r\nSelect=0\r\n");
    ZoravoruRav &desk = f.Start();
    const QPoint grip = Centre(desk.ViewState().resizeGrip);
    QTest::mousePress(&desk, Qt::LeftButton, {}, grip);
    QVERIFY(desk.ViewState().resizing);
    // Move events come relative to the window, which moves with its left edge.
    QTest::mouseMove(&desk, grip + QPoint(-40, 30));
    QCOMPARE(desk.ViewState().windowLeft, 460);
    QCOMPARE(desk.ViewState().windowWidth, 440);
    QCOMPARE(desk.ViewState().windowHeight, 410);
    QTest::mouseRelease(&desk, Qt::LeftButton, {}, desk.mapFromGlobal(QPoint(460, 200) + grip + QPoint(-40 + 40, 30)));
    QVERIFY(!desk.ViewState().resizing);
    QCOMPARE(f.Settings(), QByteArray("[SizeInfo]\r\nLeft=460\r\nTop=200\r\nWidth=440\r\nHeight=410\r\n"
                                      "[BackGrond]\r\nSelect=0\r\n"));
    QCOMPARE(desk.geometry(), QRect(460, 200, 440, 408));
}

void TestZoravoruRav::tick()
{
    DeskFixture f;
    ZoravoruRav &desk = f.Start();
    CalendarViewState &view = desk.ViewState();
    const quint32 rotation = view.lineRotation;

    desk.Tick(); // the cursor is far away
    QCOMPARE(view.lineRotation, rotation + 1);

    f.cursor = desk.mapToGlobal(Centre(view.reminderLines[1]));
    desk.Tick();
    QCOMPARE(view.lineRotation, rotation + 1);

    // Over the drag handle the tick does nothing at all, not even the check: a reminder that
    // became due opens no popup until the pointer leaves.
    f.Add(QStringLiteral("到期"), {2024, 3, 15, 9, 0, 0}, {2024, 3, 15, 11, 0, 0});
    desk.Store().Reload();
    f.cursor = desk.mapToGlobal(Centre(view.dragHandle));
    desk.Tick();
    QCOMPARE(view.lineRotation, rotation + 1);
    QVERIFY(desk.Popups().Popups().empty());

    f.cursor = QPoint(-500, -500);
    desk.Tick();
    QCOMPARE(desk.Popups().Popups().size(), std::size_t(1));
    QCOMPARE(view.lineRotation, rotation + 2);
}

void TestZoravoruRav::windowFollowsTicksAndHovers()
{
    DeskFixture f;
    for (int i = 0; i < 4; ++i)
        InsertPlan(f.db, QStringLiteral("会议%1").arg(i), QString(), FormatLocal({2024, 3, 15, 12 + i, 0, 0}),
                   FormatLocal({2024, 3, 15, 13 + i, 0, 0}), 0, 0);
    ZoravoruRav &desk = f.Start();
    const CalendarViewState &view = desk.ViewState();
    desk.Tick(); // draws what the start drew, then turns the lines
    QApplication::processEvents();
    const int rebuilds = desk.ShapeRebuilds();

    // Each step repaints only what the composer says changed: what the window shows is still
    // the whole pushed image.
    const QList<std::function<void()>> steps = {
        [&] { desk.Tick(); },
        [&] { desk.Tick(); },
        [&] { f.cursor = desk.mapToGlobal(Centre(view.reminderLines[2])); desk.RedrawCalendar(); },
        [&] { f.cursor = desk.mapToGlobal(Centre(view.todayButton)); desk.RedrawCalendar(); },
        [&] { f.cursor = QPoint(-500, -500); desk.Tick(); },
        [&] { desk.Tick(); },
    };
    QImage last = desk.PushedImage();
    for (int i = 0; i < steps.size(); ++i) {
        steps[i]();
        QApplication::processEvents();
        QVERIFY2(desk.PushedImage() != last, qPrintable(QStringLiteral("step %1").arg(i)));
        last = desk.PushedImage();
        // The window's pixels without their alpha, as the screen gives them: premultiplied.
        const QImage shown =
            desk.screen()->grabWindow(desk.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        QImage pushed = last.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        pushed.reinterpretAsFormat(QImage::Format_RGB32);
        QVERIFY2(shown == pushed, qPrintable(QStringLiteral("step %1").arg(i)));
    }
    // Lines and hovers over the skin change no pixel's transparency.
    QCOMPARE(desk.ShapeRebuilds(), rebuilds);
}

void TestZoravoruRav::fullViewAndBack()
{
    DeskFixture f;
    ZoravoruRav &desk = f.Start();
    QTest::mouseClick(&desk, Qt::LeftButton, {}, Centre(desk.ViewState().fullViewButton));
    QVERIFY(desk.ViewState().fullView);
    // No panel: the full view is the work area's width by its height less the 30-pixel strip.
    QCOMPARE(desk.geometry(), QRect(0, 0, 1920, 1050));
    QTest::mouseClick(&desk, Qt::LeftButton, {}, Centre(desk.ViewState().restoreButton));
    QVERIFY(!desk.ViewState().fullView);
    QCOMPARE(desk.geometry(), QRect(960, 540, 960, 532));
}

void TestZoravoruRav::drops()
{
    DeskFixture f;
    ZoravoruRav &desk = f.Start();
    QStringList received;
    desk.SetDropHandler([&](const QStringList &paths) { received = paths; });
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/b.xls")),
                  QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});
    // A drop reaches the window that accepted the drag's entry.
    const QPoint inside = Centre(DayCellRect(desk.ViewState(), kTodayCell));
    QDragEnterEvent enter(inside, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&desk, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(inside), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&desk, &drop);
    QVERIFY(drop.isAccepted());
    // Handled once the drop has been answered.
    QVERIFY(received.isEmpty());
    QTRY_COMPARE(received, (QStringList{QStringLiteral("/tmp/b.xls"), QStringLiteral("/tmp/a.txt")}));
}

void TestZoravoruRav::popupsAnswerableWhileADialogIsOpen_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("caption");
    QTest::newRow("增加提醒") << ID_ADD_REMINDER << QStringLiteral("增加提醒");
    QTest::newRow("查询") << ID_QUERY << QStringLiteral("事件信息");
}

void TestZoravoruRav::popupsAnswerableWhileADialogIsOpen()
{
    QFETCH(int, command);
    QFETCH(QString, caption);
    DeskFixture f;
    f.Add(QStringLiteral("到期"), {2024, 3, 15, 9, 0, 0}, {2024, 3, 15, 11, 0, 0});
    ZoravoruRav &desk = f.Start();
    QCOMPARE(desk.Popups().Popups().size(), std::size_t(1));
    CShowInfodlg &popup = *desk.Popups().Popups().front();

    bool dialogWasOpen = false;
    QTimer::singleShot(0, &desk, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        dialogWasOpen = dialog && dialog->windowTitle() == caption;
        // Through the window system, which drops clicks on windows a modal dialog blocks.
        auto *confirm = popup.findChild<QPushButton *>(QString::number(CShowInfodlg::IDC_CONFIRM));
        QTest::mouseClick(popup.windowHandle(), Qt::LeftButton, {},
                          confirm->mapTo(&popup, confirm->rect().center()));
        if (dialog)
            dialog->close();
    });
    desk.OnCommand(command);
    QVERIFY(dialogWasOpen);
    QCOMPARE(popup.m_bShow, 0); // snoozed from under the open dialog
}

void TestZoravoruRav::queryOpensOnTheClickedDayAndTheCalendarFollows()
{
    DeskFixture f;
    f.Add(QStringLiteral("早会"), {2024, 3, 20, 8, 0, 0}, {2024, 3, 20, 9, 0, 0});
    f.Add(QStringLiteral("午饭"), {2024, 3, 20, 12, 0, 0}, {2024, 3, 20, 13, 0, 0});
    f.Add(QStringLiteral("今天"), {2024, 3, 15, 12, 0, 0}, {2024, 3, 15, 13, 0, 0});
    ZoravoruRav &desk = f.Start();
    const int cell = 5 + 19; // 20 March 2024
    QCOMPARE(desk.ShownReminders().Count(cell), 2);

    Messages::Recorder recorder; // answers Yes
    QString caption;
    QStringList listed;
    int countWhileOpen = -1;
    QTimer::singleShot(0, &desk, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        caption = dialog->windowTitle();
        auto *list = dialog->findChild<QAbstractItemView *>(QStringLiteral("1008"));
        for (int row = 0; row < list->model()->rowCount(); ++row)
            listed.append(list->model()->index(row, 1).data().toString());
        QTest::mouseClick(dialog->findChild<QCheckBox *>(QStringLiteral("1010")), Qt::LeftButton);
        list->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(list, Qt::Key_Delete);
        countWhileOpen = desk.ShownReminders().Count(cell);
        dialog->close();
    });
    desk.SetMenuRunner([](QMenu &, QPoint) { return ID_QUERY; });
    QTest::mousePress(&desk, Qt::RightButton, {}, Centre(DayCellRect(desk.ViewState(), cell)));

    QCOMPARE(caption, QStringLiteral("事件信息"));
    QCOMPARE(listed, (QStringList{QStringLiteral("午饭"), QStringLiteral("早会")}));
    QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("确定要删除所有选中的?")});
    // The calendar drew the change while the dialog was still open.
    QCOMPARE(countWhileOpen, 0);
    QCOMPARE(desk.Plans().Snapshot()->Items().size(), std::size_t(1));
}

void TestZoravoruRav::unreadableRowsToldOnceGoodOnesAlert()
{
    DeskFixture f;
    f.Add(QStringLiteral("later"), {2024, 3, 20, 9, 0, 0}, {2024, 3, 20, 10, 0, 0});
    f.Add(QStringLiteral("due today"), {2024, 3, 15, 9, 0, 0}, {2024, 3, 15, 11, 0, 0});
    f.Add(QStringLiteral("due all month"), {2024, 3, 1, 0, 0, 0}, {2024, 3, 31, 23, 59, 59});
    // Rows written behind the table's checks, as another program might have. "garbage" and
    // 2027 sort before every good row, so a reading that stopped at them would load nothing.
    const auto addBehindChecks = [&](const QString &title, const QString &begin, const QString &end) {
        f.db.Execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
        f.db.Execute(QStringLiteral("insert into TPlan (Title,ReminderText,BeginDate,EndDate,IsValid,"
                                    "IsWholeDay) values (?,'',?,?,1,0)"),
                     {title, begin, end});
        f.db.Execute(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
    };
    addBehindChecks(QStringLiteral("bad garbage"), QStringLiteral("garbage"),
                    QStringLiteral("2024-03-15 11:00:00"));
    addBehindChecks(QStringLiteral("bad 30 February"), QStringLiteral("2027-02-30 10:00:00"),
                    QStringLiteral("2027-03-01 10:00:00"));
    addBehindChecks(QStringLiteral("bad due end"), QStringLiteral("2024-03-15 08:00:00"),
                    QStringLiteral("2024-03-15 25:00:00"));

    Messages::Recorder recorder;
    std::size_t popupsWhileTold = 0;
    recorder.SetOnShown([&](const Messages::Shown &) { popupsWhileTold = f.desk->Popups().Popups().size(); });
    ZoravoruRav &desk = f.Start();
    QCOMPARE(desk.Plans().Snapshot()->Items().size(), std::size_t(3));
    QStringList popupTitles;
    for (const auto &popup : desk.Popups().Popups())
        popupTitles.append(popup->Plan().Title);
    QCOMPARE(popupTitles, (QStringList{QStringLiteral("due today"), QStringLiteral("due all month")}));

    // One message for the three, while the popups are up (not holding up their opening).
    QTRY_COMPARE(recorder.Messages().size(), std::size_t(1));
    QCOMPARE(popupsWhileTold, std::size_t(2));
    const QString told = recorder.Messages().front().text;
    for (const char *named : {"提醒记录 4（bad garbage）：开始时间“garbage”",
                              "提醒记录 5（bad 30 February）：开始时间“2027-02-30 10:00:00”",
                              "提醒记录 6（bad due end）：结束时间“2024-03-15 25:00:00”",
                              "3 条", "Quandel.jep"})
        QVERIFY2(told.contains(QString::fromUtf8(named)), qPrintable(told));

    // A reload tells nothing new; a new bad row is told alone.
    desk.Store().Reload();
    QTest::qWait(50);
    QCOMPARE(recorder.Messages().size(), std::size_t(1));
    addBehindChecks(QStringLiteral("bad new"), QStringLiteral("2024-13-01 00:00:00"),
                    QStringLiteral("2024-13-01 01:00:00"));
    desk.Store().Reload();
    QTRY_COMPARE(recorder.Messages().size(), std::size_t(2));
    const QString second = recorder.Messages().back().text;
    QVERIFY2(second.contains(QStringLiteral("提醒记录 7（bad new）")), qPrintable(second));
    QVERIFY2(second.contains(QStringLiteral("1 条")), qPrintable(second));
    QVERIFY2(!second.contains(QStringLiteral("bad garbage")), qPrintable(second));
    QCOMPARE(desk.Plans().Snapshot()->Items().size(), std::size_t(3));
}

namespace {

// The pixels of a box of a cell (layout coordinates from the cell's corner) that pred holds for.
int CountIn(const QImage &image, const RegionRect &cell, const QRectF &box,
            const std::function<bool(QRgb)> &pred)
{
    int n = 0;
    const QRect r = box.translated(cell.left, cell.top).toAlignedRect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += pred(qUnpremultiply(PixelAt(image, QPoint(x, y)))) ? 1 : 0;
    return n;
}

bool Near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) < 16 && qAbs(qGreen(a) - qGreen(b)) < 16
        && qAbs(qBlue(a) - qBlue(b)) < 16 && qAlpha(a) > 200;
}

} // namespace

void TestZoravoruRav::lunarOption()
{
    DeskFixture f;
    ZoravoruRav &desk = f.Start();
    QVERIFY(!desk.IsLunarShown()); // off on a fresh install
    const QImage off = desk.PushedImage();

    // 农历 follows 换肤, checkable and unticked; choosing it shows the Chinese calendar at once.
    QStringList shown;
    std::optional<bool> ticked;
    desk.SetMenuRunner([&](QMenu &menu, QPoint) {
        shown = EntryTexts(menu);
        for (const QAction *action : menu.actions())
            if (action->text() == QStringLiteral("农历")) {
                ticked = action->isCheckable() ? std::optional(action->isChecked()) : std::nullopt;
                return CommandOf(action);
            }
        return 0;
    });
    const QPoint handle = Centre(desk.ViewState().dragHandle);
    QTest::mousePress(&desk, Qt::RightButton, {}, handle);
    QCOMPARE(shown.indexOf(QStringLiteral("农历")), shown.indexOf(QStringLiteral("换肤")) + 1);
    QCOMPARE(ticked, std::optional(false));
    QVERIFY(desk.IsLunarShown());
    QVERIFY2(f.Settings().contains("[Lunar]\r\nShow=1\r\n"), f.Settings());
    // Today, 15 March 2024, is selected: its label shows dark on the blue disc (as dark as the
    // edges of the number there, which the label's box takes in, so the box is compared too).
    const QImage on = desk.PushedImage();
    QVERIFY(on != off);
    const RegionRect today = DayCellRect(desk.ViewState(), kTodayCell);
    const AlmanacCellLayout layout = NormalAlmanacCell(desk.ViewState());
    const auto label = [](QRgb c) { return Near(c, kLunarSelectedColour); };
    QVERIFY(CountIn(on, today, layout.label, label) > 5);
    const QRect labelBox = layout.label.translated(today.left, today.top).toAlignedRect();
    QVERIFY(on.copy(labelBox) != off.copy(labelBox));

    // Kept across a start, ticked; turned off, the calendar is what it was before. Its tool
    // tip names the years with the notices' full arrangement, once they have been read.
    f.desk.reset();
    ZoravoruRav &again = f.Start();
    QVERIFY(again.IsLunarShown());
    QString toolTip;
    bool toolTipsShown = false;
    again.SetMenuRunner([&](QMenu &menu, QPoint) {
        toolTipsShown = menu.toolTipsVisible();
        for (const QAction *action : menu.actions())
            if (action->text() == QStringLiteral("农历")) {
                ticked = action->isChecked();
                toolTip = action->toolTip();
            }
        return 0;
    });
    QTest::mousePress(&again, Qt::RightButton, {}, handle);
    QCOMPARE(ticked, std::optional(true));
    QVERIFY(toolTipsShown);
    for (const QString &named : {QStringLiteral("2021—2026 年"), QStringLiteral("调休"),
                                 QStringLiteral("其余 2025 年起的年份"),
                                 QStringLiteral("《全国年节及纪念日放假办法》")})
        QVERIFY2(toolTip.contains(named), qPrintable(toolTip));
    QVERIFY(again.PushedImage() == on);
    again.OnCommand(ID_LUNAR);
    QVERIFY(!again.IsLunarShown());
    QVERIFY2(f.Settings().contains("[Lunar]\r\nShow=0\r\n"), f.Settings());
    QVERIFY(again.PushedImage() == off);
}

void TestZoravoruRav::holidaysFromTheDataDirectory()
{
    DeskFixture f;
    f.WriteSettings("[Lunar]\r\nShow=1\r\n");
    // 2024 from this file alone: the shipped 清明节 of 4 April 2024 is gone, two days are new,
    // and the two bad lines are told once and left out.
    QFile file(f.dir.filePath(QStringLiteral("holidays.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("# test\n"
               "2024-03-15 休 测试假日\n"
               "2024-03-16 班 测试\n"
               "2024-13-01 休 坏日期\n"
               "2024-03-17 假 坏类别\n");
    file.close();

    Messages::Recorder recorder;
    ZoravoruRav &desk = f.Start();
    QTRY_COMPARE(recorder.Messages().size(), std::size_t(1));
    const QString told = recorder.Messages().front().text;
    for (const QString &named : {QStringLiteral("2 处"), QStringLiteral("第 4 行“2024-13-01 休 坏日期”"),
                                 QStringLiteral("第 5 行“2024-03-17 假 坏类别”"),
                                 QStringLiteral("holidays.txt")})
        QVERIFY2(told.contains(named), qPrintable(told));
    QTest::qWait(50);
    QCOMPARE(recorder.Messages().size(), std::size_t(1));

    const QImage image = desk.PushedImage();
    const AlmanacCellLayout layout = NormalAlmanacCell(desk.ViewState());
    const auto markOf = [&](int cell, QRgb colour) {
        return CountIn(image, DayCellRect(desk.ViewState(), cell), layout.mark,
                       [colour](QRgb c) { return Near(c, colour); });
    };
    QVERIFY(markOf(kTodayCell, kHolidayMarkColour) > 5);          // 15 March
    QVERIFY(markOf(kTodayCell + 1, kWorkdayMarkColour) > 5);      // 16 March
    QCOMPARE(markOf(kTodayCell + 2, kHolidayMarkColour), 0);      // 17 March: the bad line
    QCOMPARE(markOf(5 + 34, kHolidayMarkColour), 0);              // 4 April 2024
}

// A holidays.txt that is a FIFO would block the start in open() for a writer that never comes
// (a link to /dev/zero would fill the memory): it is told as unreadable, the shipped holidays
// are shown.
void TestZoravoruRav::holidaysFileThatIsNoFile()
{
    DeskFixture f;
    f.WriteSettings("[Lunar]\r\nShow=1\r\n");
    const QString path = f.dir.filePath(QStringLiteral("holidays.txt"));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    Messages::Recorder recorder;
    ZoravoruRav &desk = f.Start();
    QVERIFY(desk.IsLunarShown());
    QTRY_COMPARE(recorder.Messages().size(), std::size_t(1));
    const QString told = recorder.Messages().front().text;
    QVERIFY2(told.contains(QDir::toNativeSeparators(path)) && told.contains(QStringLiteral("不是普通文件")),
             qPrintable(told));
    const QImage image = desk.PushedImage();
    const AlmanacCellLayout layout = NormalAlmanacCell(desk.ViewState());
    // 清明节 2024 on 4 April, among March's trailing days, from the shipped table: its badge,
    // half opaque there.
    const auto badge = [](QRgb c) { return qAlpha(c) > 60 && qRed(c) > qGreen(c) + 80; };
    QVERIFY(CountIn(image, DayCellRect(desk.ViewState(), 5 + 34), layout.mark, badge) > 5);
}

// With the Chinese calendar hidden the holiday files are not read: a bad line is told when the
// calendar is first shown, once.
void TestZoravoruRav::holidaysReadWhenFirstShown()
{
    DeskFixture f;
    QFile file(f.dir.filePath(QStringLiteral("holidays.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("2024-13-01 休 坏日期\n");
    file.close();

    Messages::Recorder recorder;
    ZoravoruRav &desk = f.Start();
    QTest::qWait(50);
    QVERIFY(!desk.IsLunarShown());
    QCOMPARE(recorder.Messages().size(), std::size_t(0));
    desk.OnCommand(ID_LUNAR);
    QTRY_COMPARE(recorder.Messages().size(), std::size_t(1));
    QVERIFY2(recorder.Messages().front().text.contains(QStringLiteral("第 1 行")),
             qPrintable(recorder.Messages().front().text));
    desk.OnCommand(ID_LUNAR);
    desk.OnCommand(ID_LUNAR);
    QTest::qWait(50);
    QCOMPARE(recorder.Messages().size(), std::size_t(1));
}

QTEST_MAIN(TestZoravoruRav)
#include "tst_zoravorurav.moc"
