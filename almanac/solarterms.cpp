#include "almanac/solarterms.h"

#include "store/calendardate.h"

#include <array>
#include <cmath>
#include <mutex>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kJ2000 = 2451545.0;
constexpr double kDaysPerCentury = 36525.0;
constexpr double kJulianDayOfUnixEpoch = 2440587.5;

double Radians(double degrees)
{
    return degrees * kPi / 180.0;
}

double Normalized(double degrees)
{
    const double d = std::fmod(degrees, 360.0);
    return d < 0 ? d + 360.0 : d;
}

struct VsopTerm
{
    double a; // amplitude, 1e-8 radian (longitude) or 1e-8 AU (radius)
    double b; // phase, radians
    double c; // frequency, radians per Julian millennium
};

// VSOP87D, Earth, heliocentric ecliptic longitude referred to the mean equinox of date, the
// terms Meeus keeps in appendix III.
constexpr VsopTerm kL0[] = {
    {175347045.673, 0.0, 0.0},
    {3341656.456, 4.66925680417, 6283.0758499914},
    {34894.275, 4.62610241759, 12566.1516999828},
    {3497.056, 2.74411800971, 5753.3848848968},
    {3417.571, 2.82886579606, 3.523118349},
    {3135.896, 3.62767041758, 77713.7714681205},
    {2676.218, 4.41808351397, 7860.4193924392},
    {2342.687, 6.13516237631, 3930.2096962196},
    {1324.292, 0.74246356352, 11506.7697697936},
    {1273.166, 2.03709655772, 529.6909650946},
    {1199.167, 1.10962944315, 1577.3435424478},
    {990.25, 5.23268129594, 5884.9268465832},
    {901.855, 2.04505443513, 26.2983197998},
    {857.223, 3.50849156957, 398.1490034082},
    {779.786, 1.17882652114, 5223.6939198022},
    {753.141, 2.53339053818, 5507.5532386674},
    {505.264, 4.58292563052, 18849.2275499742},
    {492.379, 4.20506639861, 775.522611324},
    {356.655, 2.91954116867, 0.0673103028},
    {317.087, 5.84901952218, 11790.6290886588},
    {284.125, 1.89869034186, 796.2980068164},
    {271.039, 0.31488607649, 10977.078804699},
    {242.81, 0.34481140906, 5486.777843175},
    {206.16, 4.80646606059, 2544.3144198834},
    {205.385, 1.86947813692, 5573.1428014331},
    {202.261, 2.45767795458, 6069.7767545534},
    {155.516, 0.83306073807, 213.299095438},
    {132.212, 3.41118275555, 2942.4634232916},
    {126.184, 1.0830263021, 20.7753954924},
    {115.132, 0.64544911683, 0.9803210682},
    {102.851, 0.63599846727, 4694.0029547076},
    {101.895, 0.97569221824, 15720.8387848784},
    {101.724, 4.26679821365, 7.1135470008},
    {99.206, 6.20992940258, 2146.1654164752},
    {97.607, 0.6810127227, 155.4203994342},
    {85.803, 5.98322631256, 161000.6857376741},
    {85.128, 1.29870743025, 6275.9623029906},
    {84.711, 3.67080093025, 71430.69561812909},
    {79.637, 1.807913307, 17260.1546546904},
    {78.756, 3.03698313141, 12036.4607348882},
    {74.651, 1.75508916159, 5088.6288397668},
    {73.874, 3.50319443167, 3154.6870848956},
    {73.547, 4.67926565481, 801.8209311238},
    {69.627, 0.83297596966, 9437.762934887},
    {62.449, 3.97763880587, 8827.3902698748},
    {61.148, 1.81839811024, 7084.8967811152},
    {56.963, 2.78430398043, 6286.5989683404},
    {56.116, 4.38694880779, 14143.4952424306},
    {55.577, 3.47006009062, 6279.5527316424},
    {51.992, 0.18914945834, 12139.5535091068},
    {51.605, 1.33282746983, 1748.016413067},
    {51.145, 0.28306864501, 5856.4776591154},
    {49.0, 0.48735065033, 1194.4470102246},
    {41.036, 5.36817351402, 8429.2412664666},
    {40.938, 2.39850881707, 19651.048481098},
    {39.2, 6.16832995016, 10447.3878396044},
    {36.77, 6.04133859347, 10213.285546211},
    {36.596, 2.56955238628, 1059.3819301892},
    {35.954, 1.70876111898, 2352.8661537718},
    {35.566, 1.77597314691, 6812.766815086},
    {33.291, 0.59309499459, 17789.845619785},
    {30.412, 0.44294464135, 83996.84731811189},
    {30.047, 2.73975123935, 1349.8674096588},
    {25.352, 3.16470953405, 4690.4798363586},
    // Further terms of the full series down to 5e-8 radian, which take the truncation error from
    // some 20 seconds of time to 2 or 3.
    {24.738, 0.21484762138, 3.5904286518},
    {23.663, 0.48473567763, 8031.09226306},
    {23.574, 2.06527720049, 3340.6124267},
    {22.82, 5.22197888032, 4705.73230754},
    {21.891, 5.55594302562, 553.569402842},
    {21.419, 1.42563735525, 16730.4636896},
    {21.089, 4.14825464101, 951.718406251},
    {20.3, 0.37133792946, 283.859318865},
    {19.925, 5.22208471269, 12168.0026966},
    {19.86, 5.77470167653, 6309.37416979},
    {19.124, 3.82219996949, 23581.2581773},
    {18.888, 5.38626880969, 149854.400135},
    {17.898, 2.21490735647, 13367.9726311},
    {17.481, 4.56052900359, 135.065080035},
    {16.225, 5.98837722564, 11769.8536932},
    {15.077, 4.19567181073, 6256.77753019},
    {14.421, 4.19315332546, 242.728603974},
    {14.346, 3.72355084422, 38.0276726358},
    {13.971, 4.40138139996, 6681.2248534},
    {13.621, 1.88934471407, 7632.94325965},
    {12.503, 1.13052412208, 5.5229243074},
    {12.054, 2.62229588349, 955.599741609},
    {12.003, 1.003514567, 632.783739313},
    {11.287, 0.17739328092, 4164.31198961},
    {10.827, 0.32734520222, 103.092774219},
    {10.523, 0.93871805506, 11926.2544137},
    {10.498, 5.35909518669, 1592.59601363},
    {10.327, 6.19982566125, 6438.49624943},
    {10.005, 6.0291496328, 5746.2713379},
    {9.803, 0.99947478995, 11371.7046898},
    {9.802, 5.24413991147, 27511.4678735},
    {9.378, 2.62414241032, 5760.4984319},
    {9.232, 0.48343968736, 522.577418094},
    {9.22, 4.57138609781, 4292.33083295},
    {9.048, 5.33686335897, 6386.16862421},
    {8.62, 4.16538210888, 7058.59846132},
    {8.409, 3.29946744189, 7234.79425624},
    {8.356, 4.53902685948, 25132.3034},
    {8.127, 6.11228001785, 4732.03062734},
    {8.123, 6.2705301365, 426.598190876},
    {8.006, 5.82145271907, 28.4491874678},
    {7.871, 0.99590177926, 5643.17856368},
    {7.756, 2.95729056763, 23013.5395396},
    {7.686, 3.12142363172, 7238.6755916},
    {7.575, 3.97382858911, 11499.6562228},
    {7.346, 4.38582365437, 316.391869657},
    {7.314, 0.60652505806, 11513.8833168},
    {7.188, 3.99831508699, 74.7815985673},
    {7.056, 0.32258441903, 263.083923373},
    {6.762, 5.91132535899, 90955.5516945},
    {6.625, 3.66475158672, 17298.1823273},
    {6.534, 5.79072926033, 18073.7049387},
    {6.297, 4.71724819317, 6836.64525283},
    {6.153, 1.45823331144, 233141.314404},
    {6.123, 1.07494905258, 19804.8272916},
    {5.958, 3.32051344676, 6283.00853969},
    {5.955, 2.87641047971, 6283.14316029},
    {5.547, 2.45152597661, 12352.8526045},
    {5.413, 5.39199024641, 419.484643875},
    {5.307, 0.38217636096, 31441.6775698},
    {5.188, 4.06503864016, 6208.29425142},
    {5.127, 2.36062848786, 10973.5556864},
};
constexpr VsopTerm kL1[] = {
    {628331966747.491, 0.0, 0.0},
    {206058.863, 2.67823455584, 6283.0758499914},
    {4303.43, 2.63512650414, 12566.1516999828},
    {425.264, 1.59046980729, 3.523118349},
    {119.261, 5.79557487799, 26.2983197998},
    {108.977, 2.96618001993, 1577.3435424478},
    {93.478, 2.59212835365, 18849.2275499742},
    {72.122, 1.13846158196, 529.6909650946},
    {67.768, 1.87472304791, 398.1490034082},
    {67.327, 4.40918235168, 5507.5532386674},
    {59.027, 2.8879703846, 5223.6939198022},
    {55.976, 2.17471680261, 155.4203994342},
    {45.407, 0.39803079805, 796.2980068164},
    {36.369, 0.46624739835, 775.522611324},
    {28.958, 2.64707383882, 7.1135470008},
    {20.844, 5.34138275149, 0.9803210682},
    {19.097, 1.84628332577, 5486.777843175},
    {18.508, 4.96855124577, 213.299095438},
    {17.293, 2.99116864949, 6275.9623029906},
    {16.233, 0.03216483047, 2544.3144198834},
    {15.832, 1.43049285325, 2146.1654164752},
    {14.615, 1.20532366323, 10977.078804699},
    {12.461, 2.83432285512, 1748.016413067},
    {11.877, 3.25804815607, 5088.6288397668},
    {11.808, 5.2737979048, 1194.4470102246},
    {11.514, 2.07502418155, 4694.0029547076},
    {10.641, 0.76614199202, 553.5694028424},
    {9.969, 1.30262991097, 6286.5989683404},
    {9.721, 4.23925472239, 1349.8674096588},
    {9.452, 2.69957062864, 242.728603974},
    {8.577, 5.64475868067, 951.7184062506},
    {7.576, 5.30062664886, 2352.8661537718},
    {6.385, 2.65033984967, 9437.762934887},
    {6.101, 4.66632584188, 4690.4798363586},
};
constexpr VsopTerm kL2[] = {
    {52918.87, 0.0, 0.0},
    {8719.837, 1.07209665242, 6283.0758499914},
    {309.125, 0.86728818832, 12566.1516999828},
    {27.339, 0.05297871691, 3.523118349},
    {16.334, 5.18826691036, 26.2983197998},
    {15.752, 3.6845788943, 155.4203994342},
    {9.541, 0.75742297675, 18849.2275499742},
    {8.937, 2.05705419118, 77713.7714681205},
    {6.952, 0.8267330541, 775.522611324},
    {5.064, 4.66284525271, 1577.3435424478},
    {4.061, 1.03057162962, 7.1135470008},
    {3.81, 3.4405080349, 5573.1428014331},
    {3.463, 5.14074632811, 796.2980068164},
    {3.169, 6.05291851171, 5507.5532386674},
    {3.02, 1.19246506441, 242.728603974},
    {2.886, 6.11652627155, 529.6909650946},
    {2.714, 0.30637881025, 398.1490034082},
    {2.538, 2.27992810679, 553.5694028424},
    {2.371, 4.38118838167, 5223.6939198022},
    {2.079, 3.75435330484, 0.9803210682},
};
constexpr VsopTerm kL3[] = {
    {289.226, 5.84384198723, 6283.0758499914},
    {34.955, 0.0, 0.0},
    {16.819, 5.48766912348, 12566.1516999828},
    {2.962, 5.19577265202, 155.4203994342},
    {1.288, 4.72200252235, 3.523118349},
    {0.714, 5.30045809128, 18849.2275499742},
    {0.635, 5.96925937141, 242.728603974},
};
constexpr VsopTerm kL4[] = {
    {114.084, 3.14159265359, 0.0},
    {7.717, 4.13446589358, 6283.0758499914},
    {0.765, 3.83803776214, 12566.1516999828},
};
constexpr VsopTerm kL5[] = {
    {0.878, 3.14159265359, 0.0},
};
// The sun's distance only scales the aberration (20.5" / R): the leading terms give R to 1e-6 AU,
// a ten-thousandth of an arc second.
constexpr VsopTerm kR0[] = {
    {100013988.799, 0.0, 0.0},
    {1670699.626, 3.09846350771, 6283.0758499914},
    {13956.023, 3.0552460962, 12566.1516999828},
    {3083.72, 5.19846674381, 77713.7714681205},
    {1628.461, 1.17387749012, 5753.3848848968},
    {1575.568, 2.84685245825, 7860.4193924392},
    {924.799, 5.45292234084, 11506.7697697936},
    {542.444, 4.56409149777, 3930.2096962196},
    {472.11, 3.66100022149, 5884.9268465832},
};
constexpr VsopTerm kR1[] = {
    {103018.608, 1.10748969588, 6283.0758499914},
    {1721.238, 1.06442301418, 12566.1516999828},
    {702.215, 3.14159265359, 0.0},
};

