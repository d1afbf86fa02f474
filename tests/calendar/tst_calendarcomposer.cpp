#include "almanac/almanacdrawing.h"
#include "calendar/calendarlayout.h"
#include "calendar/compositioncache.h"
#include "calendar/remindertext.h"
#include "repeat/planrepeat.h"
#include "tests/support/listsnapshot.h"
#include "tests/support/suiteguard.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr QRgb kBlue = 0xFF1791E4;
constexpr QRgb kOrange = 0x50FF7F27;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGrey = 0xFFB4B4B4;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWeekendRed = 0xC8FF0000;

constexpr CalendarDate kToday{2026, 12, 24};

TimeValue Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toSecsSinceEpoch();
}

QImage Solid(QRgb colour)
{
    QImage image(16, 12, QImage::Format_ARGB32);
    image.fill(QColor::fromRgba(colour));
    return image;
}

// The unpremultiplied colour of the device pixel under logical point p.
QRgb At(const QImage &image, QPoint p)
{
    const qreal ratio = image.devicePixelRatio();
    const int x = int(p.x() * ratio), y = int(p.y() * ratio);
    const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    return qUnpremultiply(line[x]);
}

bool Near(QRgb actual, QRgb expected, int tolerance = 3)
{
    const auto close = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
    return close(qAlpha(actual), qAlpha(expected)) && close(qRed(actual), qRed(expected))
        && close(qGreen(actual), qGreen(expected)) && close(qBlue(actual), qBlue(expected));
}

QByteArray Hex(QRgb c)
{
    return "0x" + QByteArray::number(c, 16).rightJustified(8, '0');
}

// Device pixels of the logical rectangle that satisfy pred.
int CountPixels(const QImage &image, const QRectF &logical, const std::function<bool(QRgb)> &pred)
{
    const qreal ratio = image.devicePixelRatio();
    const QRect device = QRect(int(logical.left() * ratio), int(logical.top() * ratio),
                               int(logical.width() * ratio), int(logical.height() * ratio))
                             .intersected(image.rect());
    int n = 0;
    for (int y = device.top(); y <= device.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = device.left(); x <= device.right(); ++x)
            n += pred(qUnpremultiply(line[x])) ? 1 : 0;
    }
    return n;
}

QRectF Box(const RegionRect &r)
{
    return QRectF(r.left, r.top, r.Width(), r.Height());
}

bool IsReddish(QRgb c)
{
    return qAlpha(c) > 180 && qRed(c) > 200 && qGreen(c) < 90 && qBlue(c) < 90;
}

bool IsTransparent(QRgb c)
{
    return qAlpha(c) == 0;
}

// The longest run of reddish pixels along one device row of the rectangle.
int LongestRedRun(const QImage &image, const RegionRect &r)
{
    int best = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        int run = 0;
        for (int x = r.left; x < r.right; ++x) {
            run = IsReddish(At(image, QPoint(x, y))) ? run + 1 : 0;
            best = std::max(best, run);
        }
    }
    return best;
}

// How well the pixels of box in image show text as drawn on its own (the given alignment, font
// size, weight and colour): the share of the text's solid pixels that image has in that colour, less
// the share of pixels in that colour where the text has none. Near 1 for the text itself, far
// lower for another.
double TextLikeness(const QImage &image, const QRectF &box, const QString &text, int pixels,
                    Qt::Alignment alignment, QRgb colour, bool bold = false)
{
    QImage alone(image.size(), QImage::Format_ARGB32_Premultiplied);
    alone.setDevicePixelRatio(image.devicePixelRatio());
    alone.setDotsPerMeterX(image.dotsPerMeterX());
    alone.setDotsPerMeterY(image.dotsPerMeterY());
    alone.fill(Qt::transparent);
    {
        QPainter painter(&alone);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        QFont font(u"Arial"_s);
        font.setPixelSize(pixels);
        font.setBold(bold);
        painter.setFont(font);
        painter.setPen(QColor::fromRgba(colour));
        painter.drawText(box, int(alignment), text);
    }
    // Where the text has ink, a pixel around: only there do other pixels in its colour count
    // against it (the day number above may share the colour).
    QRect ink;
    const QRect r = box.toAlignedRect().intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qAlpha(alone.pixel(x, y)) > 0)
                ink |= QRect(x, y, 1, 1);
    ink = ink.adjusted(-1, -1, 1, 1).intersected(r);
    int solid = 0, matched = 0, stray = 0;
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
        for (int x = ink.left(); x <= ink.right(); ++x) {
            const QRgb want = qUnpremultiply(alone.pixel(x, y));
            const bool inColour = Near(qUnpremultiply(image.pixel(x, y)), colour, 40);
            if (qAlpha(want) >= 230) {
                ++solid;
                matched += inColour ? 1 : 0;
            } else if (qAlpha(want) == 0 && inColour) {
                ++stray;
            }
        }
    }
    return solid == 0 ? 0.0 : double(matched - stray) / solid;
}

// WCAG 2 relative luminance of an opaque colour, and the contrast ratio of two.
double Luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The month's almanac with its labels taken away and nothing else: what the cells look like
// without their text.
MonthAlmanac WithoutLabels(MonthAlmanac almanac)
{
    for (AlmanacDay &day : almanac.cells)
        day.label.text = day.label.shortText = QString();
    return almanac;
}

PlanItem Plan(qint32 id, const QString &title, TimeValue begin, TimeValue end,
              const QString &text = QString())
{
    PlanItem p;
    p.ID = id;
    p.Title = title;
    p.ReminderText = text;
    p.BeginDate = begin;
    p.EndDate = end;
    return p;
}

std::shared_ptr<const PlanSeries> Repeating(RepeatKind kind, const PlanItem &row,
                                            quint8 weekdays = 0)
{
    RepeatRule rule;
    rule.kind = kind;
    rule.weekdays = weekdays;
    return MakeRepeatingPlan(rule, row.BeginDate, row.EndDate, nullptr);
}

// The leftmost and rightmost device columns of the rectangle with a reddish pixel; -1, -1 for
// none.
std::pair<int, int> RedColumns(const QImage &image, const QRectF &logical)
{
    const QRect r = logical.toAlignedRect().intersected(image.rect());
    int left = -1, right = -1;
    for (int x = r.left(); x <= r.right(); ++x) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            if (qAlpha(image.pixel(x, y)) > 0 && IsReddish(qUnpremultiply(image.pixel(x, y)))) {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
        }
    }
    return {left, right};
}

// A calendar of 960 by 532 (W 120, H 56) or a full view of 1920 by 1000 (W 274, H 125), with
// solid-colour pictures that do not reach into the grid, no skin and no overlay unless a test
// adds them, a fixed font size and today pinned to 24 December 2026.
struct Fixture
{
    CalendarViewState state;
    CalendarPictures pictures;
    std::vector<PlanItem> plans;
    quint64 version = 1; // of the list the plans stand for
    // The repeating reminders' series, parallel to plans (empty: none repeats), and the
    // stopped occurrences.
    std::vector<std::shared_ptr<const PlanSeries>> series;
    std::vector<StoppedOccurrence> stopped;
    // The list as the desk publishes it: a new snapshot whenever plans, series, stopped or
    // version changed.
    std::shared_ptr<const PlanSnapshot> snapshot;
    std::vector<std::shared_ptr<const PlanSeries>> snapshotSeries;
    std::vector<StoppedOccurrence> snapshotStopped;
    MonthReminders month;
    CompositionPhases phases;
    CompositionContext context;
    CompositionCache composer;

    Fixture(quint16 year, quint16 month, quint16 day, bool fullView = false)
    {
        state.year = year;
        state.month = month;
        state.day = day;
        state.windowWidth = 960;
        state.windowHeight = 532;
        state.fullWidth = 1920;
        state.fullHeight = 1000;
        LayoutNormalRegions(state);
        state.fontSize = 20;
        if (fullView) {
            state.fullView = true;
            LayoutFullRegions(state);
            state.fontSize = 16;
        }
        for (int id : {kPngMoveIcon, kPngCollapseIcon, kPngPrevMonthIcon, kPngPrevYearIcon,
                       kPngNextYearIcon, kPngNextMonthIcon, kPngFullViewIcon, kPngRestoreIcon,
                       kPngResizeIcon})
            pictures.png[id] = Solid(0xFF404040);
        pictures.png[kPngExpandIconA] = Solid(0xFF00C000);
        pictures.png[kPngExpandIconB] = Solid(0xFFC000C0);
        context.today = kToday;
    }

    MonthReminders::Key Key() const { return {context.today, state.year, state.month}; }
    const std::shared_ptr<const PlanSnapshot> &Snapshot()
    {
        if (!snapshot || snapshot->Items() != plans || snapshot->Version() != version
            || snapshotSeries != series || snapshotStopped != stopped) {
            snapshot = MakeSnapshot(plans, PlanRepeats{series, stopped, {}}, version);
            snapshotSeries = series;
            snapshotStopped = stopped;
        }
        return snapshot;
    }

    // Shows the Chinese calendar of the displayed month, with the shipped holidays.
    std::optional<MonthAlmanac> almanac;
    void ShowLunar(bool shown = true)
    {
        if (shown) {
            almanac = ComposeMonthAlmanac(state.year, state.month, LoadHolidayTable({}, nullptr));
            context.almanac = &*almanac;
        } else {
            context.almanac = nullptr;
        }
    }
    // The normal view laid out for another window size, its font fitted as the desk does.
    void Resize(QSize window)
    {
        state.windowWidth = window.width();
        state.windowHeight = window.height();
        state.fontSize = FitDayFontSize(LayoutNormalRegions(state), MeasureDayDigits);
    }
    AlmanacCellLayout LunarCell() const
    {
        return state.fullView ? FullAlmanacCell(state) : NormalAlmanacCell(state);
    }
    QRectF InCell(int i, const QRectF &box) const
    {
        return box.translated(Cell(i).left, Cell(i).top);
    }

    // As the desk window composes: the month's reminders brought up to date first.
    const QImage &Compose()
    {
        month.Update(Snapshot(), Key());
        return composer.Compose(state, phases, month, pictures, context);
    }

    // What the drawing alone composes for the same inputs, with reminders worked out afresh and
    // a paint cache that has drawn nothing before.
    QImage Fresh()
    {
        MonthReminders m;
        m.Update(Snapshot(), Key());
        PaintCache paint;
        return ComposeCalendar({state, phases, m, pictures, context}, &paint);
    }

    int CellOf(CalendarDate date) const
    {
        for (int i = 0; i < kGridCells; ++i) {
            if (CellDate(state.year, state.month, i) == date)
                return i;
        }
        return -1;
    }
    RegionRect Cell(int i) const { return DayCellRect(state, i); }

    // The centre pixel of the k-th reminder dot (1..3) of cell i.
    QPoint DotCentre(int i, int k) const
    {
        const RegionRect c = Cell(i);
        const double w = c.Width(), h = c.Height();
        return QPoint(int(std::trunc(c.left + 7 * w / 9)) + 2,
                      int(std::trunc(c.top + k * h / 4 - 2)) + 2);
    }
};

} // namespace

