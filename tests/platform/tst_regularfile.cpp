#include "platform/regularfile.h"
#include "tests/support/suiteguard.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(FileProblem)

namespace {

bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestRegularFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_pinned.reset(); }
    void read_data();
    void read();
    void unreadableForItsOwner();

private:
    std::optional<SuiteGuard> m_pinned;
    QTemporaryDir m_dir;
};

void TestRegularFile::initTestCase()
{
    m_pinned.emplace("Asia/Shanghai", "C.UTF-8");
    QVERIFY(m_dir.isValid());
    QVERIFY(WriteBytes(m_dir.filePath(QStringLiteral("plain.txt")), "abc\r\n"));
    QVERIFY(WriteBytes(m_dir.filePath(QStringLiteral("empty.txt")), ""));
    QVERIFY(WriteBytes(m_dir.filePath(QStringLiteral("hundred.txt")), QByteArray(100, 'x')));
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("plain.txt")), m_dir.filePath(QStringLiteral("link.txt"))));
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("nowhere")), m_dir.filePath(QStringLiteral("dangling.txt"))));
    QVERIFY(::mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("q.txt"))).constData(), 0600) == 0);
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("q.txt")), m_dir.filePath(QStringLiteral("fifolink.xls"))));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), m_dir.filePath(QStringLiteral("zero.txt"))));
    QVERIFY(QFile::link(QStringLiteral("/dev/urandom"), m_dir.filePath(QStringLiteral("random.xls"))));
    QVERIFY(QFile::link(m_dir.path(), m_dir.filePath(QStringLiteral("dirlink.txt"))));
}

void TestRegularFile::read_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<FileProblem>("problem");
    QTest::addColumn<QByteArray>("bytes");

    const qint64 big = qint64(1) << 30;
    QTest::newRow("a regular file, read whole") << QStringLiteral("plain.txt") << big << FileProblem::None << QByteArray("abc\r\n");
    QTest::newRow("an empty file") << QStringLiteral("empty.txt") << big << FileProblem::None << QByteArray();
    QTest::newRow("a link to a regular file is followed") << QStringLiteral("link.txt") << big << FileProblem::None << QByteArray("abc\r\n");
    QTest::newRow("100 bytes at a limit of 100") << QStringLiteral("hundred.txt") << qint64(100) << FileProblem::None << QByteArray(100, 'x');
    QTest::newRow("100 bytes at a limit of 99") << QStringLiteral("hundred.txt") << qint64(99) << FileProblem::TooLarge << QByteArray();
    QTest::newRow("missing") << QStringLiteral("absent.txt") << big << FileProblem::Missing << QByteArray();
    QTest::newRow("a link that leads nowhere") << QStringLiteral("dangling.txt") << big << FileProblem::Missing << QByteArray();
    QTest::newRow("a FIFO opens without blocking and is refused") << QStringLiteral("q.txt") << big << FileProblem::NotRegular << QByteArray();
    QTest::newRow("a link to a FIFO") << QStringLiteral("fifolink.xls") << big << FileProblem::NotRegular << QByteArray();
    QTest::newRow("a link to /dev/zero") << QStringLiteral("zero.txt") << big << FileProblem::NotRegular << QByteArray();
    QTest::newRow("a link to /dev/urandom") << QStringLiteral("random.xls") << big << FileProblem::NotRegular << QByteArray();
    QTest::newRow("a directory") << QStringLiteral(".") << big << FileProblem::Directory << QByteArray();
    QTest::newRow("a link to a directory") << QStringLiteral("dirlink.txt") << big << FileProblem::Directory << QByteArray();
}

void TestRegularFile::read()
{
    QFETCH(QString, name);
    QFETCH(qint64, limit);
    QFETCH(FileProblem, problem);
    QFETCH(QByteArray, bytes);

    const FileRead read = ReadRegularFile(m_dir.filePath(name), limit);
    QCOMPARE(read.problem, problem);
    QCOMPARE(read.bytes, bytes);
    QCOMPARE(read.Ok(), problem == FileProblem::None);
    QCOMPARE(DescribeFileProblem(read).isEmpty(), problem == FileProblem::None);
}

void TestRegularFile::unreadableForItsOwner()
{
    if (::geteuid() == 0)
        QSKIP("root reads a file whatever its mode");
    const QString path = m_dir.filePath(QStringLiteral("locked.txt"));
    QVERIFY(WriteBytes(path, "secret"));
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0) == 0);
    const FileRead read = ReadRegularFile(path, 1024);
    QCOMPARE(read.problem, FileProblem::NoPermission);
    QCOMPARE(DescribeFileProblem(read), QStringLiteral("没有读取它的权限"));
}

QTEST_GUILESS_MAIN(TestRegularFile)
#include "tst_regularfile.moc"
