#include "platform/lastawake.h"
#include "tests/support/fileconditions.h"
#include "tests/support/suiteguard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// 2025-03-01 08:30:00 UTC, 16:30 in Shanghai.
constexpr qint64 kMoment = 1740817800;
constexpr qint64 kSecond = 1000;
constexpr qint64 kMinute = 60 * kSecond;
constexpr qint64 kHour = 60 * kMinute;

bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The clocks ms after kMoment on a machine that neither slept nor had its clock set.
ClockReading At(qint64 ms)
{
    return {kMoment * 1000 + ms, 5 * kHour + ms, 6 * kHour + ms, 8 * 3600, "Asia/Shanghai"};
}

// One tick of a keeper's run: the clocks then, and the moment the file holds after it (nothing
// where the tick writes nothing).
struct Tick
{
    ClockReading now;
    std::optional<qint64> written;
};

} // namespace

Q_DECLARE_METATYPE(QList<Tick>)

class TestLastAwake : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void read_data();
    void read();
    void writeReplacesWhole_data();
    void writeReplacesWhole();
    void writeFailsKeepingTheFile();
    void keeperWritesWhenDue_data();
    void keeperWritesWhenDue();
    void failedWriteIsTriedAMinuteLater();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestLastAwake::read_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<std::optional<qint64>>("expected");
    const std::optional<qint64> nothing;

    QTest::newRow("first start: no file") << QByteArray() << nothing;
    QTest::newRow("as written") << QByteArray("2025-03-01T08:30:00Z\n") << std::optional(kMoment);
    QTest::newRow("without the line break") << QByteArray("2025-03-01T08:30:00Z")
                                            << std::optional(kMoment);
    QTest::newRow("CR LF from an editor") << QByteArray("2025-03-01T08:30:00Z\r\n")
                                          << std::optional(kMoment);
    QTest::newRow("an offset of its own is the same moment")
        << QByteArray("2025-03-01T16:30:00+08:00\n") << std::optional(kMoment);
    QTest::newRow("before 1970") << QByteArray("1969-12-31T23:59:59Z\n") << std::optional(qint64(-1));
    QTest::newRow("no offset: local time of some zone") << QByteArray("2025-03-01T08:30:00\n")
                                                        << nothing;
    QTest::newRow("empty file") << QByteArray("") << nothing;
    QTest::newRow("not a moment") << QByteArray("yesterday\n") << nothing;
    QTest::newRow("no such day") << QByteArray("2025-02-30T08:30:00Z\n") << nothing;
    QTest::newRow("larger than any moment") << QByteArray(4096, '2') << nothing;
}

void TestLastAwake::read()
{
    QFETCH(QByteArray, content);
    QFETCH(std::optional<qint64>, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const LastAwakeFile file(dir.path());
    QCOMPARE(file.Path(), dir.filePath(QStringLiteral("LastAwake")));
    if (!content.isNull())
        QVERIFY(WriteBytes(file.Path(), content));
    QCOMPARE(file.Read(), expected);
}

void TestLastAwake::writeReplacesWhole_data()
{
    QTest::addColumn<QByteArray>("before"); // null: no file
    QTest::addColumn<qint64>("moment");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("first write") << QByteArray() << kMoment
                                 << QByteArray("2025-03-01T08:30:00Z\n");
    QTest::newRow("over an earlier moment") << QByteArray("2025-03-01T08:29:00Z\n") << kMoment
                                            << QByteArray("2025-03-01T08:30:00Z\n");
    QTest::newRow("over a damaged file, longer than the new one")
        << QByteArray("2025-03-01T08:29:00Z and whatever followed it\n") << kMoment
        << QByteArray("2025-03-01T08:30:00Z\n");
    QTest::newRow("a moment before 1970") << QByteArray() << qint64(-1)
                                          << QByteArray("1969-12-31T23:59:59Z\n");
}

void TestLastAwake::writeReplacesWhole()
{
    QFETCH(QByteArray, before);
    QFETCH(qint64, moment);
    QFETCH(QByteArray, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const LastAwakeFile file(dir.path());
    if (!before.isNull())
        QVERIFY(WriteBytes(file.Path(), before));
    QVERIFY(file.Write(moment));
    QCOMPARE(ReadBytes(file.Path()), expected);
    QCOMPARE(file.Read(), std::optional(moment));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("LastAwake")}); // no temporary file left
}