template <std::size_t N>
double Series(const VsopTerm (&terms)[N], double tau)
{
    double sum = 0;
    for (const VsopTerm &t : terms)
        sum += t.a * std::cos(t.b + t.c * tau);
    return sum;
}

// Nutation in longitude, arc seconds: the IAU 1980 terms of 0.01" and more (Meeus table 22.A).
struct NutationTerm
{
    signed char d, m, mp, f, om; // multiples of D, M, M', F, Omega
    double s0, s1;               // coefficient of the sine, 0.0001" and 0.0001" per century
};
constexpr NutationTerm kNutation[] = {
    {0, 0, 0, 0, 1, -171996, -174.2}, {-2, 0, 0, 2, 2, -13187, -1.6}, {0, 0, 0, 2, 2, -2274, -0.2},
    {0, 0, 0, 0, 2, 2062, 0.2},       {0, 1, 0, 0, 0, 1426, -3.4},    {0, 0, 1, 0, 0, 712, 0.1},
    {-2, 1, 0, 2, 2, -517, 1.2},      {0, 0, 0, 2, 1, -386, -0.4},    {0, 0, 1, 2, 2, -301, 0},
    {-2, -1, 0, 2, 2, 217, -0.5},     {-2, 0, 1, 0, 0, -158, 0},      {-2, 0, 0, 2, 1, 129, 0.1},
    {0, 0, -1, 2, 2, 123, 0},
};

