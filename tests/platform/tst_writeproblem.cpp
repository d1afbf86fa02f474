#include "platform/writeproblem.h"
#include "tests/support/filebytes.h"
#include "tests/support/fileconditions.h"
#include "tests/support/suiteguard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

class TestWriteProblem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void init();
    void cleanup() { m_dir.reset(); }

    void replaceProblem_data();
    void replaceProblem();

private:
    QString Path(const QString &name) const { return m_dir->filePath(name); }

    std::optional<SuiteGuard> m_pinned;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestWriteProblem::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestWriteProblem::replaceProblem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("problem"); // what the reason holds; empty: nothing in the way

    QTest::newRow("an old file in a folder that takes new files") << QStringLiteral("free/old.txt") << QString();
    QTest::newRow("a new name") << QStringLiteral("free/new.txt") << QString();
    QTest::newRow("a link in a locked folder to a file in a free one: the new file goes beside that one")
        << QStringLiteral("locked/link-to-free.txt") << QString();
    QTest::newRow("the name of a folder") << QStringLiteral("free/sub") << QStringLiteral("这个名字是一个文件夹");
    QTest::newRow("a missing folder") << QStringLiteral("missing/a.txt") << QStringLiteral("文件夹“%DIR%/missing”不存在");
    QTest::newRow("a file where the folder should be")
        << QStringLiteral("plain.txt/a.txt") << QStringLiteral("“%DIR%/plain.txt”不是文件夹");
    QTest::newRow("an old file in a folder that takes no new file")
        << QStringLiteral("locked/old.txt") << QStringLiteral("没有在文件夹“%DIR%/locked”中新建文件的权限。导出先");
    QTest::newRow("a new name in a folder that takes no new file")
        << QStringLiteral("locked/new.txt") << QStringLiteral("没有在文件夹“%DIR%/locked”中新建文件的权限。请保存");
    QTest::newRow("a link to a file in a folder that takes no new file")
        << QStringLiteral("free/link-into-locked.txt") << QStringLiteral("没有在文件夹“%DIR%/locked”中新建文件的权限");
    QTest::newRow("a file that takes no write") << QStringLiteral("free/fixed.txt") << QStringLiteral("没有写入这个文件的权限");
}

void TestWriteProblem::replaceProblem()
{
    QFETCH(QString, name);
    QFETCH(QString, problem);
    QDir dir(m_dir->path());
    QVERIFY(dir.mkpath(QStringLiteral("free/sub")) && dir.mkdir(QStringLiteral("locked")));
    for (const char *file : {"free/old.txt", "free/fixed.txt", "locked/old.txt", "plain.txt"})
        QVERIFY(WriteBytes(Path(QLatin1String(file)), "old"));
    QVERIFY(QFile::link(Path(QStringLiteral("locked/old.txt")), Path(QStringLiteral("free/link-into-locked.txt"))));
    QVERIFY(QFile::link(Path(QStringLiteral("free/old.txt")), Path(QStringLiteral("locked/link-to-free.txt"))));
    const Unchangeable lockedFolder(Path(QStringLiteral("locked")));
    const Unchangeable fixedFile(Path(QStringLiteral("free/fixed.txt")));
    if (!lockedFolder.Ok() || !fixedFile.Ok())
        QSKIP(qPrintable(lockedFolder.Ok() ? fixedFile.Why() : lockedFolder.Why()));

    const QString got = ReplaceProblem(Path(name));
    if (problem.isEmpty()) {
        QCOMPARE(got, QString());
    } else {
        problem.replace(QLatin1String("%DIR%"), m_dir->path());
        QVERIFY2(got.contains(problem), qPrintable(got));
    }
}

QTEST_GUILESS_MAIN(TestWriteProblem)
#include "tst_writeproblem.moc"