class TestCalendarComposer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void imageFormatAndSize_data();
    void imageFormatAndSize();
    void selectionAndTodayDiscs();
    void noDaySelectsNothing();
    void reminderDots_data();
    void reminderDots();
    void leadingAndTrailingDaysAreGrey();
    void collapsedShowsOnlyTheTwoIcons();
    void fullViewListsThreeThenEllipsis_data();
    void fullViewListsThreeThenEllipsis();
    void fullViewSelectionUnderToday();
    void missingPicturesAreSkipped();
    void bottomLines_data();
    void bottomLines();
    void hoverUnderlines_data();
    void hoverUnderlines();
    void aliasedAndAntialiasedText();
    void dayBefore1970ShowsNoReminders();
    void deviceRatioTwoMatchesLogicalPixels();
    void backgroundPhase();
    void idleTicksReuseTheImage();
    void cachedImageEqualsFresh();
    void filePicturesComposeAsDecodedOnes_data();
    void filePicturesComposeAsDecodedOnes();
    void unreadablePictureFilesAreAbsent_data();
    void unreadablePictureFilesAreAbsent();
    void changeIsConfinedToItsRegion_data();
    void changeIsConfinedToItsRegion();
    void drawnInOnePass_data();
    void drawnInOnePass();
    void measureDayDigits();
    void lunarLabels_data();
    void lunarLabels();
    void lunarNumberMovesUp();
    void holidayMarks_data();
    void holidayMarks();
    void lunarYearBesideTheTitle_data();
    void lunarYearBesideTheTitle();
    void lunarOffDrawsNothingOfIt();
    void lunarLabelsOnTheirDiscs_data();
    void lunarLabelsOnTheirDiscs();
    void fullViewLabelsReadable_data();
    void fullViewLabelsReadable();
    void holidayNumberColours_data();
    void holidayNumberColours();
    void reminderDotsStandOut_data();
    void reminderDotsStandOut();
    void multiLineReminderStaysOnItsLine_data();
    void multiLineReminderStaysOnItsLine();
    void repeatMarkOnRepeatingOnly_data();
    void repeatMarkOnRepeatingOnly();
    void keyFollowsTheOccurrences();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestCalendarComposer::imageFormatAndSize_data()
{
    QTest::addColumn<bool>("fullView");
    QTest::addColumn<bool>("expanded");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("deviceSize");

    // 532 / 9.5 = 56 exactly; the image is 8W by trunc(9.5H).
    QTest::newRow("normal 960 by 532") << false << true << 1.0 << QSize(960, 532);
    QTest::newRow("collapsed keeps the normal size") << false << false << 1.0 << QSize(960, 532);
    QTest::newRow("full 1920 by 1000") << true << true << 1.0 << QSize(1920, 1000);
    QTest::newRow("normal at ratio 2") << false << true << 2.0 << QSize(1920, 1064);
    QTest::newRow("normal at ratio 1.5") << false << true << 1.5 << QSize(1440, 798);
}

void TestCalendarComposer::imageFormatAndSize()
{
    QFETCH(bool, fullView);
    QFETCH(bool, expanded);
    QFETCH(qreal, ratio);
    QFETCH(QSize, deviceSize);

    Fixture f(2026, 12, 24, fullView);
    f.state.expanded = expanded;
    f.context.devicePixelRatio = ratio;
    const QImage image = f.Compose();
    QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(image.size(), deviceSize);
    QCOMPARE(image.devicePixelRatio(), ratio);
    QCOMPARE(image.deviceIndependentSize(), QSizeF(CompositionTarget(f.state).size()));
}

void TestCalendarComposer::selectionAndTodayDiscs()
{
    // Selected 10 December, today 24 December.
    Fixture f(2026, 12, 10);
    const QImage image = f.Compose();

    const RegionRect selected = f.Cell(f.CellOf({2026, 12, 10}));
    // Inside the blue disc, left of the centred number.
    const QPoint inDisc(selected.left + 20, selected.top + selected.Height() / 2);
    QVERIFY2(Near(At(image, inDisc), kBlue), Hex(At(image, inDisc)));

    const RegionRect today = f.Cell(f.CellOf(kToday));
    // Inside the cell-sized orange ellipse, outside the white disc (an eighth in from the side).
    const QPoint outsideWhite(today.left + 8, today.top + today.Height() / 2);
    QVERIFY2(Near(At(image, outsideWhite), kOrange), Hex(At(image, outsideWhite)));
    // Inside the white disc the orange lies over the white: neither is seen alone.
    const QPoint inWhite(today.left + 20, today.top + today.Height() / 2);
    QVERIFY(!Near(At(image, inWhite), kOrange, 10));
    QVERIFY(!Near(At(image, inWhite), 0xC8FFFFFF, 10));
    QCOMPARE(CountPixels(image, Box(today), [](QRgb c) { return Near(c, kBlue, 10); }), 0);

    // Selecting today puts the smaller blue disc over the orange one.
    f.state.day = 24;
    const QImage both = f.Compose();
    QVERIFY(Near(At(both, inWhite), kBlue));
    QVERIFY(Near(At(both, outsideWhite), kOrange));
}

void TestCalendarComposer::noDaySelectsNothing()
{
    Fixture f(2026, 12, NoDay);
    const QImage image = f.Compose();
    const RegionRect first = f.Cell(0), last = f.Cell(41);
    const QRectF grid(first.left, first.top, last.right - first.left, last.bottom - first.top);
    QCOMPARE(CountPixels(image, grid, [](QRgb c) { return Near(c, kBlue, 12); }), 0);
}

void TestCalendarComposer::reminderDots_data()
{
    QTest::addColumn<QList<qint64>>("spans"); // begin, end pairs
    QTest::addColumn<QList<int>>("dotsByDay"); // dots on 9..13 March 2026

    const QList<qint64> five = {
        Local(2026, 3, 11, 8), Local(2026, 3, 11, 9),   Local(2026, 3, 11, 10),
        Local(2026, 3, 11, 11), Local(2026, 3, 11, 12), Local(2026, 3, 11, 13),
        Local(2026, 3, 11, 14), Local(2026, 3, 11, 15), Local(2026, 3, 11, 16),
        Local(2026, 3, 11, 17)};
    QTest::newRow("five reminders on one day: three dots") << five << QList<int>{0, 0, 3, 0, 0};
    QTest::newRow("two reminders: two dots")
        << five.mid(0, 4) << QList<int>{0, 0, 2, 0, 0};
    QTest::newRow("10 March 08:00 to 12 March 09:00: 10, 11 and 12")
        << QList<qint64>{Local(2026, 3, 10, 8), Local(2026, 3, 12, 9)}
        << QList<int>{0, 1, 1, 1, 0};
    QTest::newRow("end before begin on one day")
        << QList<qint64>{Local(2026, 3, 12, 18), Local(2026, 3, 12, 8)}
        << QList<int>{0, 0, 0, 1, 0};
    QTest::newRow("end before begin on different days: nowhere")
        << QList<qint64>{Local(2026, 3, 12, 8), Local(2026, 3, 11, 18)}
        << QList<int>{0, 0, 0, 0, 0};
}

void TestCalendarComposer::reminderDots()
{
    QFETCH(QList<qint64>, spans);
    QFETCH(QList<int>, dotsByDay);

    Fixture f(2026, 3, NoDay);
    for (int i = 0; i + 1 < spans.size(); i += 2)
        f.plans.push_back(Plan(i, u"R"_s, spans[i], spans[i + 1]));
    const QImage image = f.Compose();
    for (int d = 0; d < 5; ++d) {
        const int cell = f.CellOf({2026, 3, quint16(9 + d)});
        for (int k = 1; k <= 4; ++k) {
            const QRgb c = At(image, f.DotCentre(cell, k));
            const bool expected = k <= dotsByDay[d];
            QVERIFY2((c == kRed) == expected,
                     qPrintable(QStringLiteral("%1 March, dot %2: %3")
                                    .arg(9 + d).arg(k).arg(QString::fromLatin1(Hex(c)))));
        }
    }
}

void TestCalendarComposer::leadingAndTrailingDaysAreGrey()
{
    // February 2015 starts on a Sunday in a common year: 25..31 January above, 1..7 March below.
    Fixture f(2015, 2, NoDay);
    const QImage image = f.Compose();
    const auto grey = [](QRgb c) { return Near(c, kGrey, 6); };
    const auto black = [](QRgb c) { return Near(c, kBlack, 40); };
    for (int i = 0; i < kGridCells; ++i) {
        const QRectF cell = Box(f.Cell(i));
        const QByteArray where = "cell " + QByteArray::number(i);
        if (i < 7 || i >= 35) {
            QVERIFY2(CountPixels(image, cell, grey) > 10, where);
            QVERIFY2(CountPixels(image, cell, black) == 0, where);
            continue;
        }
        QVERIFY2(CountPixels(image, cell, grey) == 0, where);
        const bool weekend = i % 7 == 0 || i % 7 == 6;
        if (weekend) {
            QVERIFY2(CountPixels(image, cell, IsReddish) > 10, where);
            QVERIFY2(CountPixels(image, cell, black) == 0, where);
        } else {
            QVERIFY2(CountPixels(image, cell, black) > 10, where);
        }
    }
}

void TestCalendarComposer::collapsedShowsOnlyTheTwoIcons()
{
    Fixture f(2026, 12, 24);
    f.pictures.skinA = f.pictures.skinB = Solid(0xFF336699);
    f.pictures.png[kPngOverlay] = Solid(0x02000000);
    f.plans.push_back(Plan(1, u"Today"_s, Local(2026, 12, 24, 9), Local(2026, 12, 24, 10)));
    f.state.expanded = false;

    const QImage first = f.Compose();
    QVERIFY(f.phases.expandIconPhase); // flipped from false
    const QImage second = f.Compose();
    QVERIFY(!f.composer.LastWasUnchanged());
    const QImage third = f.Compose();

    const RegionRect handle = f.state.dragHandle, toggle = f.state.collapseToggle;
    for (const QImage *image : {&first, &second}) {
        for (int y = 0; y < 532; ++y) {
            for (int x = 0; x < 960; ++x) {
                if (handle.Contains(x, y) || toggle.Contains(x, y))
                    continue;
                if (!IsTransparent(At(*image, QPoint(x, y))))
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is drawn").arg(x).arg(y)));
            }
        }
    }
    const QPoint handleMiddle(handle.left + handle.Width() / 2, handle.top + handle.Height() / 2);
    const QPoint toggleMiddle(toggle.left + toggle.Width() / 2, toggle.top + toggle.Height() / 2);
    QCOMPARE(Hex(At(first, handleMiddle)), Hex(0xFF404040));
    // The phase starts false: 151 first, then 134, then 151 again.
    QCOMPARE(Hex(At(first, toggleMiddle)), Hex(0xFFC000C0));
    QCOMPARE(Hex(At(second, toggleMiddle)), Hex(0xFF00C000));
    QCOMPARE(third, first);
}

void TestCalendarComposer::fullViewListsThreeThenEllipsis_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("listed");
    QTest::addColumn<bool>("ellipsis");

    QTest::newRow("three reminders: three listed, no ellipsis") << 3 << 3 << false;
    QTest::newRow("four: the fourth is the ellipsis") << 4 << 3 << true;
    QTest::newRow("five: three listed and the ellipsis") << 5 << 3 << true;
}

