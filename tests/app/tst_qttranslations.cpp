#include "app/qttranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

namespace {

// The texts of a menu's entries without their shortcuts, which the platform theme words.
QStringList EntryTexts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions())
        if (!action->isSeparator())
            texts.append(action->text().section(u'\t', 0, 0));
    return texts;
}

QStringList ContextMenuTexts(const QString &widget)
{
    // The menu is the field's child: read it while the field lives.
    if (widget == QLatin1String("QLineEdit")) {
        QLineEdit edit(QStringLiteral("标题"));
        return EntryTexts(*edit.createStandardContextMenu());
    }
    QPlainTextEdit edit(QStringLiteral("正文"));
    return EntryTexts(*edit.createStandardContextMenu());
}

} // namespace

// Qt's own texts under a Chinese session, and for other locales. The suite's locale is the
// environment of a Chinese desktop session, set by main() before the application object exists;
// Qt reads it from the environment, so the C library needs no zh_CN locale data for it.
class TestQtTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void editMenus_data();
    void editMenus();
    void saveDialog();
    void overwriteQuestion();
    void catalogueOfLocale_data();
    void catalogueOfLocale();
    void missingCatalogueLeavesEnglish();
};

void TestQtTranslations::initTestCase()
{
    // The file dialog keeps its history in the user's settings: the test's own instead.
    QStandardPaths::setTestModeEnabled(true);
    QCOMPARE(QLocale::system().name(), QStringLiteral("zh_CN"));
    const QString catalogue = QtTranslationsDirectory() + QStringLiteral("/qtbase_zh_CN.qm");
    QVERIFY2(QFile::exists(catalogue),
             qPrintable(catalogue + QStringLiteral(" is missing: install qt6-translations-l10n "
                                                   "(scripts/setup.sh)")));
}

void TestQtTranslations::editMenus_data()
{
    QTest::addColumn<QString>("widget");
    QTest::newRow("one-line field (title, keyword)") << "QLineEdit";
    QTest::newRow("text field (the reminder's text)") << "QPlainTextEdit";
}

void TestQtTranslations::editMenus()
{
    QFETCH(QString, widget);
    const QStringList english = ContextMenuTexts(widget);
    QCOMPARE(english.constFirst(), QStringLiteral("&Undo"));

    const auto translator = InstallQtTranslations(QLocale::system());
    QVERIFY(translator);
    QCOMPARE(ContextMenuTexts(widget),
             (QStringList{QStringLiteral("撤消(&U)"), QStringLiteral("重做(&R)"),
                          QStringLiteral("剪切(&T)"), QStringLiteral("复制(&C)"),
                          QStringLiteral("粘贴(&P)"), QStringLiteral("删除"),
                          QStringLiteral("全选")}));
}

void TestQtTranslations::saveDialog()
{
    const auto translator = InstallQtTranslations(QLocale::system());
    QVERIFY(translator);
    // As the export asks for its file: Qt's own dialog, saving.
    QFileDialog dialog(nullptr, QStringLiteral("选择文件"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);

    const auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Save)->text(), QStringLiteral("保存(&S)"));
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    const auto label = [&dialog](const char *name) {
        const auto *found = dialog.findChild<QLabel *>(QLatin1String(name));
        return found ? found->text() : QString();
    };
    QCOMPARE(label("lookInLabel"), QStringLiteral("查找范围："));
    QCOMPARE(label("fileNameLabel"), QStringLiteral("文件名称(&N)："));
    QCOMPARE(label("fileTypeLabel"), QStringLiteral("文件类型："));

    // The list's type column of a folder, as its icon provider words it (files are named by
    // the MIME database).
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("提醒")));
    const QFileIconProvider icons;
    QCOMPARE(icons.type(QFileInfo(dir.filePath(QStringLiteral("提醒")))), QStringLiteral("文件夹"));
}

void TestQtTranslations::overwriteQuestion()
{
    const auto translator = InstallQtTranslations(QLocale::system());
    QVERIFY(translator);
    QTemporaryDir dir;
    QFile existing(dir.filePath(QStringLiteral("提醒.txt")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();

    QFileDialog dialog(nullptr, QStringLiteral("选择文件"), dir.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(existing.fileName());
    dialog.show();

    QString question;
    QStringList answers;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        question = box->text();
        for (const QAbstractButton *button : box->buttons())
            answers.append(button->text());
        box->button(QMessageBox::No)->click();
    });
    // Saving asks, modally, before it replaces a file.
    auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(buttons);
    buttons->button(QDialogButtonBox::Save)->click();
    QCOMPARE(question, QStringLiteral("提醒.txt 已存在。\n您想要替换它吗？"));
    answers.sort();
    QCOMPARE(answers, (QStringList{QStringLiteral("否(&N)"), QStringLiteral("是(&Y)")}));
    QVERIFY(dialog.isVisible()); // "No" keeps the dialog open on the name
}

void TestQtTranslations::catalogueOfLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("catalogue");
    QTest::newRow("Simplified Chinese, China") << "zh_CN" << "qtbase_zh_CN.qm";
    QTest::newRow("Chinese, Taiwan: the user's Traditional Chinese") << "zh_TW" << "qtbase_zh_TW.qm";
    QTest::newRow("Chinese, Hong Kong: no catalogue of its own, Simplified")
        << "zh_HK" << "qtbase_zh_CN.qm";
    QTest::newRow("Chinese, Singapore") << "zh_SG" << "qtbase_zh_CN.qm";
    QTest::newRow("English: the program's language, not English") << "en_US" << "qtbase_zh_CN.qm";
    QTest::newRow("German, which Qt has a catalogue for") << "de_DE" << "qtbase_zh_CN.qm";
    QTest::newRow("C locale") << "C" << "qtbase_zh_CN.qm";
}

void TestQtTranslations::catalogueOfLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, catalogue);
    const auto translator = InstallQtTranslations(QLocale(locale));
    QVERIFY(translator);
    QCOMPARE(QFileInfo(translator->filePath()).fileName(), catalogue);
    QVERIFY(ContextMenuTexts(QStringLiteral("QLineEdit")).constFirst() != QStringLiteral("&Undo"));
}

void TestQtTranslations::missingCatalogueLeavesEnglish()
{
    QTemporaryDir empty;
    QVERIFY(!InstallQtTranslations(QLocale::system(), empty.path()));
    QCOMPARE(ContextMenuTexts(QStringLiteral("QLineEdit")).constFirst(), QStringLiteral("&Undo"));
}

int main(int argc, char *argv[])
{
    // What a Chinese desktop session sets, and nothing that would take its place.
    qputenv("LANG", "zh_CN.UTF-8");
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        qunsetenv(name);
    qputenv("TZ", "Asia/Shanghai");
    QApplication app(argc, argv);
    TestQtTranslations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qttranslations.moc"