double NutationInLongitude(double t)
{
    const double d = Radians(297.85036 + 445267.111480 * t - 0.0019142 * t * t + t * t * t / 189474);
    const double m = Radians(357.52772 + 35999.050340 * t - 0.0001603 * t * t - t * t * t / 300000);
    const double mp = Radians(134.96298 + 477198.867398 * t + 0.0086972 * t * t + t * t * t / 56250);
    const double f = Radians(93.27191 + 483202.017538 * t - 0.0036825 * t * t + t * t * t / 327270);
    const double om = Radians(125.04452 - 1934.136261 * t + 0.0020708 * t * t + t * t * t / 450000);
    double sum = 0;
    for (const NutationTerm &n : kNutation)
        sum += (n.s0 + n.s1 * t) * std::sin(n.d * d + n.m * m + n.mp * mp + n.f * f + n.om * om);
    return sum * 0.0001;
}

double JulianDayOfDate(int year, int month, int day)
{
    return kJulianDayOfUnixEpoch + DayNumber(CalendarDate{quint16(year), quint16(month), quint16(day)});
}

// The instant (Julian Ephemeris Day) at which the apparent longitude reaches `target` degrees,
// near `estimate`: Newton steps with the sun's mean motion, which converge to well under a second
// in three or four steps since the true motion differs from the mean by under four percent.
double CrossingNear(double target, double estimate)
{
    double jde = estimate;
    for (int i = 0; i < 10; ++i) {
        double delta = target - ApparentSolarLongitude(jde);
        delta -= 360.0 * std::floor((delta + 180.0) / 360.0); // [-180, 180)
        jde += delta * (365.2422 / 360.0);
        if (std::abs(delta) < 1e-7) // about 2 ms of time
            break;
    }
    return jde;
}