void TestCalendarComposer::fullViewListsThreeThenEllipsis()
{
    QFETCH(int, count);
    QFETCH(int, listed);
    QFETCH(bool, ellipsis);

    Fixture f(2026, 12, NoDay, true);
    for (int i = 0; i < count; ++i)
        f.plans.push_back(Plan(i, u"Meeting"_s, Local(2026, 12, 9, 9 + i), Local(2026, 12, 9, 10 + i)));
    const QImage image = f.Compose();

    const RegionRect cell = f.Cell(f.CellOf({2026, 12, 9}));
    const double w = cell.Width(), h = cell.Height();
    for (int k = 0; k < 4; ++k) {
        // The top quarter is shared with the day number: look right of it there.
        const double skip = k == 0 ? w / 8 : 0;
        const QRectF quarter(std::trunc(cell.left + w / 8) + skip,
                             std::trunc(cell.top + k * h / 4), 7 * w / 8 - skip, h / 4);
        const int red = CountPixels(image, quarter, IsReddish);
        const bool expected = k < listed || (k == 3 && ellipsis);
        QVERIFY2((red > 0) == expected, qPrintable(QStringLiteral("quarter %1: %2 red pixels")
                                                       .arg(k).arg(red)));
    }
}

void TestCalendarComposer::fullViewSelectionUnderToday()
{
    Fixture f(2026, 12, 24, true);
    const QImage image = f.Compose();
    const RegionRect cell = f.Cell(f.CellOf(kToday));
    // The corner of the cell is outside the disc: the selection rectangle shows there.
    QVERIFY(Near(At(image, QPoint(cell.left + 3, cell.bottom - 3)), kBlue));
    // At the centre the light orange disc lies over the blue.
    const QRgb centre = At(image, QPoint(cell.left + cell.Width() / 2, cell.bottom - 10));
    QVERIFY2(!Near(centre, kBlue, 20) && qRed(centre) > 150, Hex(centre));
    // The rest of the view is white, outlined in grey.
    const RegionRect other = f.Cell(f.CellOf({2026, 12, 16}));
    QCOMPARE(Hex(At(image, QPoint(other.left + 100, other.top + 100))), Hex(0xFFFFFFFF));
    QVERIFY(qRed(At(image, QPoint(other.left, other.top + 100))) < 240);
}

void TestCalendarComposer::missingPicturesAreSkipped()
{
    Fixture f(2026, 12, 24);
    const RegionRect a = f.Cell(8);
    const QPoint between(a.left, a.top); // cell corner, outside every disc

    const QImage noSkin = f.Compose();
    QVERIFY(IsTransparent(At(noSkin, between)));

    f.pictures.skinA = f.pictures.skinB = Solid(0xFF336699);
    QCOMPARE(Hex(At(f.Compose(), between)), Hex(0xFF336699));

    // Without icons the side strip and the buttons stay transparent; the rest is still drawn.
    f.pictures = CalendarPictures{};
    const QImage bare = f.Compose();
    for (const RegionRect &r : {f.state.dragHandle, f.state.collapseToggle, f.state.prevYear,
                                f.state.fullViewButton, f.state.resizeGrip})
        QCOMPARE(CountPixels(bare, Box(r), [](QRgb c) { return !IsTransparent(c); }), 0);
    const RegionRect selected = f.Cell(f.CellOf(kToday));
    QVERIFY(Near(At(bare, QPoint(selected.left + 20, selected.top + 28)), kBlue));
}

void TestCalendarComposer::bottomLines_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<quint32>("rotation");
    QTest::addColumn<QList<int>>("shown"); // today's reminder on lines 1..3, -1 for empty
    QTest::addColumn<QStringList>("prefixes");

    QTest::newRow("two reminders: lines 1 and 2, line 3 empty")
        << 2 << 1u << QList<int>{0, 1, -1} << QStringList{u"1. "_s, u"2. "_s, QString()};
    QTest::newRow("three reminders do not rotate")
        << 3 << 7u << QList<int>{0, 1, 2} << QStringList{u"1. "_s, u"2. "_s, u"3. "_s};
    QTest::newRow("five reminders, rotation 7: 2, 3, 4")
        << 5 << 7u << QList<int>{2, 3, 4} << QStringList{u"3.  "_s, u"4.  "_s, u"5.  "_s};
    QTest::newRow("five reminders, rotation 9: wraps to 4, 0, 1")
        << 5 << 9u << QList<int>{4, 0, 1} << QStringList{u"5.  "_s, u"1.  "_s, u"2.  "_s};
}

void TestCalendarComposer::bottomLines()
{
    QFETCH(int, count);
    QFETCH(quint32, rotation);
    QFETCH(QList<int>, shown);
    QFETCH(QStringList, prefixes);

    Fixture f(2026, 12, 24);
    f.pictures.png[kPngOverlay] = Solid(0x02000000);
    // Latest begin first, as the plans are kept; one reminder of another day in between.
    for (int i = 0; i < count; ++i) {
        f.plans.push_back(Plan(100 + i, u"T%1"_s.arg(i), Local(2026, 12, 24, 20 - i),
                               Local(2026, 12, 24, 21)));
        if (i == 0)
            f.plans.push_back(Plan(7, u"Other"_s, Local(2026, 12, 23, 9), Local(2026, 12, 23, 10)));
    }
    f.state.lineRotation = rotation;
    const QImage image = f.Compose();

    QCOMPARE(int(f.month.Today().size()), count);
    for (int i = 0; i < count; ++i)
        QCOMPARE(f.month.Today()[i].plan.ID, 100 + i);
    for (int line = 0; line < 3; ++line) {
        const auto item = ReminderLineItem(line, std::size_t(count), rotation);
        QCOMPARE(item ? int(*item) : -1, shown[line]);
        const RegionRect r = f.state.reminderLines[line];
        const int red = CountPixels(image, Box(r), IsReddish);
        const int overlay = CountPixels(image, Box(r), [](QRgb c) { return qAlpha(c) == 2; });
        if (!item) {
            QCOMPARE(red, 0);
            QCOMPARE(overlay, 0);
            continue;
        }
        QVERIFY(red > 0);
        QVERIFY(overlay > 0);
        QVERIFY(ReminderLineText(f.month.Today()[*item], int(*item) + 1, count > 3)
                    .startsWith(prefixes[line]));
    }
}

void TestCalendarComposer::hoverUnderlines_data()
{
    QTest::addColumn<bool>("fullView");
    QTest::addColumn<QString>("target");

    QTest::newRow("normal view, today button") << false << u"today"_s;
    QTest::newRow("normal view, second bottom line") << false << u"line 2"_s;
    QTest::newRow("full view, today button") << true << u"today"_s;
}

void TestCalendarComposer::hoverUnderlines()
{
    QFETCH(bool, fullView);
    QFETCH(QString, target);

    Fixture f(2026, 12, 24, fullView);
    f.plans.push_back(Plan(2, u"Meeting"_s, Local(2026, 12, 24, 9), Local(2026, 12, 24, 10), u"room"_s));
    f.plans.push_back(Plan(1, u"Lunch"_s, Local(2026, 12, 24, 8), Local(2026, 12, 24, 9)));
    const RegionRect r = target == u"today" ? f.state.todayButton : f.state.reminderLines[1];

    f.context.cursor = QPoint(-1, -1);
    const int plain = LongestRedRun(f.Compose(), r);
    f.context.cursor = QPoint(r.left + 2, r.top + 2);
    const int hovered = LongestRedRun(f.Compose(), r);
    // The underline runs the width of the text; no glyph row of it comes close.
    QVERIFY2(hovered > 2 * plain, qPrintable(u"%1 against %2"_s.arg(hovered).arg(plain)));
}

void TestCalendarComposer::aliasedAndAntialiasedText()
{
    Fixture f(2026, 12, NoDay);
    f.plans.push_back(Plan(1, u"Lunch"_s, Local(2026, 12, 24, 8), Local(2026, 12, 24, 9)));
    const QImage image = f.Compose();
    // Title and bottom lines: each pixel is untouched or the full text colour.
    QCOMPARE(CountPixels(image, Box(f.state.titleBox),
                         [](QRgb c) { return !IsTransparent(c) && c != kBlack; }),
             0);
    QVERIFY(CountPixels(image, Box(f.state.titleBox), [](QRgb c) { return c == kBlack; }) > 20);
    QCOMPARE(CountPixels(image, Box(f.state.reminderLines[0]),
                         [](QRgb c) { return !IsTransparent(c) && c != kRed; }),
             0);
    // Day numbers are antialiased: their edges blend into the disc.
    const auto edge = [](QRgb c) {
        return qAlpha(c) > 150 && qRed(c) > 40 && qRed(c) < 200 && qRed(c) == qGreen(c);
    };
    QVERIFY(CountPixels(image, Box(f.Cell(f.CellOf({2026, 12, 16}))), edge) > 0);
}

void TestCalendarComposer::dayBefore1970ShowsNoReminders()
{
    // The January 1970 grid starts on 28 December 1969; a reminder spanning both years marks
    // only the 1970 days, and the 1969 cells are still drawn.
    Fixture f(1970, 1, NoDay);
    f.plans.push_back(Plan(1, u"Long"_s, Local(1969, 12, 1), Local(1970, 1, 2, 12)));
    const QImage image = f.Compose();
    for (int cell = 0; cell < 4; ++cell) {
        QVERIFY(At(image, f.DotCentre(cell, 1)) != kRed);
        QVERIFY(CountPixels(image, Box(f.Cell(cell)), [](QRgb c) { return Near(c, kGrey, 6); }) > 0);
    }
    QCOMPARE(Hex(At(image, f.DotCentre(4, 1))), Hex(kRed));
    QCOMPARE(Hex(At(image, f.DotCentre(5, 1))), Hex(kRed));
    QVERIFY(At(image, f.DotCentre(6, 1)) != kRed);

    // January 1900 lies wholly before 1970: a full grid without a dot.
    Fixture old(1900, 1, 1);
    old.plans = f.plans;
    const QImage oldImage = old.Compose();
    for (int cell = 0; cell < kGridCells; ++cell)
        QVERIFY(At(oldImage, old.DotCentre(cell, 1)) != kRed);
    QVERIFY(Near(At(oldImage, QPoint(old.Cell(1).left + 20, old.Cell(1).top + 28)), kBlue));
}

