#include "platform/autostart.h"
#include "tests/support/fileconditions.h"
#include "tests/support/suiteguard.h"
#include <QDir>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

QStringList EntryLines(const AutoStart &entry)
{
    QFile file(entry.EntryPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestAutoStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void quoting_data();
    void quoting();
    void onOffRoundTrip();
    void isOn_data();
    void isOn();
    void unwritableDirectoryChangesNothing();
    void fullDiskKeepsTheEntry();
    void entryOfAnOlderBuild();
    void entriesPassTheValidator();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestAutoStart::quoting_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QString>("tryExec"); // a plain string value: escapes, never quotes
    QTest::newRow("plain path, no quotes")
        << "/opt/quandel/quandel" << "/opt/quandel/quandel" << "/opt/quandel/quandel";
    QTest::newRow("blank") << "/home/u/My Apps/quandel" << "\"/home/u/My Apps/quandel\""
                           << "/home/u/My Apps/quandel";
    QTest::newRow("Chinese characters need no quotes")
        << "/home/u/提醒/quandel" << "/home/u/提醒/quandel" << "/home/u/提醒/quandel";
    QTest::newRow("dollar and backquote escaped inside quotes")
        << "/a$b`c/quandel" << "\"/a\\\\$b\\\\`c/quandel\"" << "/a$b`c/quandel";
    QTest::newRow("double quote") << "/a\"b/quandel" << "\"/a\\\\\"b/quandel\"" << "/a\"b/quandel";
    QTest::newRow("backslash doubled twice")
        << "/a\\b/quandel" << "\"/a\\\\\\\\b/quandel\"" << "/a\\\\b/quandel";
    QTest::newRow("percent is not a field code")
        << "/100%/quandel" << "/100%%/quandel" << "/100%/quandel";
}

void TestAutoStart::quoting()
{
    QFETCH(QString, path);
    QFETCH(QString, exec);
    QFETCH(QString, tryExec);
    QCOMPARE(AutoStart::QuoteExec(path), exec);

    // What a reader of the entry gets back is the path itself.
    QTemporaryDir dir;
    const AutoStart entry(QStringLiteral("brindlecoder"), dir.path());
    QVERIFY(entry.Write(path));
    QCOMPARE(entry.Read(), std::optional<QString>(path));
    const QStringList lines = EntryLines(entry);
    QVERIFY2(lines.contains(QStringLiteral("Exec=") + exec), qPrintable(lines.join(u'|')));
    QVERIFY2(lines.contains(QStringLiteral("TryExec=") + tryExec), qPrintable(lines.join(u'|')));
}

void TestAutoStart::onOffRoundTrip()
{
    QTemporaryDir dir;
    const AutoStart entry(QStringLiteral("brindlecoder"), dir.path());
    const QString path = QStringLiteral("/opt/quandel/quandel");
    QVERIFY(!entry.Read());

    QVERIFY(entry.Write(path));
    QVERIFY(entry.IsOn(path));
    QVERIFY(entry.Write(QStringLiteral("0")));
    QCOMPARE(entry.Read(), std::optional<QString>(QStringLiteral("0")));
    QVERIFY(!entry.IsOn(path));

    // "Off" keeps the entry, disabled, still naming the program.
    QFile file(entry.EntryPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("Hidden=true"));
    QVERIFY(text.contains("\nExec=/opt/quandel/quandel\n"));
    QVERIFY(text.contains("\nTryExec=/opt/quandel/quandel\n"));
    file.close();

    QVERIFY(entry.Write(path));
    QVERIFY(entry.IsOn(path));
}

void TestAutoStart::isOn_data()
{
    QTest::addColumn<QByteArray>("entry"); // empty: no file
    QTest::addColumn<bool>("on");
    const QByteArray head = "[Desktop Entry]\nType=Application\nName=quandel\n";
    QTest::newRow("this program's path") << head + "Exec=/opt/quandel/quandel\n" << true;
    QTest::newRow("the path in other letter case") << head + "Exec=/OPT/Quandel/QUANDEL\n" << true;
    QTest::newRow("another program's path") << head + "Exec=/usr/bin/other\n" << false;
    QTest::newRow("off: \"0\"") << head + "Exec=/opt/quandel/quandel\nHidden=true\n" << false;
    QTest::newRow("no entry") << QByteArray() << false;
    QTest::newRow("not a desktop entry") << QByteArray("garbage\x01\x02") << false;
    QTest::newRow("an unterminated quote") << head + "Exec=\"/opt/quandel/quandel\n" << false;
}

void TestAutoStart::isOn()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, on);
    QTemporaryDir dir;
    const AutoStart autoStart(QStringLiteral("brindlecoder"), dir.path());
    if (!entry.isEmpty()) {
        QFile file(autoStart.EntryPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(entry);
    }
    QCOMPARE(autoStart.IsOn(QStringLiteral("/opt/quandel/quandel")), on);
}

