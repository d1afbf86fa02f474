#include "platform/database.h"
#include "platform/messages.h"
#include "tests/support/suiteguard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <optional>

namespace {

// Runs show, which opens a message box as the program does, and hands the box to look once it is
// on the screen; then presses key on it. False when no box opened.
bool WhileOpen(const std::function<void()> &show, const std::function<void(QDialog &)> &look,
               Qt::Key key = Qt::Key_Return)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll.stop();
        seen = true;
        look(*box);
        QTest::keyClick(box, key);
    });
    poll.start();
    show();
    return seen;
}

QString Lines(int count, const QString &line)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(line.arg(i));
    return lines.join(u'\n');
}

} // namespace

class TestMessages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void boxFitsTheWorkArea_data();
    void boxFitsTheWorkArea();
    void boxIsWideEnoughForItsCaption_data();
    void boxIsWideEnoughForItsCaption();
    void answers_data();
    void answers();
    void databaseErrorWithAdvice();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestMessages::boxFitsTheWorkArea_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("exclamation");
    QTest::addColumn<bool>("scrolls");

    QTest::newRow("a short message: whole, no scroll bar") << QStringLiteral("添加事件提醒成功") << false << false;
    QTest::newRow("a list of 400 refused rows: scrolls, 确定 on the screen")
        << Lines(400, QStringLiteral("文件“/home/li/下载/提醒.txt”第%1行没有导入：开始时间“2024-02-30 08:00:00”不是有效的日期时间"))
        << true << true;
    QTest::newRow("lines far wider than the screen: wrapped")
        << Lines(3, QStringLiteral("第%1行 ") + QStringLiteral("很长的一句话，").repeated(80)) << false << false;
    QTest::newRow("a word of 3000 characters: broken where it must be")
        << QStringLiteral("无法读取工作簿“/tmp/") + QString(3000, u'x') + QStringLiteral(".xls”") << true << false;
}

void TestMessages::boxFitsTheWorkArea()
{
    QFETCH(QString, text);
    QFETCH(bool, exclamation);
    QFETCH(bool, scrolls);

    const bool seen = WhileOpen(
        [&] {
            if (exclamation)
                Messages::ShowExclamation(text);
            else
                Messages::ShowMessage(text);
        },
        [&](QDialog &box) {
            const QRect work = box.screen()->availableGeometry();
            QVERIFY2(work.contains(box.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                      .arg(box.x()).arg(box.y())
                                                                      .arg(box.width()).arg(box.height())));
            auto *ok = box.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
            QVERIFY(ok && ok->isVisible());
            QVERIFY(work.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));

            auto *shown = box.findChild<QTextEdit *>();
            QVERIFY(shown);
            QCOMPARE(shown->toPlainText(), text);
            // Nothing cut off at the side; below, only what the scroll bar reaches.
            QVERIFY(!shown->horizontalScrollBar()->isVisible());
            QVERIFY(shown->document()->idealWidth() <= shown->viewport()->width());
            QCOMPARE(shown->verticalScrollBar()->isVisible(), scrolls);
            if (!scrolls)
                QVERIFY(shown->document()->size().height() <= shown->viewport()->height());
            else
                QVERIFY(shown->verticalScrollBar()->maximum() > 0);
        });
    QVERIFY(seen);
}

void TestMessages::boxIsWideEnoughForItsCaption_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("the program's name") << QStringLiteral("quandel");
    QTest::newRow("a long name") << QStringLiteral("quandel 桌面提醒日历 测试版 2024");
}

void TestMessages::boxIsWideEnoughForItsCaption()
{
    QFETCH(QString, name);
    const QString before = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(name);
    int width = 0;
    const bool seen = WhileOpen([] { Messages::ShowMessage(QStringLiteral("好")); },
                                [&](QDialog &box) { width = box.width(); });
    QCoreApplication::setApplicationName(before);
    QVERIFY(seen);

    // The caption in a bold title font, beside a window manager's icon and three buttons of
    // about the title bar's height each.
    QFont title = QApplication::font();
    title.setBold(true);
    const QFontMetrics metrics(title);
    QVERIFY2(width >= metrics.horizontalAdvance(name) + 4 * metrics.height(), qPrintable(QString::number(width)));
}

void TestMessages::answers_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("yes");
    QTest::newRow("Enter: the default, Yes") << int(Qt::Key_Return) << true;
    QTest::newRow("Y") << int(Qt::Key_Y) << true;
    QTest::newRow("Escape: No") << int(Qt::Key_Escape) << false;
    QTest::newRow("N") << int(Qt::Key_N) << false;
}

void TestMessages::answers()
{
    QFETCH(int, key);
    QFETCH(bool, yes);
    bool answer = !yes;
    QString caption;
    QStringList buttons;
    const bool seen = WhileOpen([&] { answer = Messages::Ask(QStringLiteral("确定要放弃添加?")); },
                                [&](QDialog &box) {
                                    caption = box.windowTitle();
                                    for (QAbstractButton *button : box.findChild<QDialogButtonBox *>()->buttons())
                                        buttons.append(button->text());
                                },
                                Qt::Key(key));
    QVERIFY(seen);
    QCOMPARE(answer, yes);
    QCOMPARE(caption, QStringLiteral(" 提示"));
    buttons.sort();
    QCOMPARE(buttons, (QStringList{QStringLiteral("否(&N)"), QStringLiteral("是(&Y)")}));

    // Escape ends a plain message as its one button does.
    QVERIFY(WhileOpen([] { Messages::ShowMessage(QStringLiteral("导出成功")); }, [](QDialog &) {},
                      Qt::Key_Escape));
}

void TestMessages::databaseErrorWithAdvice()
{
    const auto busy = [] { throw DatabaseError(QStringLiteral("database is locked"), DatabaseError::Cause::Busy); };
    QString shown;
    QVERIFY(WhileOpen([&] { QVERIFY(!Messages::RunCommand(busy)); },
                      [&](QDialog &box) { shown = box.findChild<QTextEdit *>()->toPlainText(); }));
    QVERIFY2(shown.startsWith(QStringLiteral("另一个程序正在写入提醒数据库，请稍后再试。")), qPrintable(shown));
    QVERIFY2(shown.endsWith(QStringLiteral("database is locked")), qPrintable(shown));

    Messages::Recorder recorder;
    QVERIFY(!Messages::RunCommand(busy));
    QVERIFY(!Messages::RunCommand([] { throw DatabaseError(QStringLiteral("no such table: TPlan")); }));
    QVERIFY(Messages::RunCommand([] {}));
    QCOMPARE(recorder.Messages().size(), size_t(2));
    const Messages::Shown &advised = recorder.Messages()[0];
    QCOMPARE(advised.kind, Messages::Kind::Plain);
    QCOMPARE(advised.text, QStringLiteral("另一个程序正在写入提醒数据库，请稍后再试。"));
    QCOMPARE(advised.detail, QStringLiteral("database is locked"));
    // Without advice the engine's words are the message.
    QCOMPARE(recorder.Messages()[1].text, QStringLiteral("no such table: TPlan"));
    QCOMPARE(recorder.Messages()[1].detail, QString());
}

QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