void TestCalendarComposer::deviceRatioTwoMatchesLogicalPixels()
{
    Fixture one(2026, 12, 10);
    one.plans.push_back(Plan(1, u"R"_s, Local(2026, 12, 10, 8), Local(2026, 12, 10, 9)));
    Fixture two(2026, 12, 10);
    two.plans = one.plans;
    two.context.devicePixelRatio = 2;
    const QImage a = one.Compose();
    const QImage b = two.Compose();
    QCOMPARE(b.size(), a.size() * 2);

    const RegionRect selected = one.Cell(one.CellOf({2026, 12, 10}));
    const RegionRect today = one.Cell(one.CellOf(kToday));
    const QList<QPoint> points = {
        QPoint(selected.left + 20, selected.top + 28), // blue disc
        QPoint(today.left + 8, today.top + 28),        // orange disc
        one.DotCentre(one.CellOf({2026, 12, 10}), 1),  // red dot
        QPoint(selected.left, selected.top),           // gap between cells
        QPoint(30, 20),                                // move icon
    };
    for (const QPoint &p : points) {
        for (int dy = 0; dy < 2; ++dy) {
            for (int dx = 0; dx < 2; ++dx) {
                const auto *line = reinterpret_cast<const QRgb *>(b.constScanLine(2 * p.y() + dy));
                const QRgb device = qUnpremultiply(line[2 * p.x() + dx]);
                QVERIFY2(Near(device, At(a, p), 4),
                         Hex(device) + " against " + Hex(At(a, p)) + " at "
                             + QByteArray::number(p.x()) + "," + QByteArray::number(p.y()));
            }
        }
    }
}

void TestCalendarComposer::backgroundPhase()
{
    Fixture f(2026, 12, 24);
    f.pictures.skinA = Solid(0xFF102030);
    f.pictures.skinB = Solid(0xFF405060);
    const QPoint corner(f.Cell(8).left, f.Cell(8).top);

    QCOMPARE(Hex(At(f.Compose(), corner)), Hex(0xFF102030)); // phase starts true: A
    QVERIFY(!f.phases.backgroundPhase);
    QCOMPARE(Hex(At(f.Compose(), corner)), Hex(0xFF405060));
    QCOMPARE(Hex(At(f.Compose(), corner)), Hex(0xFF102030));

    // No flip while a resize drag runs.
    f.state.resizing = true;
    const bool before = f.phases.backgroundPhase;
    f.Compose();
    QCOMPARE(f.phases.backgroundPhase, before);
    f.Compose();
    QCOMPARE(f.phases.backgroundPhase, before);

    // The full view leaves both phases alone.
    f.state.resizing = false;
    f.state.fullView = true;
    LayoutFullRegions(f.state);
    const CompositionPhases kept = f.phases;
    f.Compose();
    QCOMPARE(f.phases.backgroundPhase, kept.backgroundPhase);
    QCOMPARE(f.phases.expandIconPhase, kept.expandIconPhase);
}

void TestCalendarComposer::idleTicksReuseTheImage()
{
    Fixture f(2026, 12, 24);
    // One picture twice, as every skin holds: the phase flips without a visible change.
    f.pictures.skinA = Solid(0xFF336699);
    f.pictures.skinB = Solid(0xFF336699);
    f.plans.push_back(Plan(1, u"One"_s, Local(2026, 12, 24, 8), Local(2026, 12, 24, 9)));
    f.plans.push_back(Plan(2, u"Two"_s, Local(2026, 12, 24, 7), Local(2026, 12, 24, 9)));

    const QImage first = f.Compose();
    QVERIFY(!f.composer.LastWasUnchanged());
    for (int tick = 0; tick < 5; ++tick) {
        ++f.state.lineRotation; // two reminders: the lines do not rotate
        f.context.cursor = QPoint(400 + tick, 300); // moves, but onto no hover target
        f.Compose();
        QVERIFY(f.composer.LastWasUnchanged());
    }
    QCOMPARE(int(f.month.Today().size()), 2);

    // The window moves and a resize drag starts without changing the units: nothing drawn
    // changes either.
    f.state.windowLeft += 40;
    f.state.windowTop -= 25;
    f.state.windowWidth += 3;
    f.state.resizeAnchor = QPoint(7, 9);
    f.Compose();
    QVERIFY(f.composer.LastWasUnchanged());

    // Four reminders rotate: every tick shows other lines.
    f.plans.push_back(Plan(3, u"Three"_s, Local(2026, 12, 24, 6), Local(2026, 12, 24, 9)));
    f.plans.push_back(Plan(4, u"Four"_s, Local(2026, 12, 24, 5), Local(2026, 12, 24, 9)));
    ++f.version;
    f.Compose();
    QVERIFY(!f.composer.LastWasUnchanged());
    QCOMPARE(int(f.month.Today().size()), 4);
    ++f.state.lineRotation;
    f.Compose();
    QVERIFY(!f.composer.LastWasUnchanged());
    f.state.lineRotation += 3; // a whole turn after the first: its lines again
    f.Compose();
    QVERIFY(!f.composer.LastWasUnchanged()); // not the image just returned...
    f.Compose();
    QVERIFY(f.composer.LastWasUnchanged()); // ...but unchanged from then on

    // Another list of the same version is another list.
    f.plans.pop_back();
    f.Compose();
    QVERIFY(!f.composer.LastWasUnchanged());
    QCOMPARE(int(f.month.Today().size()), 3);

    // The clock goes past midnight and is set back: the earlier image comes back, and with it
    // the list behind its bottom lines.
    f.context.today = {2026, 12, 25};
    f.Compose();
    QVERIFY(f.month.Today().empty());
    f.context.today = kToday;
    f.Compose();
    QCOMPARE(int(f.month.Today().size()), 3);
}

void TestCalendarComposer::cachedImageEqualsFresh()
{
    Fixture f(2026, 12, 24);
    f.pictures.skinA = Solid(0xFF102030);
    f.pictures.skinB = Solid(0xFF405060);
    f.pictures.png[kPngOverlay] = Solid(0x02000000);
    for (int i = 0; i < 5; ++i)
        f.plans.push_back(Plan(i, u"R%1"_s.arg(i), Local(2026, 12, 24, 20 - i), Local(2026, 12, 25, 9)));

    // Each step changes one input the way the desk does, then composes twice (the phases flip
    // in between), against the drawing alone; the composer keeps its images from step to step.
    // The drawing alone runs once more first: the first drawing of a view in the process may
    // differ from every later one in the antialiasing of a few edge pixels of its text (seen in
    // the full view's "今天" the first time the lunar year is drawn beside the title: Qt makes
    // its font engines on first use), which is nothing the composer keeps or leaves out.
    const QList<std::pair<const char *, std::function<void()>>> steps = {
        {"first composition", [] {}},
        {"lines rotate", [&] { ++f.state.lineRotation; }},
        {"today button hovered", [&] { f.context.cursor = QPoint(f.state.todayButton.left + 1, f.state.todayButton.top + 1); }},
        {"third line hovered", [&] { f.context.cursor = QPoint(f.state.reminderLines[2].left + 1, f.state.reminderLines[2].top + 1); }},
        {"cursor gone", [&] { f.context.cursor = QPoint(-1, -1); }},
        {"another day selected", [&] { f.state.day = 3; }},
        {"previous month, no day selected", [&] { f.state.month = 11; f.state.day = NoDay; }},
        {"lunar calendar shown", [&] { f.ShowLunar(); }},
        {"next month, its lunar calendar", [&] { f.state.month = 12; f.ShowLunar(); }},
        {"today the 25th", [&] { f.context.today = {2026, 12, 25}; }},
        {"a reminder deleted", [&] { f.plans.erase(f.plans.begin()); ++f.version; }},
        {"a reminder renamed", [&] { f.plans[1].Title = u"Renamed"_s; ++f.version; }},
        {"today the 27th", [&] { f.context.today = {2026, 12, 27}; }},
        {"today the 24th", [&] { f.context.today = {2026, 12, 24}; }},
        {"lunar calendar hidden", [&] { f.ShowLunar(false); }},
        {"move icon replaced", [&] { f.pictures.png[kPngMoveIcon] = Solid(0xFFFF00FF); }},
        {"skin of one picture twice", [&] { f.pictures.skinA = f.pictures.skinB = Solid(0xFF708090); }},
        {"skin of two pictures", [&] { f.pictures.skinB = Solid(0xFF203040); }},
        {"window resized", [&] { f.state.windowWidth = 800; f.state.windowHeight = 600; LayoutNormalRegions(f.state); }},
        {"resize drag", [&] { f.state.resizing = true; f.Resize(QSize(720, 560)); }},
        {"resize drag ended", [&] { f.state.resizing = false; }},
        {"collapsed", [&] { f.state.expanded = false; }},
        {"full view", [&] { f.state.expanded = true; f.state.fullView = true; LayoutFullRegions(f.state); }},
        {"full view, lunar calendar shown", [&] { f.ShowLunar(); }},
        {"full view, next month", [&] { f.state.month = 1; f.state.year = 2027; f.ShowLunar(); }},
        {"device pixel ratio 2", [&] { f.context.devicePixelRatio = 2; }},
        {"normal view again", [&] { f.state.fullView = false; LayoutNormalRegions(f.state); }},
    };
    for (const auto &[name, change] : steps) {
        change();
        f.Fresh();
        for (int round = 0; round < 2; ++round) {
            const QImage fresh = f.Fresh();
            const QImage composed = f.Compose();
            QVERIFY2(composed == fresh, qPrintable(u"%1, round %2"_s.arg(QLatin1StringView(name)).arg(round)));
        }
    }
}

void TestCalendarComposer::filePicturesComposeAsDecodedOnes_data()
{
    QTest::addColumn<QString>("skin");
    // 0: no prefetch; 1: prefetched before each step's change; 2: after it
    QTest::addColumn<int>("prefetch");
    for (const int prefetch : {0, 1, 2}) {
        const char *const how = prefetch == 0 ? "" : prefetch == 1 ? ", prefetched before" : ", prefetched";
        QTest::addRow("one picture twice%s", how) << u"same"_s << prefetch;
        QTest::addRow("two pictures%s", how) << u"pair"_s << prefetch;
        QTest::addRow("transparent everywhere%s", how) << u"transparent"_s << prefetch;
        QTest::addRow("none%s", how) << u"none"_s << prefetch;
    }
}

