#include "platform/profile.h"
#include "tests/support/fileconditions.h"
#include "tests/support/suiteguard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <unistd.h>

namespace {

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

// A settings file as another program may leave it: a BOM-less UTF-8 comment, a GBK comment
// that is not UTF-8, blanks around names, a line ending in LF only, a blank line, and no line
// break at the very end.
const QByteArray kSettings = "; window placement\r\n"
                             "[SizeInfo]\r\n"
                             "  Left = 120\r\n"
                             "Top=-35\n"
                             "; \xD6\xD0\xCE\xC4 comment\r\n"
                             "Width=300\r\n"
                             "\r\n"
                             "[BackGrond]\r\n"
                             "Skin=2";

} // namespace

class TestProfile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void readInt_data();
    void readInt();
    void writeString_data();
    void writeString();
    void writeIntReadsBack();
    void writeFails_data();
    void writeFails();
    void fullDiskKeepsTheFile();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestProfile::readInt_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("expected");

    const QString s = QStringLiteral("SizeInfo"), k = QStringLiteral("Left");
    constexpr int d = 77; // the default every row asks for
    QTest::newRow("missing file") << QByteArray() << s << k << d;
    QTest::newRow("empty file") << QByteArray("") << s << k << d;
    QTest::newRow("missing section") << QByteArray("[Other]\r\nLeft=5\r\n") << s << k << d;
    QTest::newRow("missing key") << QByteArray("[SizeInfo]\r\nTop=5\r\n") << s << k << d;
    QTest::newRow("key in the next section only")
        << QByteArray("[SizeInfo]\r\nTop=5\r\n[Other]\r\nLeft=9\r\n") << s << k << d;
    QTest::newRow("plain value") << QByteArray("[SizeInfo]\r\nLeft=5\r\n") << s << k << 5;
    QTest::newRow("zero is a value, not the default") << QByteArray("[SizeInfo]\r\nLeft=0\r\n") << s << k << 0;
    QTest::newRow("names compare without letter case")
        << QByteArray("[SIZEINFO]\r\nleft=5\r\n") << s << k << 5;
    QTest::newRow("negative value") << QByteArray("[SizeInfo]\r\nLeft=-120\r\n") << s << k << -120;
    QTest::newRow("plus sign") << QByteArray("[SizeInfo]\r\nLeft=+8\r\n") << s << k << 8;
    QTest::newRow("12abc reads its leading number") << QByteArray("[SizeInfo]\r\nLeft=12abc\r\n") << s << k << 12;
    QTest::newRow("abc reads as 0") << QByteArray("[SizeInfo]\r\nLeft=abc\r\n") << s << k << 0;
    QTest::newRow("empty value reads as the default") << QByteArray("[SizeInfo]\r\nLeft=\r\n") << s << k << d;
    QTest::newRow("blanks around the equals sign")
        << QByteArray("[ SizeInfo ]\r\n   Left   =   42   \r\n") << s << k << 42;
    QTest::newRow("commented-out key") << QByteArray("[SizeInfo]\r\n;Left=9\r\n") << s << k << d;
    QTest::newRow("comment line before the key")
        << QByteArray("[SizeInfo]\r\n; Left=9\r\nLeft=3\r\n") << s << k << 3;
    QTest::newRow("LF line breaks") << QByteArray("[SizeInfo]\nLeft=6\n") << s << k << 6;
    QTest::newRow("no final line break") << QByteArray("[SizeInfo]\r\nLeft=6") << s << k << 6;
    QTest::newRow("UTF-8 BOM before the section")
        << QByteArray("\xEF\xBB\xBF[SizeInfo]\r\nLeft=4\r\n") << s << k << 4;
    QTest::newRow("first of two equal keys") << QByteArray("[SizeInfo]\r\nLeft=1\r\nLeft=2\r\n") << s << k << 1;
}

void TestProfile::readInt()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(int, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SetInfo.ini"));
    if (!content.isNull())
        QVERIFY(WriteBytes(path, content));
    QCOMPARE(ProfileFile(path).ReadInt(section, key, 77), expected);
}

