// Costs of composing the calendar image and of pushing it to a window.
//
//   cmake --preset bench && cmake --build --preset bench
//   QT_QPA_PLATFORM=offscreen TZ=Asia/Shanghai build-bench/bench/bench_calendar
//
// or under Xvfb (DISPLAY set, QT_QPA_PLATFORM=xcb) to count the X server's share of the push.
// Every benchmark reports mean, median and spread of its repetitions in milliseconds per
// operation.
//
// Compositions: the normal view of a 960 by 532 window and the full view of 1920 by 1000, with
// 0, 1,000 and 100,000 reminders, in four situations:
//   cold    every cache defeated: pictures scaled and discs rendered again, the month's
//           reminders worked out again (through the list's index, which the desk makes with
//           each reload of the list and bench_store measures), the whole image drawn
//   month   the displayed month changes (to the next and back in turn): the month's reminders
//           indexed again and the whole image drawn
//   redraw  the image caches defeated, the plans' index kept: the whole image drawn, as after
//           a hover change
//   tick    an idle timer tick: the bottom lines rotate (today has more than three reminders
//           in the 1,000 and 100,000 sets), nothing else changes
//   steady  nothing that is drawn changes: the composer hands back the last image
// The set "100000_ten_years_ago" holds 100,000 reminders none of which is drawn: its cost over
// the empty list is what the length of the list alone costs. The set "10000_repeating" holds
// 10,000 repeating reminders, every kind of rule alike (每天, 每个工作日 by the shipped holiday
// table, 每周, 每月, 每年, 农历每月, 农历每年 and an imported rule), begun over the five years
// before, among 10,000 one-offs: against "20000" (20,000 one-offs) its cost is what the
// repeating reminders cost the calendar, the month's occurrences worked out once for the
// snapshot and the month (cold and month) and reused by every composition after (redraw, tick,
// steady). The names ending in "/lunar" show
// the Chinese calendar (labels, holiday badges, the lunar year): their month's almanac is worked
// out again whenever the desk would (cold and month), and their cost against the same name
// without "/lunar" is what showing it costs.
// CPU time is the whole process's (Qt's raster engine may fill on worker threads).
// Push: a frameless translucent top-level widget painting the image in paintEvent, repainted
// synchronously (QBackingStore flush included), and the desk's LayeredWindow::Push of a whole
// new image or of one whose bottom lines alone changed, with that hint.

#include "almanac/almanac.h"
#include "calendar/calendarlayout.h"
#include "calendar/compositioncache.h"
#include "platform/layeredwindow.h"
#include "bench/repeatmix.h"

#include <QApplication>
#include <QDateTime>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>

namespace {

constexpr CalendarDate kToday{2026, 12, 24};

enum class View { Normal, Full };
enum class Mode { Cold, Month, Redraw, Tick, Steady };

// A picture of the given size: a soft gradient with noise (skins) or a disc on transparency.
QImage SyntheticPicture(int width, int height, bool skin, quint32 seed)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QRandomGenerator rng(seed);
    if (skin) {
        QLinearGradient gradient(0, 0, width, height);
        gradient.setColorAt(0, QColor(90, 140, 200));
        gradient.setColorAt(1, QColor(240, 200, 150));
        painter.fillRect(image.rect(), gradient);
        for (int i = 0; i < 400; ++i) {
            painter.setBrush(QColor(rng.bounded(256), rng.bounded(256), rng.bounded(256), 60));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QPointF(rng.bounded(width), rng.bounded(height)), 20, 14);
        }
    } else {
        painter.setBrush(QColor(40, 110, 200));
        painter.setPen(QPen(Qt::white, width / 20.0));
        painter.drawEllipse(QRectF(width * 0.05, height * 0.05, width * 0.9, height * 0.9));
    }
    return image;
}