// Pictures held as files (decoded by the cache for each size drawn, then let go) compose the
// same pixels as the same files decoded once and held, through views, sizes and device pixel
// ratios and back to sizes drawn before: the composer of the files keeps its cache throughout,
// the one of the held images starts afresh at every step. A transparent skin composes as none.
// Prefetched, each step is prefetched after its change, or before it: a prefetch of a view left
// or of a picture replaced meanwhile is not what is drawn.
void TestCalendarComposer::filePicturesComposeAsDecodedOnes()
{
    QFETCH(QString, skin);
    QFETCH(int, prefetch);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QRandomGenerator rng(7);
    // Noise, partly transparent: smooth scaling of it shows any change of filter or size.
    const auto save = [&](const QString &name, QSize size, bool transparent = false) {
        QImage image(size, QImage::Format_ARGB32);
        for (int y = 0; y < size.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                line[x] = transparent ? 0 : rng.generate() | (y % 7 ? 0xFF000000 : 0x80000000);
        }
        const QString path = dir.filePath(name + u".png"_s);
        return image.save(path) ? path : QString();
    };
    Fixture f(2026, 12, 24);
    CalendarPictures held;
    const auto both = [&](CalendarPicture &file, CalendarPicture &decoded, const QString &path) {
        QVERIFY(!path.isEmpty());
        file = CalendarPicture::FromFile(path);
        decoded = QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY(!file.IsNull() && !decoded.IsNull());
        QCOMPARE(file.Size(), decoded.Size());
    };
    for (int id : kCalendarPictures)
        both(f.pictures.png[id], held.png[id], save(QString::number(id), QSize(57 + id % 13, 41 + id % 7)));
    if (skin == u"same"_s) {
        both(f.pictures.skinA, held.skinA, save(u"skin"_s, QSize(742, 972)));
        f.pictures.skinB = f.pictures.skinA;
        held.skinB = held.skinA;
    } else if (skin == u"pair"_s) {
        both(f.pictures.skinA, held.skinA, save(u"skinA"_s, QSize(780, 520)));
        both(f.pictures.skinB, held.skinB, save(u"skinB"_s, QSize(1023, 692)));
    } else if (skin == u"transparent"_s) {
        f.pictures.skinA = CalendarPicture::FromFile(save(u"skin"_s, QSize(1024, 767), true));
        QVERIFY(!f.pictures.skinA.IsNull());
        f.pictures.skinB = f.pictures.skinA;
    }
    for (int i = 0; i < 5; ++i)
        f.plans.push_back(Plan(i, u"R%1"_s.arg(i), Local(2026, 12, 24, 20 - i), Local(2026, 12, 25, 9)));

    const QList<std::function<void()>> steps = {
        [] {},
        [&] { f.phases.backgroundPhase = !f.phases.backgroundPhase; },
        [&] { f.Resize(QSize(800, 600)); },
        [&] { f.Resize(QSize(1100, 640)); },
        [&] { f.state.expanded = false; },
        [&] { f.phases.expandIconPhase = !f.phases.expandIconPhase; },
        [&] { f.state.expanded = true; f.state.fullView = true; LayoutFullRegions(f.state); },
        [&] { f.context.devicePixelRatio = 2; },
        [&] { f.state.fullView = false; f.Resize(QSize(960, 532)); },
        [&] { f.context.devicePixelRatio = 1; },
        [&] { both(f.pictures.png[kPngMoveIcon], held.png[kPngMoveIcon], save(u"move"_s, QSize(83, 61))); },
    };
    for (int i = 0; i < steps.size(); ++i) {
        if (prefetch == 1)
            f.composer.Prefetch(f.state, f.phases, f.pictures);
        steps[i]();
        if (prefetch == 2)
            f.composer.Prefetch(f.state, f.phases, f.pictures);
        CompositionPhases phases = f.phases;
        const QImage fromFiles = f.Compose();
        const QImage fromHeld = CompositionCache().Compose(f.state, phases, f.month, held, f.context);
        QVERIFY2(fromFiles == fromHeld, qPrintable(u"step %1"_s.arg(i)));
    }
}

void TestCalendarComposer::unreadablePictureFilesAreAbsent_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("nullOnLoad");
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(0xFFFF00FF);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QTest::newRow("not an image") << QByteArray("not a picture at all") << true;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("cut in its pixels") << png.left(png.indexOf("IDAT") + 12) << false;
}

// A picture file that cannot be read, found so on load or only when it is decoded for drawing,
// is drawn as an absent picture.
void TestCalendarComposer::unreadablePictureFilesAreAbsent()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, nullOnLoad);
    QTemporaryDir dir;
    QFile file(dir.filePath(u"move.png"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    Fixture f(2026, 12, 24);
    f.pictures.png.erase(kPngMoveIcon);
    const QImage without = f.Fresh();
    f.pictures.png[kPngMoveIcon] = CalendarPicture::FromFile(file.fileName());
    QCOMPARE(f.pictures.png[kPngMoveIcon].IsNull(), nullOnLoad);
    QVERIFY(f.Compose() == without);
    QVERIFY(f.Fresh() == without);
}

void TestCalendarComposer::changeIsConfinedToItsRegion_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("opaqueSkin");
    QTest::addColumn<bool>("overlay");
    // The rectangle the change must name: "lines", "today", "toggle", "none" (nothing
    // changed) or "anywhere".
    QTest::addColumn<QString>("region");
    QTest::addColumn<bool>("footprintMayChange");

    QTest::newRow("lines rotate over a skin") << u"rotate"_s << true << true << u"lines"_s << false;
    QTest::newRow("lines rotate over the overlay") << u"rotate"_s << false << true << u"lines"_s << false;
    QTest::newRow("lines rotate over transparency") << u"rotate"_s << false << false << u"lines"_s << true;
    QTest::newRow("a line hovered") << u"hover line"_s << true << true << u"lines"_s << false;
    QTest::newRow("the today button hovered") << u"hover today"_s << true << true << u"today"_s << false;
    QTest::newRow("collapsed, the icon's phase") << u"collapsed tick"_s << false << true << u"toggle"_s << false;
    QTest::newRow("the cursor moves onto nothing") << u"move cursor"_s << true << true << u"none"_s << false;
    QTest::newRow("another day selected") << u"select"_s << true << true << u"anywhere"_s << true;
    QTest::newRow("collapsed") << u"collapse"_s << true << true << u"anywhere"_s << true;
}

// What LastChange names covers every pixel that changed, and the footprint verdict is right;
// the images stay those a fresh composition draws while the ticks go on.
void TestCalendarComposer::changeIsConfinedToItsRegion()
{
    QFETCH(QString, step);
    QFETCH(bool, opaqueSkin);
    QFETCH(bool, overlay);
    QFETCH(QString, region);
    QFETCH(bool, footprintMayChange);

    Fixture f(2026, 12, 24);
    if (opaqueSkin)
        f.pictures.skinA = f.pictures.skinB = Solid(0xFF336699);
    if (overlay)
        f.pictures.png[kPngOverlay] = Solid(0x02000000);
    for (int i = 0; i < 5; ++i)
        f.plans.push_back(Plan(i, u"Item %1"_s.arg(i), Local(2026, 12, 24, 20 - i), Local(2026, 12, 24, 21)));
    if (step == u"collapsed tick")
        f.state.expanded = false;
    const QPoint nowhere(400, 300);
    f.context.cursor = nowhere;

    const auto apply = [&](int round) {
        if (step == u"rotate" || step == u"collapsed tick") {
            ++f.state.lineRotation;
        } else if (step == u"hover line") {
            const RegionRect &line = f.state.reminderLines[round % 3];
            f.context.cursor = round % 2 ? nowhere : QPoint(line.left + 3, line.top + 3);
        } else if (step == u"hover today") {
            const RegionRect &today = f.state.todayButton;
            f.context.cursor = round % 2 ? nowhere : QPoint(today.left + 3, today.top + 3);
        } else if (step == u"move cursor") {
            f.context.cursor = nowhere + QPoint(round + 1, 0);
        } else if (step == u"select") {
            f.state.day = quint16(3 + round);
        } else if (step == u"collapse") {
            f.state.expanded = !f.state.expanded;
        }
    };

    {
        const QImage before = f.Compose();
        apply(0);
        const QImage fresh = f.Fresh();
        const QImage after = f.Compose();
        const CompositionChange change = f.composer.LastChange();
        QCOMPARE(change.against, before.cacheKey());
        QVERIFY(after == fresh);

        QRect expected;
        if (region == u"lines")
            expected = QRect(QPoint(f.state.reminderLines[0].left, f.state.reminderLines[0].top),
                             QPoint(f.state.reminderLines[2].right - 1, f.state.reminderLines[2].bottom - 1));
        else if (region == u"today")
            expected = Box(f.state.todayButton).toRect();
        else if (region == u"toggle")
            expected = Box(f.state.collapseToggle).toRect();
        if (region == u"anywhere") {
            QVERIFY(!change.changed);
        } else {
            QVERIFY(change.changed);
            QCOMPARE(change.changed->boundingRect(), expected);
            QCOMPARE(f.composer.LastWasUnchanged(), region == u"none");
            for (int y = 0; y < after.height(); ++y)
                for (int x = 0; x < after.width(); ++x)
                    if (before.pixel(x, y) != after.pixel(x, y) && !change.changed->contains(QPoint(x, y)))
                        QFAIL(qPrintable(u"(%1, %2) changed outside"_s.arg(x).arg(y)));
        }
        QCOMPARE(change.footprintMayChange, footprintMayChange);
    }

    // Ticks and hovers on, with no copy of the images held: each is drawn into the buffer of
    // the one before the last.
    for (int round = 1; round < 6; ++round) {
        apply(round);
        const QImage expectedImage = f.Fresh();
        QVERIFY2(f.Compose() == expectedImage, qPrintable(u"round %1"_s.arg(round)));
    }
}

void TestCalendarComposer::drawnInOnePass_data()
{
    QTest::addColumn<bool>("fullView");
    QTest::addColumn<qreal>("ratio");

    QTest::newRow("normal view, ratio 1") << false << 1.0;
    QTest::newRow("normal view, ratio 2") << false << 2.0;
    QTest::newRow("normal view, ratio 1.5") << false << 1.5;
    QTest::newRow("full view, ratio 1") << true << 1.0;
    QTest::newRow("full view, ratio 1.25") << true << 1.25;
}

// The composer's image against the drawing operations run in one go on one painter: exactly
// equal through a paint cache, and within a unit per channel drawn directly (stamped discs and
// blitted pictures against the raster engine's own ellipses and scaling).
void TestCalendarComposer::drawnInOnePass()
{
    QFETCH(bool, fullView);
    QFETCH(qreal, ratio);

    Fixture f(2026, 12, 24, fullView);
    f.pictures.png[kPngOverlay] = Solid(0x02000000);
    f.context.devicePixelRatio = ratio;
    for (int i = 0; i < 5; ++i)
        f.plans.push_back(Plan(i, u"Item %1"_s.arg(i), Local(2026, 12, 24, 20 - i), Local(2026, 12, 26, 9)));
    f.state.lineRotation = 3;
    f.context.cursor = QPoint(f.state.todayButton.left + 1, f.state.todayButton.top + 1);
    const CompositionPhases phases = f.phases;
    const QImage composed = f.Compose();
    f.phases = phases;

    const auto onePass = [&](PaintCache *cache) {
        const QSize size = CompositionTarget(f.state).size();
        QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform
                               | QPainter::TextAntialiasing);
        CalendarScene scene;
        scene.pictures = &f.pictures;
        scene.cache = cache;
        scene.month = &f.month;
        scene.today = f.context.today;
        scene.cursor = f.context.cursor;
        CalendarViewState state = f.state;
        if (fullView) {
            painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), Qt::white);
            DrawFullHeader(painter, state);
            DrawFullGrid(painter, state, scene);
            DrawFullTitle(painter, state, scene);
            return image;
        }
        PaintCache direct;
        PaintCache &pictures = cache ? *cache : direct;
        pictures.Picture(painter, f.pictures, kPngMoveIcon, Box(state.dragHandle));
        pictures.Picture(painter, f.pictures, kPngCollapseIcon, Box(state.collapseToggle));
        pictures.Picture(painter, f.pictures, kPngResizeIcon, Box(state.resizeGrip));
        DrawNormalHeader(painter, state, scene);
        DrawNormalGrid(painter, state, scene);
        DrawNormalTitle(painter, state, scene);
        DrawReminderLines(painter, state, scene);
        return image;
    };

    PaintCache cache;
    QVERIFY(onePass(&cache) == composed);

    const QImage direct = onePass(nullptr);
    int worst = 0;
    for (int y = 0; y < direct.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(direct.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(composed.constScanLine(y));
        for (int x = 0; x < direct.width(); ++x) {
            worst = std::max({worst, std::abs(qAlpha(a[x]) - qAlpha(b[x])),
                              std::abs(qRed(a[x]) - qRed(b[x])),
                              std::abs(qGreen(a[x]) - qGreen(b[x])),
                              std::abs(qBlue(a[x]) - qBlue(b[x]))});
        }
    }
    QVERIFY2(worst <= 1, qPrintable(u"largest difference %1"_s.arg(worst)));
}