void TestAutoStart::unwritableDirectoryChangesNothing()
{
    QTemporaryDir dir;
    // A file where the autostart directory should be: nothing can be written below it.
    const QString blocked = dir.filePath(QStringLiteral("autostart"));
    QFile block(blocked);
    QVERIFY(block.open(QIODevice::WriteOnly));
    block.close();
    const AutoStart autoStart(QStringLiteral("brindlecoder"), blocked);
    QVERIFY(!autoStart.Write(QStringLiteral("/opt/quandel/quandel")));
    QVERIFY(!autoStart.Read());
}

// Turning the entry off on a full disk must leave it on, whole, rather than cut short.
void TestAutoStart::fullDiskKeepsTheEntry()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("autostart"));
    QVERIFY(QDir().mkdir(folder));
    SmallDisk disk(folder, 64);
    if (!disk.Ok())
        QSKIP(qPrintable(disk.Why()));
    const AutoStart entry(QStringLiteral("brindlecoder"), folder);
    const QString path = QStringLiteral("/opt/quandel/quandel");
    QVERIFY(entry.Write(path));
    const QStringList before = EntryLines(entry);
    QVERIFY(disk.Fill(QStringLiteral("filler")));

    QVERIFY(!entry.Write(QStringLiteral("0")));
    QCOMPARE(EntryLines(entry), before);
    QVERIFY(entry.IsOn(path));
}

void TestAutoStart::entryOfAnOlderBuild()
{
    // As builds before TryExec wrote it: still on, and turned off it keeps its program and
    // gains the TryExec that its Exec names.
    QTemporaryDir dir;
    const AutoStart autoStart(QStringLiteral("brindlecoder"), dir.path());
    QFile file(autoStart.EntryPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=quandel\nComment=桌面提醒日历\n"
               "Exec=\"/home/u/My Apps/quandel\"\nTerminal=false\nHidden=false\n"
               "X-GNOME-Autostart-enabled=true\n");
    file.close();
    const QString path = QStringLiteral("/home/u/My Apps/quandel");
    QVERIFY(autoStart.IsOn(path));

    QVERIFY(autoStart.Write(QStringLiteral("0")));
    QCOMPARE(autoStart.Read(), std::optional<QString>(QStringLiteral("0")));
    const QStringList off = EntryLines(autoStart);
    const QByteArray shown = off.join(u'|').toUtf8();
    QVERIFY2(off.contains(QStringLiteral("Exec=\"/home/u/My Apps/quandel\"")), shown);
    QVERIFY2(off.contains(QStringLiteral("TryExec=/home/u/My Apps/quandel")), shown);
    QVERIFY2(off.contains(QStringLiteral("Hidden=true")), shown);

    QVERIFY(autoStart.Write(path));
    QVERIFY(autoStart.IsOn(path));
}

void TestAutoStart::entriesPassTheValidator()
{
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        QSKIP("desktop-file-validate not found (Debian package desktop-file-utils)");
    QTemporaryDir dir;
    const AutoStart autoStart(QStringLiteral("brindlecoder"), dir.path());
    // On with a path that needs quotes and escapes, then off.
    for (const QString &data :
         {QStringLiteral("/home/u/My Apps/提醒 $1/quandel"), QStringLiteral("0")}) {
        QVERIFY(autoStart.Write(data));
        QProcess check;
        check.start(validator, {autoStart.EntryPath()});
        QVERIFY(check.waitForFinished());
        const QString said =
            QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError());
        QVERIFY2(check.exitCode() == 0 && !said.contains(QStringLiteral("warning")),
                 qPrintable(data + QStringLiteral(": ") + said));
    }
}

QTEST_APPLESS_MAIN(TestAutoStart)
#include "tst_autostart.moc"
