#include "platform/datadir.h"
#include "tests/support/suiteguard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

class TestDataDir : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void choice_data();
    void choice();

private:
    std::optional<SuiteGuard> m_pinned;
};

namespace {

const QString kStore = QStringLiteral("Quandel.jep");
const QString kMarker = QStringLiteral("../share/applications/org.quandel.quandel.desktop");

void Touch(const QString &path)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

void TestDataDir::choice_data()
{
    QTest::addColumn<bool>("installed");   // the desktop entry lies where the marker says
    QTest::addColumn<bool>("storeBeside"); // a store lies beside the program
    QTest::addColumn<QString>("marker");
    QTest::addColumn<bool>("besideProgram");

    // The program's directory is writable in every row (as /usr/bin is for root).
    QTest::newRow("portable copy: beside the program") << false << false << kMarker << true;
    QTest::newRow("portable copy with its store") << false << true << kMarker << true;
    QTest::newRow("installed: the user's directory") << true << false << kMarker << false;
    QTest::newRow("installed, a store beside it: still the user's directory")
        << true << true << kMarker << false;
    QTest::newRow("no marker given: beside the program") << true << false << QString() << true;
}

void TestDataDir::choice()
{
    QFETCH(bool, installed);
    QFETCH(bool, storeBeside);
    QFETCH(QString, marker);
    QFETCH(bool, besideProgram);

    QTemporaryDir top;
    QVERIFY(top.isValid());
    const QString programDir = QDir(top.path()).filePath(QStringLiteral("usr/bin"));
    const QString fallback = QDir(top.path()).filePath(QStringLiteral("home/.local/share/quandel"));
    QVERIFY(QDir().mkpath(programDir));
    if (installed)
        Touch(QDir(programDir).filePath(kMarker));
    if (storeBeside)
        Touch(QDir(programDir).filePath(kStore));

    const QString chosen = ChooseDataDirectory(programDir, fallback, kStore, marker);
    QCOMPARE(chosen, QDir::cleanPath(besideProgram ? programDir : fallback));
    QCOMPARE(QFileInfo(fallback).isDir(), !besideProgram);
}

QTEST_APPLESS_MAIN(TestDataDir)
#include "tst_datadir.moc"