void TestCalendarComposer::measureDayDigits()
{
    QCOMPARE(MeasureDayDigits(0), QSizeF(0, 0));
    const QSizeF small = MeasureDayDigits(10), large = MeasureDayDigits(40);
    QVERIFY(small.width() > 0 && small.height() >= 10);
    QVERIFY(large.width() > 3 * small.width() && large.height() > 3 * small.height());
    // The 960 by 532 window's box of 60 by 28: the height decides.
    const int s = FitDayFontSize({60, 28}, MeasureDayDigits);
    QVERIFY(s > 15 && s < 28);
    QVERIFY(MeasureDayDigits(s).height() <= 28);
    QVERIFY(MeasureDayDigits(s + 1).height() > 28 || MeasureDayDigits(s + 1).width() > 60);
}

void TestCalendarComposer::lunarLabels_data()
{
    QTest::addColumn<bool>("fullView");
    QTest::addColumn<QDate>("displayed"); // the month shown
    QTest::addColumn<QDate>("date");
    QTest::addColumn<quint16>("selected");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<QSize>("window"); // of the normal view; none: the fixture's 960 by 532

    // February 2026 (28 days, from a Sunday: 25 to 31 January above), 春节 on the 17th.
    const QDate february(2026, 2, 1);
    for (const bool full : {false, true}) {
        const char *view = full ? "full view" : "normal view";
        QTest::addRow("%s: 除夕 on 16 February", view)
            << full << february << QDate(2026, 2, 16) << NoDay << u"除夕"_s << kLunarAccentColour << QSize();
        QTest::addRow("%s: 春节 on 17 February", view)
            << full << february << QDate(2026, 2, 17) << NoDay << u"春节"_s << kLunarAccentColour << QSize();
        QTest::addRow("%s: 雨水 on 18 February", view)
            << full << february << QDate(2026, 2, 18) << NoDay << u"雨水"_s << kLunarAccentColour << QSize();
        QTest::addRow("%s: 腊月廿三 on 10 February", view)
            << full << february << QDate(2026, 2, 10) << NoDay << u"廿三"_s << kLunarLabelColour << QSize();
        QTest::addRow("%s: 正月初三 on 19 February", view)
            << full << february << QDate(2026, 2, 19) << NoDay << u"初三"_s << kLunarLabelColour << QSize();
    }
    QTest::newRow("腊八 on 26 January, a leading day: grey")
        << false << february << QDate(2026, 1, 26) << NoDay << u"腊八"_s << kLunarOtherMonthColour << QSize();
    QTest::newRow("the selected day's label is dark on its blue disc")
        << false << february << QDate(2026, 2, 10) << quint16(10) << u"廿三"_s
        << kLunarSelectedColour << QSize();
    QTest::newRow("the selected day's label is dark on its blue cell")
        << true << february << QDate(2026, 2, 18) << quint16(18) << u"雨水"_s
        << kLunarSelectedColour << QSize();
    QTest::newRow("腊月 on its first day, 19 January 2026")
        << false << QDate(2026, 1, 1) << QDate(2026, 1, 19) << NoDay << u"腊月"_s
        << kLunarLabelColour << QSize();
    // Three characters in the one size of the view; a disc too narrow for them has the short
    // forms.
    for (const bool full : {false, true}) {
        const char *view = full ? "full view" : "normal view";
        QTest::addRow("%s: 闰六月 on its first day, 25 July 2025", view)
            << full << QDate(2025, 7, 1) << QDate(2025, 7, 25) << NoDay << u"闰六月"_s
            << kLunarLabelColour << QSize();
        QTest::addRow("%s: 国庆节 on 1 October 2026", view)
            << full << QDate(2026, 10, 1) << QDate(2026, 10, 1) << NoDay << u"国庆节"_s
            << kLunarAccentColour << QSize();
    }
    QTest::newRow("squarish 480 by 480: 国庆 for 国庆节")
        << false << QDate(2026, 10, 1) << QDate(2026, 10, 1) << NoDay << u"国庆"_s
        << kLunarAccentColour << QSize(480, 480);
    QTest::newRow("squarish 480 by 480: 闰六 for 闰六月")
        << false << QDate(2025, 7, 1) << QDate(2025, 7, 25) << NoDay << u"闰六"_s
        << kLunarLabelColour << QSize(480, 480);
    QTest::newRow("300 by 300: 劳动 for 劳动节")
        << false << QDate(2026, 5, 1) << QDate(2026, 5, 1) << NoDay << u"劳动"_s
        << kLunarAccentColour << QSize(300, 300);
}

void TestCalendarComposer::lunarLabels()
{
    QFETCH(bool, fullView);
    QFETCH(QDate, displayed);
    QFETCH(QDate, date);
    QFETCH(quint16, selected);
    QFETCH(QString, label);
    QFETCH(QRgb, colour);
    QFETCH(QSize, window);

    Fixture f(quint16(displayed.year()), quint16(displayed.month()), selected, fullView);
    if (window.isValid())
        f.Resize(window);
    f.ShowLunar();
    const QImage image = f.Compose();
    const int cell = f.CellOf({quint16(date.year()), quint16(date.month()), quint16(date.day())});
    QVERIFY(cell >= 0);
    const AlmanacCellLayout layout = f.LunarCell();
    const double likeness = TextLikeness(image, f.InCell(cell, layout.label), label,
                                         layout.labelPixels, layout.labelAlignment, colour);
    QVERIFY2(likeness > 0.8, qPrintable(u"%1: %2"_s.arg(label).arg(likeness)));
    // Its neighbour shows something else there.
    const double neighbour = TextLikeness(image, f.InCell(cell + 1, layout.label), label,
                                          layout.labelPixels, layout.labelAlignment, colour);
    QVERIFY2(neighbour < 0.5, qPrintable(u"next cell: %1"_s.arg(neighbour)));
}

void TestCalendarComposer::lunarNumberMovesUp()
{
    // The number is drawn above the label, higher than without the Chinese calendar; both stay
    // inside the cell.
    Fixture f(2026, 2, NoDay);
    const int cell = f.CellOf({2026, 2, 10});
    const RegionRect r = f.Cell(cell);
    // The number's black, not the label's dark grey.
    const auto blackRows = [&](const QImage &image) {
        int top = r.bottom, bottom = r.top;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (Near(At(image, QPoint(x, y)), kBlack, 30)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return std::pair(top, bottom);
    };
    const auto [offTop, offBottom] = blackRows(f.Compose());
    f.ShowLunar();
    const QImage on = f.Compose();
    const auto [onTop, onBottom] = blackRows(on);
    QVERIFY2(onTop < offTop && onBottom < offBottom,
             qPrintable(u"%1..%2 against %3..%4"_s.arg(onTop).arg(onBottom).arg(offTop).arg(offBottom)));
    const QRectF label = f.InCell(cell, f.LunarCell().label);
    QVERIFY(onBottom < label.top() + label.height() / 2);
    QVERIFY(label.bottom() <= r.bottom && label.left() >= r.left && label.right() <= r.right);
    QVERIFY(CountPixels(on, label, [](QRgb c) { return Near(c, kLunarLabelColour, 30); }) > 10);
}

void TestCalendarComposer::holidayMarks_data()
{
    QTest::addColumn<bool>("fullView");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QRgb>("mark"); // 0: none

    for (const bool full : {false, true}) {
        const char *view = full ? "full view" : "normal view";
        QTest::addRow("%s: 休 on 16 February 2026, 除夕", view)
            << full << QSize(960, 532) << QDate(2026, 2, 16) << kHolidayMarkColour;
        QTest::addRow("%s: 班 on Saturday 14 February 2026", view)
            << full << QSize(960, 532) << QDate(2026, 2, 14) << kWorkdayMarkColour;
        QTest::addRow("%s: none on 10 February 2026", view)
            << full << QSize(960, 532) << QDate(2026, 2, 10) << QRgb(0);
    }
    QTest::newRow("smallest window, 18 by 15 cells: 休 as a corner flag")
        << false << QSize(150, 150) << QDate(2026, 2, 16) << kHolidayMarkColour;
    QTest::newRow("300 by 300: 班 as a badge")
        << false << QSize(300, 300) << QDate(2026, 2, 28) << kWorkdayMarkColour;
}

void TestCalendarComposer::holidayMarks()
{
    QFETCH(bool, fullView);
    QFETCH(QSize, window);
    QFETCH(QDate, date);
    QFETCH(QRgb, mark);

    Fixture f(2026, 2, NoDay, fullView);
    if (!fullView)
        f.Resize(window);
    const int cell = f.CellOf({quint16(date.year()), quint16(date.month()), quint16(date.day())});
    const AlmanacCellLayout layout = f.LunarCell();
    const QRectF box = f.InCell(cell, layout.mark);
    const auto inMark = [](QRgb colour) {
        return [colour](QRgb c) { return Near(c, colour, 12); };
    };
    const QImage off = f.Compose();
    f.ShowLunar();
    const QImage on = f.Compose();
    for (const QRgb colour : {kHolidayMarkColour, kWorkdayMarkColour}) {
        QCOMPARE(CountPixels(off, box, inMark(colour)), 0);
        const int count = CountPixels(on, box, inMark(colour));
        QVERIFY2((count > 0) == (colour == mark), qPrintable(u"%1 pixels of %2"_s.arg(count).arg(
                                                       QString::fromLatin1(Hex(colour)))));
    }
    if (layout.markIsFlag) {
        // The flag keeps off the number: its cell's number looks as in every other cell.
        QVERIFY(window == QSize(150, 150));
        const QPoint corner(int(box.left()) + 1, int(box.top()) + 1);
        QVERIFY(Near(At(on, corner), mark, 12));
    } else if (mark) {
        // The badge carries its glyph in white.
        const QString glyph = mark == kHolidayMarkColour ? u"休"_s : u"班"_s;
        QVERIFY(TextLikeness(on, box, glyph, layout.markPixels, Qt::AlignCenter, 0xFFFFFFFF, true)
                > 0.8);
    }
}

void TestCalendarComposer::lunarYearBesideTheTitle_data()
{
    QTest::addColumn<bool>("fullView");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("shown");

    QTest::newRow("normal view 960 by 532") << false << QSize(960, 532) << true;
    QTest::newRow("full view 1920 by 1000") << true << QSize(960, 532) << true;
    // The title alone fills a squarish window's title box: both smaller.
    QTest::newRow("normal view 400 by 380: both smaller") << false << QSize(400, 380) << true;
    QTest::newRow("squarish 480 by 480: both smaller") << false << QSize(480, 480) << true;
    QTest::newRow("squarish 640 by 640: both smaller") << false << QSize(640, 640) << true;
    QTest::newRow("300 by 300: the year would be too small, the title alone")
        << false << QSize(300, 300) << false;
    QTest::newRow("smallest window: no room, the title alone") << false << QSize(150, 150) << false;
}

void TestCalendarComposer::lunarYearBesideTheTitle()
{
    QFETCH(bool, fullView);
    QFETCH(QSize, window);
    QFETCH(bool, shown);

    Fixture f(2026, 2, NoDay, fullView);
    if (!fullView)
        f.Resize(window);
    const QImage off = f.Compose();
    f.ShowLunar();
    const QImage on = f.Compose();
    QCOMPARE(f.almanac->yearTitle, u"丙午马年"_s);

    const QRectF title = Box(f.state.titleBox);
    // Red, alone in the title box: aliased on the transparent band or blended on white.
    const auto yearColour = [](QRgb c) {
        return qAlpha(c) > 150 && qRed(c) > 180 && qGreen(c) < 140 && qBlue(c) < 140;
    };
    QCOMPARE(CountPixels(off, title, yearColour), 0);
    QCOMPARE(CountPixels(on, title, yearColour) > 20, shown);
    // Both the month and the year stay inside the title box: the buttons beside it are as
    // they were, and so is the band above and below it.
    for (const RegionRect &r : {f.state.prevYear, f.state.prevMonth, f.state.nextMonth,
                                f.state.nextYear, f.state.todayButton}) {
        QVERIFY(on.copy(QRectF(Box(r)).toRect()) == off.copy(QRectF(Box(r)).toRect()));
    }
    if (!shown)
        QVERIFY(on.copy(title.toRect()) == off.copy(title.toRect()));
}

// Without an almanac, or with one of another month, the image is exactly the one without the
// Chinese calendar; the composer's cache tells them apart.
void TestCalendarComposer::lunarOffDrawsNothingOfIt()
{
    for (const bool fullView : {false, true}) {
        Fixture f(2026, 2, 17, fullView);
        f.plans.push_back(Plan(1, u"R"_s, Local(2026, 2, 17, 8), Local(2026, 2, 17, 9)));
        const QImage off = f.Fresh();
        QVERIFY(f.Compose() == off);

        f.ShowLunar();
        const QImage on = f.Compose();
        QVERIFY(on != off);
        QVERIFY(on == f.Fresh());

        f.ShowLunar(false);
        QVERIFY(f.Compose() == off);

        // An almanac of January over the February grid shows nothing of it.
        f.ShowLunar();
        f.almanac = ComposeMonthAlmanac(2026, 1, LoadHolidayTable({}, nullptr));
        QVERIFY(f.Compose() == off);
        // Back to February's: the same image as before.
        f.almanac = ComposeMonthAlmanac(2026, 2, LoadHolidayTable({}, nullptr));
        QVERIFY(f.Compose() == on);
        // Another month with it on, and back.
        f.state.month = 3;
        f.ShowLunar();
        QVERIFY(f.Compose() == f.Fresh());
        f.state.month = 2;
        f.ShowLunar();
        QVERIFY(f.Compose() == on);
    }

    // January 1900, the first month the buttons reach, lies before the covered days: no cell has
    // a label and the title stands alone.
    Fixture first(1900, 1, 1);
    const QImage without = first.Fresh();
    first.ShowLunar();
    QCOMPARE(first.almanac->yearTitle, QString());
    const QImage image = first.Compose();
    const QRect title = Box(first.state.titleBox).toRect();
    QVERIFY(image.copy(title) == without.copy(title));
    QCOMPARE(CountPixels(image, first.InCell(20, first.LunarCell().label),
                         [](QRgb c) { return Near(c, kLunarLabelColour, 30); }),
             0);
}

void TestCalendarComposer::lunarLabelsOnTheirDiscs_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("labelled");

    QTest::newRow("smallest window, 150 by 150: no room, no label") << QSize(150, 150) << false;
    QTest::newRow("250 by 250: no label") << QSize(250, 250) << false;
    QTest::newRow("300 by 300") << QSize(300, 300) << true;
    QTest::newRow("350 by 350") << QSize(350, 350) << true;
    QTest::newRow("400 by 380") << QSize(400, 380) << true;
    QTest::newRow("squarish 480 by 480") << QSize(480, 480) << true;
    QTest::newRow("640 by 360") << QSize(640, 360) << true;
    QTest::newRow("default 960 by 532") << QSize(960, 532) << true;
    QTest::newRow("1200 by 700") << QSize(1200, 700) << true;
}