// The pictures at the sizes the desk ships them in.
CalendarPictures Pictures()
{
    CalendarPictures pictures;
    pictures.skinA = SyntheticPicture(742, 972, true, 1);
    pictures.skinB = pictures.skinA;
    const struct
    {
        int id, width, height;
    } icons[] = {
        {kPngMoveIcon, 829, 604},      {kPngCollapseIcon, 127, 125},
        {kPngExpandIconA, 127, 125},   {kPngExpandIconB, 127, 125},
        {kPngPrevMonthIcon, 247, 255}, {kPngNextMonthIcon, 247, 255},
        {kPngPrevYearIcon, 633, 458},  {kPngNextYearIcon, 633, 458},
        {kPngFullViewIcon, 866, 663},  {kPngRestoreIcon, 866, 663},
        {kPngResizeIcon, 484, 356},
    };
    for (const auto &icon : icons)
        pictures.png[icon.id] = SyntheticPicture(icon.width, icon.height, false, icon.id);
    QImage faint(142, 34, QImage::Format_ARGB32);
    faint.fill(QColor(0, 0, 0, 2));
    pictures.png[kPngTitleBackground] = faint;
    QImage overlay(57, 55, QImage::Format_ARGB32);
    overlay.fill(QColor(0, 0, 0, 1));
    pictures.png[kPngOverlay] = overlay;
    return pictures;
}

// count reminders around today, latest begin first as LoadPlans keeps them: mostly short,
// some over days, weeks or a year; several on today. Elsewhere moves them all ten years back,
// so that nothing of them is drawn and only the length of the list remains.
std::vector<PlanItem> Plans(int count, bool elsewhere)
{
    std::vector<PlanItem> plans;
    if (count == 0)
        return plans;
    const QDateTime today(QDate(kToday.year, kToday.month, kToday.day), QTime(0, 0));
    const qint64 spread = (count >= 100000 ? 5 : 1) * 365LL * 86400;
    const qint64 centre = today.addYears(elsewhere ? -10 : 0).toSecsSinceEpoch();
    QRandomGenerator rng(42);
    for (int i = 0; i < count; ++i) {
        PlanItem p;
        p.ID = i + 1;
        p.Title = QStringLiteral("提醒%1").arg(i);
        p.ReminderText = i % 3 ? QStringLiteral("备注内容") : QString();
        p.BeginDate = centre - spread + qint64(rng.bounded(quint32(2 * spread / 60))) * 60;
        const int shape = int(rng.bounded(100));
        const qint64 length = shape < 70   ? rng.bounded(3 * 3600)
                              : shape < 90 ? rng.bounded(3 * 86400)
                              : shape < 98 ? rng.bounded(60 * 86400)
                                           : rng.bounded(400 * 86400);
        p.EndDate = p.BeginDate + length;
        plans.push_back(p);
    }
    for (int i = 0; i < 5; ++i) {
        PlanItem p;
        p.ID = count + i + 1;
        p.Title = QStringLiteral("今天的会议%1").arg(i);
        p.ReminderText = QStringLiteral("三楼会议室");
        p.BeginDate = centre + (9 + i) * 3600;
        p.EndDate = p.BeginDate + 3600;
        plans.push_back(p);
    }
    std::stable_sort(plans.begin(), plans.end(), [](const PlanItem &a, const PlanItem &b) {
        return a.BeginDate > b.BeginDate;
    });
    return plans;
}

// The one-offs of Plans(oneOffs) and repeating reminders of every kind of rule, read from their
// stored forms as the store reads them, latest begin first, with their series.
std::shared_ptr<const PlanSnapshot> RepeatingSnapshot(int repeating, int oneOffs)
{
    std::vector<std::pair<PlanItem, std::shared_ptr<const PlanSeries>>> rows;
    for (PlanItem &p : Plans(oneOffs, false))
        rows.push_back({std::move(p), nullptr});
    QRandomGenerator rng(9);
    for (int i = 0; i < repeating; ++i) {
        const RepeatMix::Kind &kind = RepeatMix::kKinds[std::size_t(i) % std::size(RepeatMix::kKinds)];
        LocalDateTime first = kind.first;
        if (!(first.month == 2 && first.day == 29))
            first.year = 2021 + int(rng.bounded(5));
        first.hour = int(rng.bounded(24));
        PlanItem p;
        p.ID = oneOffs + 100 + i;
        p.Title = QStringLiteral("重复%1").arg(i);
        p.BeginDate = *LocalToTime(first);
        p.EndDate = p.BeginDate + 1800;
        auto series = RepeatMix::Series(kind, first, p.BeginDate, p.EndDate);
        rows.push_back({std::move(p), std::move(series)});
    }
    return RepeatMix::Snapshot(std::move(rows));
}

// A count of reminders for the sets above: kRepeatingSet is 10,000 repeating among 10,000
// one-offs.
constexpr int kRepeatingSet = -1;

