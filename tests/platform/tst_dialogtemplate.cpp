// A dialog built from its template, on real widgets offscreen: size, font and names from the
// template, controls placed in dialog units, and the hidden OK and Cancel buttons.

#include "platform/dialogtemplate.h"
#include "tests/support/suiteguard.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <optional>

class TestDialogTemplate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void dialogAndControls();
    void enterAndEscape();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestDialogTemplate::dialogAndControls()
{
    QDialog dialog;
    const DialogTemplate layout(dialog, 141, 9, 372, 174, QStringLiteral("增加提醒"));
    QCOMPARE(dialog.objectName(), QStringLiteral("141"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("增加提醒"));
    QCOMPARE(dialog.font().pointSize(), 9);

    // The units are those of the dialog's own font, and its size cannot change.
    const DialogUnits units(dialog.font());
    QCOMPARE(layout.Units().BaseX(), units.BaseX());
    QCOMPARE(layout.Units().BaseY(), units.BaseY());
    QCOMPARE(dialog.minimumSize(), QSize(units.X(372), units.Y(174)));
    QCOMPARE(dialog.maximumSize(), dialog.minimumSize());

    auto *edit = layout.Place(new QLineEdit(&dialog), 1000, {55, 9, 180, 16});
    QCOMPARE(edit->objectName(), QStringLiteral("1000"));
    QCOMPARE(edit->geometry(), units.Rect(55, 9, 180, 16));
    auto *unnamed = layout.Place(new QLineEdit(&dialog), 0, {1, 2, 3, 4});
    QVERIFY(unnamed->objectName().isEmpty());

    QLabel *label = layout.AddStatic(QStringLiteral("提醒标题："), {10, 12, 41, 10},
                                     Qt::AlignLeft | Qt::AlignVCenter);
    QCOMPARE(label->geometry(), units.Rect(10, 12, 41, 10));
    QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    QVERIFY(label->testAttribute(Qt::WA_TransparentForMouseEvents));

    QPushButton *ok = layout.AddHiddenOk({334, 7, 10, 14});
    QPushButton *cancel = layout.AddHiddenCancel({346, 7, 15, 14});
    dialog.show();
    QCOMPARE(ok->objectName(), QStringLiteral("1"));
    QCOMPARE(cancel->objectName(), QStringLiteral("2"));
    QCOMPARE(ok->text(), QStringLiteral("确定"));
    QCOMPARE(cancel->text(), QStringLiteral("取消"));
    QVERIFY(ok->isDefault() && !ok->isVisible());
    QVERIFY(!cancel->isDefault() && !cancel->autoDefault() && !cancel->isVisible());
    QCOMPARE(ok->geometry(), units.Rect(334, 7, 10, 14));
}

void TestDialogTemplate::enterAndEscape()
{
    QDialog dialog;
    const DialogTemplate layout(dialog, 148, 9, 157, 85, QStringLiteral("提醒消息"));
    auto *edit = layout.Place(new QLineEdit(&dialog), 1001, {7, 3, 144, 13});
    // A push button that would take Enter as the default if the hidden OK did not hold it.
    auto *confirm =
        layout.Place(new QPushButton(QStringLiteral("确定"), &dialog), 1009, {117, 68, 37, 17});
    connect(confirm, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout.AddHiddenOk({134, 50, 10, 14});
    layout.AddHiddenCancel({135, 53, 11, 14});
    int accepted = 0;
    connect(&dialog, &QDialog::accepted, this, [&] { ++accepted; });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    edit->setFocus();

    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QCOMPARE(accepted, 0);

    QTest::keyClick(edit, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

QTEST_MAIN(TestDialogTemplate)
#include "tst_dialogtemplate.moc"