qint64 TermTime(int year, int index)
{
    const double longitude = Normalized(285.0 + 15.0 * index);
    // Term 0 (小寒) falls about 5 January, and each follows some 15.2 days later.
    const double estimate = JulianDayOfDate(year, 1, 6) + index * (365.2422 / 24.0);
    const double jde = CrossingNear(longitude, estimate);
    const double fractionalYear = year + (jde - JulianDayOfDate(year, 1, 1)) / 365.2425;
    const double ut = jde - DeltaT(fractionalYear) / 86400.0;
    return qint64(std::llround((ut - kJulianDayOfUnixEpoch) * 86400.0));
}

constexpr qint64 kChinaStandardTimeOffset = 8 * 3600;

CalendarDate ChinaDay(qint64 utcSeconds)
{
    const qint64 local = utcSeconds + kChinaStandardTimeOffset;
    const qint64 day = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
    return DateOfDayNumber(int(day));
}

// The days of the year's terms, worked out once per year on first use.
struct YearTerms
{
    std::array<CalendarDate, kSolarTermCount> days;
};

const YearTerms &TermsOfYear(int year)
{
    static std::array<YearTerms, kLastSolarTermYear - kFirstSolarTermYear + 1> cache;
    static std::array<std::once_flag, kLastSolarTermYear - kFirstSolarTermYear + 1> done;
    const int slot = year - kFirstSolarTermYear;
    std::call_once(done[slot], [year, slot] {
        for (int i = 0; i < kSolarTermCount; ++i)
            cache[slot].days[i] = ChinaDay(TermTime(year, i));
    });
    return cache[slot];
}