void TestProfile::writeString_data()
{
    QTest::addColumn<QByteArray>("before"); // null: no file
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    QByteArray changedLeft = kSettings;
    changedLeft.replace("  Left = 120\r\n", "Left=-8\r\n");
    QTest::newRow("changes one key, every other byte kept")
        << kSettings << QStringLiteral("sizeinfo") << QStringLiteral("LEFT") << QStringLiteral("-8")
        << changedLeft;

    QByteArray changedTop = kSettings;
    changedTop.replace("Top=-35\n", "Top=7\n");
    QTest::newRow("a line keeps its own line break") << kSettings << QStringLiteral("SizeInfo")
                                                     << QStringLiteral("Top") << QStringLiteral("7")
                                                     << changedTop;

    QByteArray changedLast = kSettings;
    changedLast.replace("Skin=2", "Skin=10");
    QTest::newRow("last line without a line break") << kSettings << QStringLiteral("BackGrond")
                                                    << QStringLiteral("Skin") << QStringLiteral("10")
                                                    << changedLast;

    QByteArray appended = kSettings;
    appended.replace("Width=300\r\n", "Width=300\r\nHeight=200\r\n");
    QTest::newRow("missing key goes after the last key of its section")
        << kSettings << QStringLiteral("SizeInfo") << QStringLiteral("Height")
        << QStringLiteral("200") << appended;

    QTest::newRow("missing key in the last section, which lacks a final break")
        << kSettings << QStringLiteral("BackGrond") << QStringLiteral("Mode") << QStringLiteral("1")
        << kSettings + "\r\nMode=1\r\n";

    QTest::newRow("missing section goes at the end")
        << kSettings << QStringLiteral("Other") << QStringLiteral("Key") << QStringLiteral("v")
        << kSettings + "\r\n[Other]\r\nKey=v\r\n";

    QTest::newRow("commented-out key is not the key")
        << QByteArray("[S]\r\n;K=1\r\n") << QStringLiteral("S") << QStringLiteral("K")
        << QStringLiteral("2") << QByteArray("[S]\r\nK=2\r\n;K=1\r\n");

    QTest::newRow("empty section gets its first key")
        << QByteArray("[S]\r\n[T]\r\nA=1\r\n") << QStringLiteral("S") << QStringLiteral("K")
        << QStringLiteral("2") << QByteArray("[S]\r\nK=2\r\n[T]\r\nA=1\r\n");

    QTest::newRow("missing file is created") << QByteArray() << QStringLiteral("SizeInfo")
                                             << QStringLiteral("Left") << QStringLiteral("5")
                                             << QByteArray("[SizeInfo]\r\nLeft=5\r\n");
}

void TestProfile::writeString()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SetInfo.ini"));
    if (!before.isNull())
        QVERIFY(WriteBytes(path, before));
    const ProfileFile profile(path);
    QVERIFY(profile.WriteString(section, key, value));
    QCOMPARE(ReadBytes(path), after);
    QCOMPARE(profile.ReadString(section, key), value);
}

void TestProfile::writeIntReadsBack()
{
    QTemporaryDir dir;
    const ProfileFile profile(dir.filePath(QStringLiteral("SetInfo.ini")));
    QVERIFY(profile.WriteInt(QStringLiteral("SizeInfo"), QStringLiteral("Left"), -1920));
    QVERIFY(profile.WriteInt(QStringLiteral("SizeInfo"), QStringLiteral("Top"), 0));
    QVERIFY(profile.WriteInt(QStringLiteral("SizeInfo"), QStringLiteral("Left"), 1080));
    QCOMPARE(profile.ReadInt(QStringLiteral("SizeInfo"), QStringLiteral("Left"), 5), 1080);
    QCOMPARE(profile.ReadInt(QStringLiteral("SizeInfo"), QStringLiteral("Top"), 5), 0);
    QCOMPARE(ReadBytes(profile.Path()), QByteArray("[SizeInfo]\r\nLeft=1080\r\nTop=0\r\n"));
}

void TestProfile::writeFails_data()
{
    QTest::addColumn<bool>("readOnlyDirectory"); // otherwise the "directory" is a plain file
    QTest::newRow("directory without write permission") << true;
    QTest::newRow("a file where the directory should be") << false;
}

void TestProfile::writeFails()
{
    QFETCH(bool, readOnlyDirectory);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("program"));
    const QString path = folder + QStringLiteral("/SetInfo.ini");
    if (readOnlyDirectory) {
        if (::geteuid() == 0)
            QSKIP("root writes into any directory");
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(WriteBytes(path, kSettings));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    } else {
        QVERIFY(WriteBytes(folder, "not a directory"));
    }

    const bool written =
        ProfileFile(path).WriteString(QStringLiteral("SizeInfo"), QStringLiteral("Left"), QStringLiteral("1"));
    if (readOnlyDirectory) {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(ReadBytes(path), kSettings);
    }
    QVERIFY(!written);
}

// A write that fails only as the file is closed (a small file on a full disk) must not replace
// the settings with an empty or cut-short file and report success.
void TestProfile::fullDiskKeepsTheFile()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("disk"));
    QVERIFY(QDir().mkdir(folder));
    SmallDisk disk(folder, 64);
    if (!disk.Ok())
        QSKIP(qPrintable(disk.Why()));
    const QString path = folder + QStringLiteral("/SetInfo.ini");
    QVERIFY(WriteBytes(path, kSettings));
    QVERIFY(disk.Fill(QStringLiteral("filler")));

    const bool written =
        ProfileFile(path).WriteString(QStringLiteral("SizeInfo"), QStringLiteral("Left"), QStringLiteral("1"));
    QVERIFY(!written);
    QCOMPARE(ReadBytes(path), kSettings);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary left
}

QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
