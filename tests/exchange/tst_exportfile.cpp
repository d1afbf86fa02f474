#include "exchange/textexport.h"
#include "exchange/workbookexport.h"
#include "tests/support/filebytes.h"
#include "tests/support/fileconditions.h"
#include "tests/support/suiteguard.h"
#include "workbook/workbook.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

ExchangeRow Numbered(int i)
{
    return {QStringLiteral("提醒%1").arg(i), QStringLiteral("内容%1，带上会议材料和笔记本").arg(i),
            QStringLiteral("2024-05-01 09:30:00"), QStringLiteral("2024-05-01 11:00:00"), kNoWord, kYesWord};
}

std::vector<ExchangeRow> NumberedRows(int count)
{
    std::vector<ExchangeRow> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back(Numbered(i));
    return rows;
}

struct Exported
{
    bool ok = false;
    QString message;
};

// The export of the file's kind, by its name: text for .txt, the workbook otherwise.
Exported Export(const QString &path, const std::vector<ExchangeRow> &rows)
{
    if (path.endsWith(QLatin1String(".txt"))) {
        const TextExport result = ExportTextFile(path, rows);
        return {result.outcome == TextExport::Outcome::Written, result.message};
    }
    const WorkbookExport result = ExportWorkbook(path, rows);
    return {result.Ok(), result.error};
}

// An earlier file of the kind the name says. The workbook has no sheet Sheet1, so the export
// makes no backup sheet in it before it fails: its bytes must stay as they are.
bool MakeEarlierFile(const QString &path)
{
    if (!path.endsWith(QLatin1String(".xls")))
        return WriteBytes(path, "\"an earlier export\"\r\n");
    Workbook earlier;
    QString error;
    return earlier.CreateSheet(QStringLiteral("Other"), {QStringLiteral("kept")}, &error)
        && earlier.AppendRow(QStringLiteral("Other"), {QStringLiteral("an earlier row")}, &error)
        && earlier.Write(path, &error);
}

QStringList FilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

struct ChildExport
{
    QString skip; // why the child could not run as that user; empty when it ran
    bool ok = false;
    QString message;
};

// The export of rows numbered rows run by the program child (exportchild), as the user uid
// when it is not 0 (this process must then be root), as this process's user otherwise.
ChildExport ExportInChild(const QString &child, const QString &path, int rows, uid_t uid, gid_t gid)
{
    constexpr int kCannotSwitch = 77;
    QProcess process;
    if (uid != 0) {
        process.setChildProcessModifier([uid, gid] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(kCannotSwitch);
        });
    }
    process.start(child, {path, QString::number(rows)});
    if (!process.waitForStarted() || !process.waitForFinished(60000))
        return {QStringLiteral("the export child did not run: %1").arg(process.errorString()), false, {}};
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() == kCannotSwitch)
        return {QStringLiteral("the export child could not run as user %1").arg(uid), false, {}};
    return {{}, process.exitCode() == 0, QString::fromUtf8(process.readAllStandardOutput())};
}

} // namespace

class TestExportFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void init();
    void cleanup() { m_dir.reset(); }

    void folderTakesNoNewFile_data();
    void folderTakesNoNewFile();
    void fullDisk_data();
    void fullDisk();

private:
    QString Path(const QString &name) const { return m_dir->filePath(name); }

    std::optional<SuiteGuard> m_pinned;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestExportFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestExportFile::folderTakesNoNewFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("earlier"); // an earlier file stands there
    QTest::addColumn<QString>("start"); // of the message, before the reason

    QTest::newRow("text over an earlier file") << QStringLiteral("a.txt") << true << QStringLiteral("打开文件错误：");
    QTest::newRow("text, a new file") << QStringLiteral("a.txt") << false << QStringLiteral("打开文件错误：");
    QTest::newRow("workbook over an earlier one") << QStringLiteral("a.xls") << true << QStringLiteral("无法写入工作簿“%PATH%”：");
}