// October 2026 holds every kind of label: lunar days, 国庆节 (three characters, on the selected
// 1st), solar terms and 重阳 in the accent colour, the month names 九月 and 十月, days of
// September and November; today is the 10th. Over a black desktop, the darkest the discs can
// get, every label lies on its cell's disc and keeps a contrast of 4.5 to 1 with what is drawn
// under it, measured between the pixels of the two images with and without the labels.
void TestCalendarComposer::lunarLabelsOnTheirDiscs()
{
    QFETCH(QSize, window);
    QFETCH(bool, labelled);

    Fixture f(2026, 10, 1);
    f.context.today = {2026, 10, 10};
    f.pictures.skinA = f.pictures.skinB = Solid(0xFF000000);
    f.Resize(window);
    f.ShowLunar();
    const QImage with = f.Compose().copy();
    const MonthAlmanac bare = WithoutLabels(*f.almanac);
    f.context.almanac = &bare;
    const QImage without = f.Compose().copy();
    const AlmanacCellLayout layout = f.LunarCell();
    QCOMPARE(layout.labelPixels > 0, labelled);

    int labels = 0;
    for (int i = 0; i < kGridCells; ++i) {
        const RegionRect cell = f.Cell(i);
        const double cx = cell.left + cell.Width() / 2.0, cy = cell.top + cell.Height() / 2.0;
        const double a = 3 * cell.Width() / 8.0, b = 3 * cell.Height() / 8.0;
        double contrast = 0;
        int ink = 0;
        for (int y = cell.top; y < cell.bottom; ++y) {
            for (int x = cell.left; x < cell.right; ++x) {
                const QRgb on = At(with, QPoint(x, y)), under = At(without, QPoint(x, y));
                if (on == under)
                    continue;
                ++ink;
                const double dx = (x + 0.5 - cx) / a, dy = (y + 0.5 - cy) / b;
                QVERIFY2(dx * dx + dy * dy <= 1,
                         qPrintable(u"cell %1: label ink at (%2, %3) is off the disc"_s.arg(i).arg(
                             x - cell.left).arg(y - cell.top)));
                contrast = std::max(contrast, Contrast(on, under));
            }
        }
        if (ink == 0)
            continue;
        ++labels;
        QVERIFY2(contrast >= 4.5, qPrintable(u"cell %1 (%2): contrast %3"_s.arg(i).arg(
                                      f.almanac->cells[i].label.text).arg(contrast)));
    }
    QCOMPARE(labels, labelled ? kGridCells : 0);
}

void TestCalendarComposer::fullViewLabelsReadable_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1920 by 1000") << QSize(1920, 1000);
    QTest::newRow("1366 by 728") << QSize(1366, 728);
}

// The full view's labels, one size for all, in their box at the bottom right of the cell,
// keep 4.5 to 1 on white, on the selection's blue and on today's light orange.
void TestCalendarComposer::fullViewLabelsReadable()
{
    QFETCH(QSize, screen);

    Fixture f(2026, 10, 1, true);
    f.state.fullWidth = screen.width();
    f.state.fullHeight = screen.height();
    f.state.fontSize = FitDayFontSize(LayoutFullRegions(f.state), MeasureDayDigits);
    f.context.today = {2026, 10, 10};
    f.ShowLunar();
    const QImage with = f.Compose().copy();
    const MonthAlmanac bare = WithoutLabels(*f.almanac);
    f.context.almanac = &bare;
    const QImage without = f.Compose().copy();
    const AlmanacCellLayout layout = f.LunarCell();
    QVERIFY(layout.labelPixels >= kMinLabelPixels);
    QVERIFY(!layout.shortLabels);

    for (int i = 0; i < kGridCells; ++i) {
        const RegionRect cell = f.Cell(i);
        const QRectF box = f.InCell(i, layout.label);
        double contrast = 0;
        int ink = 0;
        for (int y = cell.top; y < cell.bottom; ++y) {
            for (int x = cell.left; x < cell.right; ++x) {
                const QRgb on = At(with, QPoint(x, y)), under = At(without, QPoint(x, y));
                if (on == under)
                    continue;
                ++ink;
                QVERIFY(box.contains(QPointF(x + 0.5, y + 0.5)));
                contrast = std::max(contrast, Contrast(on, under));
            }
        }
        QVERIFY2(ink > 0, qPrintable(u"cell %1"_s.arg(i)));
        QVERIFY2(contrast >= 4.5, qPrintable(u"cell %1 (%2): contrast %3"_s.arg(i).arg(
                                      f.almanac->cells[i].label.text).arg(contrast)));
    }
}

void TestCalendarComposer::holidayNumberColours_data()
{
    QTest::addColumn<bool>("fullView");
    QTest::addColumn<QDate>("displayed");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QRgb>("off");  // the number's colour without the Chinese calendar
    QTest::addColumn<QRgb>("on");   // and with it

    // The shipped 2026 notice: Saturday 10 October worked, Monday 5 October off.
    const QDate october(2026, 10, 1);
    for (const bool full : {false, true}) {
        const char *view = full ? "full view" : "normal view";
        QTest::addRow("%s: 班 on Saturday 10 October: a workday", view)
            << full << october << QDate(2026, 10, 10) << kWeekendRed << kBlack;
        QTest::addRow("%s: 休 on Monday 5 October: a day off", view)
            << full << october << QDate(2026, 10, 5) << kBlack << kWeekendRed;
        QTest::addRow("%s: an ordinary Sunday", view)
            << full << october << QDate(2026, 10, 11) << kWeekendRed << kWeekendRed;
        QTest::addRow("%s: an ordinary Monday", view)
            << full << october << QDate(2026, 10, 12) << kBlack << kBlack;
    }
    QTest::newRow("国庆节 among September's trailing days stays grey")
        << false << QDate(2026, 9, 1) << QDate(2026, 10, 1) << kGrey << kGrey;
    QTest::newRow("元旦 2027 by the law: a day off")
        << false << QDate(2027, 1, 1) << QDate(2027, 1, 1) << kBlack << kWeekendRed;
}