void TestLastAwake::writeFailsKeepingTheFile()
{
    const QByteArray earlier("2025-03-01T08:29:00Z\n");
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkdir(folder));
        SmallDisk disk(folder, 64);
        if (!disk.Ok())
            QSKIP(qPrintable(disk.Why()));
        const LastAwakeFile file(folder);
        QVERIFY(WriteBytes(file.Path(), earlier));
        QVERIFY(disk.Fill(QStringLiteral("filler")));
        QVERIFY(!file.Write(kMoment));
        QCOMPARE(ReadBytes(file.Path()), earlier);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
    {
        // The data directory gone from under the running program.
        QTemporaryDir dir;
        const LastAwakeFile file(dir.filePath(QStringLiteral("gone")));
        QVERIFY(!file.Write(kMoment));
        QVERIFY(!file.Read());
    }
}

void TestLastAwake::keeperWritesWhenDue_data()
{
    QTest::addColumn<QList<Tick>>("ticks");
    const std::optional<qint64> none;

    QTest::newRow("first tick writes, then once a minute")
        << QList<Tick>{{At(0), kMoment},
                       {At(1 * kSecond), none},
                       {At(59999), none},
                       {At(kMinute), kMoment + 60},
                       {At(kMinute + 500), none},
                       {At(2 * kMinute + 999), kMoment + 120}};
    QTest::newRow("the moment is the wall clock's, to the second below")
        << QList<Tick>{{At(999), kMoment}};
    QTest::newRow("the first tick after a night's suspend writes")
        << QList<Tick>{{At(0), kMoment},
                       {At(10 * kSecond), none},
                       {{kMoment * 1000 + 8 * kHour, 5 * kHour + 11 * kSecond, 6 * kHour + 8 * kHour,
                         8 * 3600, "Asia/Shanghai"},
                        kMoment + 8 * 3600}};
    QTest::newRow("a clock set back writes at once")
        << QList<Tick>{{At(0), kMoment},
                       {{kMoment * 1000 - kHour + 5 * kSecond, 5 * kHour + 5 * kSecond,
                         6 * kHour + 5 * kSecond, 8 * 3600, "Asia/Shanghai"},
                        kMoment - 3600 + 5}};
    QTest::newRow("a clock set forward writes at once")
        << QList<Tick>{{At(0), kMoment},
                       {{kMoment * 1000 + kHour + 5 * kSecond, 5 * kHour + 5 * kSecond,
                         6 * kHour + 5 * kSecond, 8 * 3600, "Asia/Shanghai"},
                        kMoment + 3600 + 5}};
    QTest::newRow("a change of zone alone moves no moment")
        << QList<Tick>{{At(0), kMoment},
                       {{kMoment * 1000 + 5 * kSecond, 5 * kHour + 5 * kSecond,
                         6 * kHour + 5 * kSecond, 9 * 3600, "Asia/Tokyo"},
                        none}};
}

void TestLastAwake::keeperWritesWhenDue()
{
    QFETCH(QList<Tick>, ticks);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    LastAwakeKeeper keeper{LastAwakeFile(dir.path())};
    for (qsizetype i = 0; i < ticks.size(); ++i) {
        const QByteArray before = ReadBytes(keeper.File().Path());
        const bool wrote = keeper.Tick(ticks[i].now);
        QVERIFY2(wrote == ticks[i].written.has_value(), qPrintable(QStringLiteral("tick %1").arg(i)));
        if (ticks[i].written)
            QCOMPARE(keeper.File().Read(), ticks[i].written);
        else
            QCOMPARE(ReadBytes(keeper.File().Path()), before);
    }
    // At the end the moment is written whatever the interval.
    const ClockReading end = {ticks.last().now.wallMs + 1500, ticks.last().now.runningMs + 1500,
                              ticks.last().now.elapsedMs + 1500, 8 * 3600, "Asia/Shanghai"};
    QVERIFY(keeper.Flush(end));
    QCOMPARE(keeper.File().Read(), std::optional(end.wallMs / 1000));
}

void TestLastAwake::failedWriteIsTriedAMinuteLater()
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    LastAwakeKeeper keeper{LastAwakeFile(data)};
    QVERIFY(!keeper.Tick(At(0))); // the data directory is not there
    QVERIFY(QDir().mkdir(data));
    QVERIFY(!keeper.Tick(At(30 * kSecond)));
    QVERIFY(!QFile::exists(keeper.File().Path()));
    QVERIFY(keeper.Tick(At(kMinute)));
    QCOMPARE(keeper.File().Read(), std::optional(kMoment + 60));
}

QTEST_GUILESS_MAIN(TestLastAwake)
#include "tst_lastawake.moc"
