#include "repeat/repeatseries.h"
#include "repeat/ruletext.h"
#include "tests/repeat/repeattest.h"
#include "tests/support/suiteguard.h"

#include <QFile>
#include <QTest>

#include <optional>
#include <vector>

// The solar rules against python3-dateutil's expansion of the same RRULE texts
// (tests/data/repeat/solar.txt, written by make_solar.py beside it): through the arithmetic of
// the editor's kinds, and through libical as a General rule.

namespace {

struct Expected
{
    qint64 n = 0;
    Occurrence occurrence;
};

struct Case
{
    QString name;
    QString kind;
    QByteArray zone;
    TimeValue begin = 0;
    TimeValue end = 0;
    QString rule;
    TimeValue from = 0;
    TimeValue to = 0;
    std::vector<Expected> meeting;
    Expected last;
};

Expected ReadOccurrence(const QStringList &f)
{
    const QDate date = QDate::fromString(f[2], Qt::ISODate);
    return Expected{f[1].toLongLong(),
                    Occurrence{Day(date.year(), date.month(), date.day()), f[3].toLongLong(),
                               f[4].toLongLong()}};
}

std::vector<Case> ReadCases()
{
    std::vector<Case> cases;
    QFile file(QStringLiteral(QUANDEL_TEST_DATA "/repeat/solar.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return cases;
    Case c;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QString word = line.section(u' ', 0, 0);
        const QString rest = line.section(u' ', 1);
        const QStringList f = line.split(u' ');
        if (word == u"case")
            c = Case(), c.name = rest;
        else if (word == u"kind")
            c.kind = rest;
        else if (word == u"zone")
            c.zone = rest.toLatin1();
        else if (word == u"first")
            c.begin = f[1].toLongLong(), c.end = f[2].toLongLong();
        else if (word == u"rule")
            c.rule = rest;
        else if (word == u"window")
            c.from = f[1].toLongLong(), c.to = f[2].toLongLong();
        else if (word == u"occ")
            c.meeting.push_back(ReadOccurrence(f));
        else if (word == u"last")
            c.last = ReadOccurrence(f);
        else if (word == u"end")
            cases.push_back(c);
    }
    return cases;
}

QString KindName(RepeatKind kind)
{
    switch (kind) {
    case RepeatKind::Daily: return QStringLiteral("Daily");
    case RepeatKind::Weekly: return QStringLiteral("Weekly");
    case RepeatKind::Monthly: return QStringLiteral("Monthly");
    case RepeatKind::Yearly: return QStringLiteral("Yearly");
    default: return RepeatKindName(kind);
    }
}

// The rule without its COUNT and UNTIL: a General rule's own parts.
QString Body(const QString &rule)
{
    QStringList parts = rule.split(u';');
    parts.removeIf([](const QString &p) { return p.startsWith(u"COUNT=") || p.startsWith(u"UNTIL="); });
    return parts.join(u';');
}

std::vector<Occurrence> Occurrences(const std::vector<Expected> &expected)
{
    std::vector<Occurrence> list;
    for (const Expected &e : expected)
        list.push_back(e.occurrence);
    return list;
}

// libical expands no further than this.
constexpr int kLastIcalYear = 2582;

} // namespace

class TestRepeatSolar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_pinned.emplace("Asia/Shanghai", "C.UTF-8");
        m_cases = ReadCases();
        QVERIFY(m_cases.size() >= 30);
    }
    void cleanupTestCase() { m_pinned.reset(); }
    void againstDateutil_data();
    void againstDateutil();

private:
    std::optional<SuiteGuard> m_pinned;
    std::vector<Case> m_cases;
};

void TestRepeatSolar::againstDateutil_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("general");
    for (int i = 0; i < int(m_cases.size()); ++i) {
        QTest::newRow(qPrintable(m_cases[i].name)) << i << false;
        QTest::newRow(qPrintable(m_cases[i].name + QStringLiteral(", through libical"))) << i << true;
    }
}

void TestRepeatSolar::againstDateutil()
{
    QFETCH(int, index);
    QFETCH(bool, general);
    const Case &c = m_cases[std::size_t(index)];
    TimeZoneGuard zone(c.zone.constData());

    const LocalDateTime first = TimeToLocal(c.begin);
    const RuleReading reading = ReadStored(StoredRule{c.rule, 0}, first);
    QVERIFY2(reading.rule, qPrintable(reading.message));
    QCOMPARE(KindName(reading.rule->kind), c.kind);
    RepeatRule rule = *reading.rule;
    if (general) {
        rule.kind = RepeatKind::General;
        rule.general = Body(c.rule);
        rule.weekdays = 0;
    }
    const RepeatSeries series(rule, c.begin, c.end);
    QVERIFY(series.Repeats());

    QCOMPARE(Describe(series.Meeting(c.from, c.to)), Describe(Occurrences(c.meeting)));
    const bool walkable = !general || (c.meeting.empty() || c.meeting.back().n < 5000);
    for (const Expected &e : c.meeting) {
        const Occurrence &o = e.occurrence;
        QCOMPARE(series.On(o.date), o);
        QCOMPARE(series.NextAtOrAfter(o.begin), o);
        if (e.n > 1)
            QVERIFY(series.NextAtOrAfter(o.begin - 1) == o || e.n == c.meeting.front().n);
        QCOMPARE(series.IsLast(o), e.n == c.last.n);
        if (walkable) {
            QCOMPARE(series.CountUpTo(o.begin), e.n);
            QCOMPARE(series.CountUpTo(o.begin - 1), e.n - 1);
        }
    }
    if (!general || c.last.occurrence.date.year <= kLastIcalYear) {
        QCOMPARE(Describe(series.Last()), Describe(c.last.occurrence));
        QVERIFY(series.IsLast(series.Last()));
        QCOMPARE(series.NextAtOrAfter(c.last.occurrence.begin + 1), std::nullopt);
    }
    if (!general)
        QCOMPARE(series.CountUpTo(c.last.occurrence.end), c.last.n);
}

QTEST_APPLESS_MAIN(TestRepeatSolar)
#include "tst_repeatsolar.moc"