void TestCalendarComposer::holidayNumberColours()
{
    QFETCH(bool, fullView);
    QFETCH(QDate, displayed);
    QFETCH(QDate, date);
    QFETCH(QRgb, off);
    QFETCH(QRgb, on);

    Fixture f(quint16(displayed.year()), quint16(displayed.month()), NoDay, fullView);
    const int i = f.CellOf({quint16(date.year()), quint16(date.month()), quint16(date.day())});
    QVERIFY(i >= 0);
    const RegionRect cell = f.Cell(i);
    // Where the digits' ink is: the number box's middle (normal view) or its top-left corner
    // (full view), clear of the badge and the label.
    const auto digits = [&] {
        const double em = (fullView ? f.state.fontSize : f.LunarCell().numberPoints) * 4.0 / 3;
        if (fullView) // inside the cell's outline
            return QRectF(cell.left + 2, cell.top + 2, 1.2 * em, 0.9 * em);
        const QRectF number = f.context.almanac ? f.InCell(i, f.LunarCell().number) : Box(cell);
        return QRectF(number.center().x() - 0.6 * em, number.center().y() - 0.4 * em, 1.2 * em,
                      0.8 * em);
    };
    // The translucent red is blended with the disc under it: told by its hue.
    const auto colourOf = [&](const QImage &image) {
        const QRectF box = digits();
        const int black = CountPixels(image, box, [](QRgb c) { return Near(c, kBlack, 30); });
        const int red = CountPixels(image, box, IsReddish);
        const int grey = CountPixels(image, box, [](QRgb c) { return Near(c, kGrey, 6); });
        // Antialiased black has grey edges, so the most frequent of the three decides.
        if (std::max({black, red, grey}) <= 8)
            return QRgb(0);
        if (black >= red && black >= grey)
            return kBlack;
        return red >= grey ? kWeekendRed : kGrey;
    };
    QCOMPARE(Hex(colourOf(f.Compose())), Hex(off));
    f.ShowLunar();
    QCOMPARE(Hex(colourOf(f.Compose())), Hex(on));
}

void TestCalendarComposer::reminderDotsStandOut_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("ringed");
    QTest::newRow("on the selected day's blue disc") << QDate(2026, 12, 10) << true;
    QTest::newRow("on today's orange disc") << QDate(2026, 12, 24) << true;
    QTest::newRow("today and selected") << QDate(2026, 12, 24) << true;
    QTest::newRow("an ordinary day: as it was") << QDate(2026, 12, 16) << false;
}

// A red dot has hardly more contrast to the blue disc (1.2 to 1) or to today's orange than to
// nothing: a white ring sets it off there; elsewhere the dot is drawn as it always was.
void TestCalendarComposer::reminderDotsStandOut()
{
    QFETCH(QDate, date);
    QFETCH(bool, ringed);

    const bool bothDiscs = QString::fromUtf8(QTest::currentDataTag()).startsWith(u"today and");
    Fixture f(2026, 12, bothDiscs ? 24 : 10);
    const int i = f.CellOf({quint16(date.year()), quint16(date.month()), quint16(date.day())});
    const QImage bare = f.Compose().copy();
    f.plans.push_back(Plan(1, u"R"_s, Local(2026, 12, date.day(), 9), Local(2026, 12, date.day(), 10)));
    const QImage image = f.Compose();
    const QPoint centre = f.DotCentre(i, 1);
    QCOMPARE(Hex(At(image, centre)), Hex(kRed));
    // Just above and left of the dot, inside its ring.
    for (const QPoint ring : {centre + QPoint(0, -3), centre + QPoint(-3, 0)}) {
        const QRgb c = At(image, ring);
        if (ringed) {
            // White: 4 to 1 against the red dot.
            QVERIFY2(Near(c, 0xFFFFFFFF, 16), Hex(c));
            QVERIFY(!Near(At(bare, ring), 0xFFFFFFFF, 40));
        } else {
            QCOMPARE(Hex(c), Hex(At(bare, ring)));
        }
    }
}

void TestCalendarComposer::multiLineReminderStaysOnItsLine_data()
{
    QTest::addColumn<bool>("fullView");
    QTest::addColumn<QSize>("window");
    QTest::newRow("bottom line, 960 by 532") << false << QSize(960, 532);
    QTest::newRow("bottom line, 300 by 300") << false << QSize(300, 300);
    QTest::newRow("full view listing") << true << QSize();
}

// A title and a text of several lines are drawn on one line each, as if their line breaks were
// spaces: nothing is pushed up or spills into the next line of the bottom lines or the next
// quarter of a full-view cell.
void TestCalendarComposer::multiLineReminderStaysOnItsLine()
{
    QFETCH(bool, fullView);
    QFETCH(QSize, window);

    const auto compose = [&](const QString &title, const QString &text) {
        Fixture f(2026, 12, NoDay, fullView);
        if (!fullView)
            f.Resize(window);
        f.plans.push_back(Plan(1, title, Local(2026, 12, 24, 9), Local(2026, 12, 24, 10), text));
        return std::pair(f.Compose().copy(), f.state);
    };
    const auto [image, state] = compose(u"会议\n下午"_s, u"带上资料\r\n第二行\n第三行"_s);
    const QImage spaced = compose(u"会议 下午"_s, u"带上资料 第二行 第三行"_s).first;
    QVERIFY(image == spaced);
    if (!fullView) {
        QVERIFY(CountPixels(image, Box(state.reminderLines[0]), IsReddish) > 0);
        for (const int line : {1, 2})
            QCOMPARE(CountPixels(image, Box(state.reminderLines[line]), IsReddish), 0);
        return;
    }
    const RegionRect cell = DayCellRect(state, Fixture(2026, 12, NoDay, true).CellOf(kToday));
    const double w = cell.Width(), h = cell.Height();
    for (int k = 0; k < 4; ++k) {
        const QRectF quarter(std::trunc(cell.left + w / 8), std::trunc(cell.top + k * h / 4),
                             7 * w / 8, h / 4);
        QCOMPARE(CountPixels(image, quarter, IsReddish) > 0, k == 0);
    }
}

void TestCalendarComposer::repeatMarkOnRepeatingOnly_data()
{
    QTest::addColumn<bool>("fullView");
    QTest::newRow("bottom lines") << false;
    QTest::newRow("full view's cell") << true;
}

void TestCalendarComposer::repeatMarkOnRepeatingOnly()
{
    QFETCH(bool, fullView);

    // Today, Thursday 24 December: a one-off at noon and at 09:00 the weekly meeting made on
    // 3 December, or in its place a one-off of the same texts and times.
    const PlanItem lunch = Plan(1, u"午饭"_s, Local(2026, 12, 24, 12), Local(2026, 12, 24, 13));
    const PlanItem meeting =
        Plan(2, u"周会"_s, Local(2026, 12, 3, 9), Local(2026, 12, 3, 10), u"三楼"_s);
    PlanItem once = meeting;
    once.BeginDate = Local(2026, 12, 24, 9);
    once.EndDate = Local(2026, 12, 24, 10);

    Fixture repeating(2026, 12, NoDay, fullView), plain(2026, 12, NoDay, fullView);
    repeating.plans = {lunch, meeting};
    repeating.series = {nullptr, Repeating(RepeatKind::Weekly, meeting)};
    plain.plans = {lunch, once};
    const QImage marked = repeating.Compose();
    const QImage unmarked = plain.Compose();
    QCOMPARE(ReminderLineText(repeating.month.Today()[1], 2, false), u"2. \u21BB周会--三楼\r\n"_s);
    QCOMPARE(ReminderLineText(plain.month.Today()[1], 2, false), u"2. 周会--三楼\r\n"_s);

    QRectF boxes[2];
    for (int k = 0; k < 2; ++k) {
        if (fullView) {
            const RegionRect c = repeating.Cell(repeating.CellOf(kToday));
            const double w = c.Width(), h = c.Height();
            boxes[k] = QRectF(std::trunc(c.left + w / 8), std::trunc(c.top + k * h / 4), 7 * w / 8, h / 4);
        } else {
            boxes[k] = Box(repeating.state.reminderLines[k]);
        }
    }
    // The one-off's listing is drawn as without repeating reminders, pixel for pixel.
    QCOMPARE(marked.copy(boxes[0].toAlignedRect()), unmarked.copy(boxes[0].toAlignedRect()));
    // The occurrence's keeps its number where it was and has the mark before its title, which
    // moves right by about the height of a capital.
    const auto [markedLeft, markedRight] = RedColumns(marked, boxes[1]);
    const auto [plainLeft, plainRight] = RedColumns(unmarked, boxes[1]);
    QVERIFY(plainLeft >= 0);
    QCOMPARE(markedLeft, plainLeft);
    const int points = (7 * repeating.state.fontSize) / 9;
    QVERIFY2(markedRight - plainRight >= points / 2 && markedRight - plainRight <= 2 * points,
             qPrintable(u"moved by %1 at %2 points"_s.arg(markedRight - plainRight).arg(points)));
    QVERIFY(marked.copy(boxes[1].toAlignedRect()) != unmarked.copy(boxes[1].toAlignedRect()));
}

void TestCalendarComposer::keyFollowsTheOccurrences()
{
    Fixture f(2026, 12, 24);
    f.pictures.png[kPngOverlay] = Solid(0x02000000);
    // Today two one-offs, the weekly meeting made on Thursday 3 December and a daily one from
    // November: four bottom lines, rotating.
    const PlanItem weekly = Plan(3, u"W"_s, Local(2026, 12, 3, 9), Local(2026, 12, 3, 10));
    const PlanItem daily = Plan(4, u"D"_s, Local(2026, 11, 1, 8), Local(2026, 11, 1, 9));
    f.plans = {Plan(1, u"A"_s, Local(2026, 12, 24, 20), Local(2026, 12, 24, 21)),
               Plan(2, u"B"_s, Local(2026, 12, 24, 19), Local(2026, 12, 24, 21)), weekly, daily};
    f.series = {nullptr, nullptr, Repeating(RepeatKind::Weekly, weekly),
                Repeating(RepeatKind::Daily, daily)};
    const int friday = f.CellOf({2026, 12, 25});

    // Each step changes what the occurrences are, the rows staying as they were, and the
    // composer must not hand back an image of before.
    const QList<std::pair<const char *, std::function<void()>>> steps = {
        {"first composition", [] {}},
        {"lines rotate over the occurrences", [&] { ++f.state.lineRotation; }},
        {"the weekly one moved to Fridays", [&] { f.series[2] = Repeating(RepeatKind::Weekly, weekly, WeekdayBit(5)); }},
        {"an occurrence stopped", [&] { f.stopped = {{4, kToday}}; }},
        {"the series gone", [&] { f.series.clear(); f.stopped.clear(); }},
    };
    QImage before;
    for (const auto &[name, change] : steps) {
        change();
        const QImage fresh = f.Fresh();
        const QImage composed = f.Compose();
        QVERIFY2(composed == fresh, name);
        const QString step = QLatin1StringView(name);
        if (step.startsWith(u"lines rotate") || step == u"the series gone")
            QVERIFY2(composed != before, name);
        // 25 December: the daily one's dot, and the weekly one's once it falls on Fridays.
        const bool fridays = step == u"the weekly one moved to Fridays" || step == u"an occurrence stopped";
        QCOMPARE(At(composed, f.DotCentre(friday, 1)) == kRed, step != u"the series gone");
        QCOMPARE(At(composed, f.DotCentre(friday, 2)) == kRed, fridays);
        QCOMPARE(int(f.month.Today().size()), step == u"the series gone" ? 2 : fridays ? 3 : 4);
        before = composed;
    }
}

QTEST_MAIN(TestCalendarComposer)
#include "tst_calendarcomposer.moc"