bool Valid(int year, int index)
{
    return year >= kFirstSolarTermYear && year <= kLastSolarTermYear && index >= 0
           && index < kSolarTermCount;
}

} // namespace

double ApparentSolarLongitude(double julianEphemerisDay)
{
    const double t = (julianEphemerisDay - kJ2000) / kDaysPerCentury;
    const double tau = t / 10.0;
    const double l = (Series(kL0, tau)
                      + tau * (Series(kL1, tau)
                               + tau * (Series(kL2, tau)
                                        + tau * (Series(kL3, tau)
                                                 + tau * (Series(kL4, tau) + tau * Series(kL5, tau))))))
                     * 1e-8;
    const double r = (Series(kR0, tau) + tau * Series(kR1, tau)) * 1e-8;
    // Geocentric: the sun seen from the earth is the earth seen from the sun, turned half round.
    double sun = l * 180.0 / kPi + 180.0;
    // From the VSOP dynamical frame to FK5 (Meeus 25.9).
    sun -= 0.09033 / 3600.0;
    // VSOP87's equinox of date moves at the precession rate of IAU 1976; the IAU 2000 rate is
    // 0.29965" a century slower (IERS Conventions 2003). Without it the terms drift by some 7
    // seconds a century from modern ephemerides.
    sun -= 0.29965 * t / 3600.0;
    sun += NutationInLongitude(t) / 3600.0;
    sun -= 20.4898 / 3600.0 / r; // aberration
    return Normalized(sun);
}

double DeltaT(double y)
{
    // Espenak and Meeus, "Five Millennium Canon of Solar Eclipses" (NASA TP-2006-214141).
    if (y < 1920) {
        const double t = y - 1900;
        return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * t * t * t - 0.000197 * t * t * t * t;
    }
    if (y < 1941) {
        const double t = y - 1920;
        return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * t * t * t;
    }
    if (y < 1961) {
        const double t = y - 1950;
        return 29.07 + 0.407 * t - t * t / 233 + t * t * t / 2547;
    }
    if (y < 1986) {
        const double t = y - 1975;
        return 45.45 + 1.067 * t - t * t / 260 - t * t * t / 718;
    }
    if (y < 2005) {
        const double t = y - 2000;
        return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * t * t * t + 0.000651814 * t * t * t * t
               + 0.00002373599 * t * t * t * t * t;
    }
    if (y < 2050) {
        const double t = y - 2000;
        return 62.92 + 0.32217 * t + 0.005589 * t * t;
    }
    const double u = (y - 1820) / 100;
    return -20 + 32 * u * u - 0.5628 * (2150 - y);
}

std::optional<qint64> SolarTermTime(int year, int index)
{
    if (!Valid(year, index))
        return std::nullopt;
    return TermTime(year, index);
}

std::optional<CalendarDate> SolarTermDate(int year, int index)
{
    if (!Valid(year, index))
        return std::nullopt;
    return TermsOfYear(year).days[index];
}

std::optional<int> SolarTermOn(CalendarDate date)
{
    if (date.year < kFirstSolarTermYear || date.year > kLastSolarTermYear)
        return std::nullopt;
    const YearTerms &terms = TermsOfYear(date.year);
    // Two terms a month, in order: only the month's pair can match.
    const int first = (int(date.month) - 1) * 2;
    for (int i = first; i < first + 2; ++i)
        if (terms.days[i] == date)
            return i;
    return std::nullopt;
}