struct Scene
{
    CalendarViewState state;
    CalendarPictures pictures = Pictures();
    // The loaded list with its index, as the desk's store publishes it.
    std::shared_ptr<const PlanSnapshot> plans;
    MonthReminders month;
    CompositionPhases phases;
    CompositionContext context;
    CompositionCache composer;
    QImage pushed; // what the window holds, as the desk keeps it
    bool lunar = false;
    HolidayTable holidays;
    std::optional<MonthAlmanac> almanac; // as the desk keeps it: the displayed month's

    Scene(View view, int count, bool elsewhere = false, bool showLunar = false)
        : plans(count == kRepeatingSet
                    ? RepeatingSnapshot(10000, 10000)
                    : std::make_shared<const PlanSnapshot>(Plans(count, elsewhere),
                                                           std::vector<UnreadablePlan>(), 1)),
          lunar(showLunar)
    {
        if (lunar)
            holidays = LoadHolidayTable(QString(), nullptr);
        state.year = kToday.year;
        state.month = kToday.month;
        state.day = kToday.day;
        state.windowWidth = 960;
        state.windowHeight = 532;
        state.fullWidth = 1920;
        state.fullHeight = 1000;
        const FontBox normalBox = LayoutNormalRegions(state);
        state.fontSize = FitDayFontSize(normalBox, MeasureDayDigits);
        if (view == View::Full) {
            state.fullView = true;
            state.fontSize = FitDayFontSize(LayoutFullRegions(state), MeasureDayDigits);
        }
        context.today = kToday;
        context.cursor = QPoint(-1, -1);
    }

    // As the desk window composes: the month's reminders brought up to date first.
    const QImage &Composed()
    {
        month.Update(plans, {context.today, state.year, state.month});
        if (lunar && (!almanac || !almanac->IsFor(state.year, state.month)))
            almanac = ComposeMonthAlmanac(state.year, state.month, holidays);
        context.almanac = lunar ? &*almanac : nullptr;
        return composer.Compose(state, phases, month, pictures, context);
    }

    void Compose()
    {
        const QImage &image = Composed();
        if (!composer.LastWasUnchanged())
            pushed = image;
    }
};

void Compose(benchmark::State &bench, View view, int count, bool elsewhere, Mode mode, bool lunar)
{
    Scene scene(view, count, elsewhere, lunar);
    scene.Compose();
    for (auto _ : bench) {
        switch (mode) {
        case Mode::Cold:
            scene.composer.ForgetAll();
            scene.month = MonthReminders();
            scene.almanac.reset();
            break;
        case Mode::Month:
            scene.state.month = scene.state.month == 12 ? 11 : 12;
            scene.composer.ForgetImages();
            break;
        case Mode::Redraw:
            scene.composer.ForgetImages();
            break;
        case Mode::Tick:
            ++scene.state.lineRotation;
            break;
        case Mode::Steady:
            break;
        }
        scene.Compose();
        benchmark::DoNotOptimize(scene.pushed.constBits());
    }
}

// The month's reminders alone, as the desk works them out before a composition: for another
// month (the cells), or for another snapshot (the cells and today's lines), over the sets of
// 20,000 one-offs and of 10,000 repeating among 10,000 one-offs. The series have met both
// months once before, as after the first composition of a load: an imported rule's series keeps
// libical's expansion of each year it met (what a year's first expansion costs is
// bench_repeat's grid_10000_imported_cold).
void Reminders(benchmark::State &bench, int count, bool newSnapshot)
{
    const Scene scene(View::Normal, count);
    MonthReminders month;
    for (const quint16 m : {11, 12})
        month.Update(scene.plans, {kToday, kToday.year, m});
    quint16 shown = 12;
    for (auto _ : bench) {
        if (newSnapshot)
            month = MonthReminders();
        else
            shown = shown == 12 ? 11 : 12;
        month.Update(scene.plans, {kToday, kToday.year, shown});
        benchmark::DoNotOptimize(month.Count(0));
    }
}

// A frameless translucent top-level that paints its image, as a plain Qt window would.
class ImageWindow : public QWidget
{
public:
    ImageWindow()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    QImage image;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPointF(0, 0), image);
    }
};

// Two images of one normal view that differ in their bottom lines, pushed in turn.
std::array<QImage, 2> TwoImages(qreal ratio)
{
    Scene scene(View::Normal, 1000, false);
    scene.context.devicePixelRatio = ratio;
    std::array<QImage, 2> images;
    for (QImage &image : images) {
        image = scene.Composed();
        ++scene.state.lineRotation;
    }
    return images;
}