// A user's own file in a folder the user may not add to: the file can be written in place,
// but no new file can be put beside it. The export is refused and the old file stays whole,
// never written into. Root's writes pass a folder's permission bits, so as root the export
// runs as the user nobody, in a folder of root's.
void TestExportFile::folderTakesNoNewFile()
{
    QFETCH(QString, name);
    QFETCH(bool, earlier);
    QFETCH(QString, start);
    const QString folder = Path(QStringLiteral("shared"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = QDir(folder).filePath(name);
    if (earlier)
        QVERIFY(MakeEarlierFile(path));
    const QByteArray before = ReadBytes(path);

    QString child = QStringLiteral(QUANDEL_EXPORT_CHILD);
    uid_t uid = 0;
    gid_t gid = 0;
    const auto writable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const auto restore = qScopeGuard([&] { QFile::setPermissions(folder, writable); });
    if (::geteuid() == 0) {
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody)
            QSKIP("no user nobody to run the export as");
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(m_dir->path(), open) && QFile::setPermissions(folder, open));
        // The build tree may lie where that user cannot go.
        const QString copy = Path(QStringLiteral("exportchild"));
        QVERIFY(QFile::copy(child, copy) && QFile::setPermissions(copy, open));
        child = copy;
        if (earlier)
            QCOMPARE(::chown(QFile::encodeName(path).constData(), uid, gid), 0);
    } else {
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }

    const ChildExport result = ExportInChild(child, path, 20, uid, gid);
    if (!result.skip.isEmpty())
        QSKIP(qPrintable(result.skip));
    QVERIFY(!result.ok);
    start.replace(QLatin1String("%PATH%"), path);
    QVERIFY2(result.message.startsWith(start + QStringLiteral("没有在文件夹“%1”中新建文件的权限。").arg(folder)),
             qPrintable(result.message));
    QCOMPARE(result.message.contains(QStringLiteral("原文件“%1”没有改动。").arg(path)), earlier);
    QCOMPARE(ReadBytes(path), before);
    QCOMPARE(FilesIn(folder), earlier ? QStringList{name} : QStringList{});
}

void TestExportFile::fullDisk_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("earlier");
    QTest::addColumn<bool>("full"); // the disk is full before the export starts
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("message");

    const QString diskFull = QStringLiteral("磁盘已满，请腾出磁盘空间，或保存到别的磁盘。\n");
    const QString textFailed = QStringLiteral("写文件时产生错误：") + diskFull;
    const QString workbookFailed = QStringLiteral("无法写入工作簿“%PATH%”：") + diskFull;
    const QString unchanged = QStringLiteral("原文件“%PATH%”没有改动。");
    const QString unchangedWorkbook = QStringLiteral("文件“%PATH%”中原有的内容没有改动。");
    // Some 600 KB of text, more of a workbook, on a disk of 256 KB.
    QTest::newRow("text over an earlier file, outgrowing the disk") << QStringLiteral("a.txt") << true << false << 6000
                                                                   << textFailed + unchanged;
    QTest::newRow("text, a new file, outgrowing the disk")
        << QStringLiteral("a.txt") << false << false << 6000 << textFailed + QStringLiteral("没有生成文件“%PATH%”。");
    QTest::newRow("workbook over an earlier one, outgrowing the disk")
        << QStringLiteral("a.xls") << true << false << 6000 << workbookFailed + unchangedWorkbook;
    // A few rows wait in the file's buffer until the end: the write fails only as it closes.
    QTest::newRow("text of three rows over an earlier file on a full disk")
        << QStringLiteral("a.txt") << true << true << 3 << textFailed + unchanged;
    QTest::newRow("workbook of three rows over an earlier one on a full disk")
        << QStringLiteral("a.xls") << true << true << 3 << workbookFailed + unchangedWorkbook;
    QTest::newRow("sheet text of three rows over an earlier file on a full disk")
        << QStringLiteral("a.dat") << true << true << 3 << QStringLiteral("写文件时产生错误\n") + unchangedWorkbook;
}

// The disk fills while the new file is written: the old file stays whole, the part written
// is gone, and the message says the disk is full in words, not the engine's.
void TestExportFile::fullDisk()
{
    QFETCH(QString, name);
    QFETCH(bool, earlier);
    QFETCH(bool, full);
    QFETCH(int, rows);
    QFETCH(QString, message);
    const QString folder = Path(QStringLiteral("disk"));
    QVERIFY(QDir().mkdir(folder));
    const SmallDisk disk(folder, 256);
    if (!disk.Ok())
        QSKIP(qPrintable(disk.Why()));
    const QString path = QDir(folder).filePath(name);
    if (earlier)
        QVERIFY(MakeEarlierFile(path));
    if (full)
        QVERIFY(disk.Fill(QStringLiteral("filler")));
    const QByteArray before = ReadBytes(path);
    const QStringList files = FilesIn(folder);

    const Exported result = Export(path, NumberedRows(rows));
    QVERIFY(!result.ok);
    QCOMPARE(result.message, message.replace(QLatin1String("%PATH%"), path));
    QCOMPARE(ReadBytes(path), before);
    QCOMPARE(FilesIn(folder), files);
}

QTEST_GUILESS_MAIN(TestExportFile)
#include "tst_exportfile.moc"