void PushWidget(benchmark::State &bench)
{
    const auto images = TwoImages(1.0);
    ImageWindow window;
    window.image = images[0];
    window.setGeometry(QRect(QPoint(100, 100), images[0].size()));
    window.show();
    QApplication::processEvents();
    int i = 0;
    for (auto _ : bench) {
        window.image = images[++i % 2];
        window.repaint();
    }
}

// The smallest rectangle holding every pixel in which two images of one size differ, in
// logical pixels.
QRect Difference(const QImage &a, const QImage &b)
{
    QRect box;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (pa[x] != pb[x])
                box |= QRect(x, y, 1, 1);
    }
    const qreal dpr = a.devicePixelRatio();
    return QRectF(box.x() / dpr, box.y() / dpr, box.width() / dpr, box.height() / dpr)
        .toAlignedRect();
}

// The desk's LayeredWindow::Push of the two images in turn, painted and flushed as the event
// loop does it: without a hint (everything), or told that only the bottom lines changed and
// the footprint did not.
void PushLayeredWindow(benchmark::State &bench, bool linesOnly)
{
    const auto images = TwoImages(1.0);
    PushHint hint;
    if (linesOnly)
        hint = PushHint{QRegion(Difference(images[0], images[1])), false};
    LayeredWindow window;
    window.Push(images[0], QPoint(100, 100));
    window.show();
    QApplication::processEvents();
    int i = 0;
    for (auto _ : bench) {
        window.Push(images[++i % 2], QPoint(100, 100), hint);
        QApplication::processEvents();
    }
    bench.counters["changed_px"] = linesOnly ? double(hint.changed->boundingRect().width())
            * hint.changed->boundingRect().height()
                                             : double(images[0].width()) * images[0].height();
}
const char *Name(View view)
{
    return view == View::Normal ? "normal_960x532" : "full_1920x1000";
}

const char *Name(Mode mode)
{
    switch (mode) {
    case Mode::Cold:
        return "cold";
    case Mode::Month:
        return "month";
    case Mode::Redraw:
        return "redraw";
    case Mode::Tick:
        return "tick";
    case Mode::Steady:
        return "steady";
    }
    return "";
}

void Configure(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true)
        ->MinTime(0.2)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    for (View view : {View::Normal, View::Full}) {
        for (Mode mode : {Mode::Cold, Mode::Month, Mode::Redraw, Mode::Tick, Mode::Steady}) {
            for (int count : {0, 1000, 100000}) {
                for (bool lunar : {false, true}) {
                    const std::string name = std::string("Compose/") + Name(view) + "/"
                        + Name(mode) + "/reminders:" + std::to_string(count)
                        + (lunar ? "/lunar" : "");
                    Configure(benchmark::RegisterBenchmark(name.c_str(), Compose, view, count,
                                                           false, mode, lunar));
                }
            }
            const std::string name = std::string("Compose/") + Name(view) + "/" + Name(mode)
                + "/reminders:100000_ten_years_ago";
            Configure(benchmark::RegisterBenchmark(name.c_str(), Compose, view, 100000, true,
                                                   mode, false));
            for (const int count : {20000, kRepeatingSet}) {
                const std::string set = std::string("Compose/") + Name(view) + "/" + Name(mode)
                    + (count == kRepeatingSet ? "/reminders:10000_repeating+10000"
                                              : "/reminders:20000");
                Configure(benchmark::RegisterBenchmark(set.c_str(), Compose, view, count, false,
                                                       mode, false));
            }
        }
    }
    for (const int count : {20000, kRepeatingSet}) {
        for (const bool newSnapshot : {false, true}) {
            const std::string name = std::string("MonthReminders/")
                + (count == kRepeatingSet ? "10000_repeating+10000" : "20000")
                + (newSnapshot ? "/snapshot" : "/month");
            Configure(benchmark::RegisterBenchmark(name.c_str(), Reminders, count, newSnapshot));
        }
    }
    Configure(benchmark::RegisterBenchmark("Push/widget_960x532", PushWidget));
    Configure(benchmark::RegisterBenchmark("Push/LayeredWindow_960x532/everything",
                                           PushLayeredWindow, false));
    Configure(benchmark::RegisterBenchmark("Push/LayeredWindow_960x532/bottom_lines",
                                           PushLayeredWindow, true));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
