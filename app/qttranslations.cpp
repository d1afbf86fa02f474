#include "app/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>

namespace {

const QString kCatalogue = QStringLiteral("qtbase");
const QString kProgramLanguageCatalogue = QStringLiteral("qtbase_zh_CN");

// Qt 6 asks for the file dialog's type column ("Folder", "%1 File", "Drive") in the context
// QAbstractFileIconProvider, which catalogues made for Qt 5 (Debian 12's Chinese ones among
// them) hold under QFileDialog only: those are asked there when the new context has none.
class QtCatalogue : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        QString text = QTranslator::translate(context, sourceText, disambiguation, n);
        if (text.isEmpty() && qstrcmp(context, "QAbstractFileIconProvider") == 0)
            text = QTranslator::translate("QFileDialog", sourceText, disambiguation, n);
        return text;
    }
};

} // namespace

QString QtTranslationsDirectory()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

std::unique_ptr<QTranslator> InstallQtTranslations(const QLocale &userLocale,
                                                   const QString &directory)
{
    std::unique_ptr<QTranslator> translator = std::make_unique<QtCatalogue>();
    bool loaded = false;
    // uiLanguages() of the system locale follows LANGUAGE, then LC_ALL, LC_MESSAGES and LANG.
    const QStringList languages = userLocale.uiLanguages();
    for (const QString &language : languages) {
        const QLocale candidate(language);
        // QTranslator tries the name and its shorter forms (zh_Hant_TW, zh_TW, zh), never
        // another country's catalogue.
        if (candidate.language() == QLocale::Chinese
            && translator->load(candidate, kCatalogue, QStringLiteral("_"), directory)) {
            loaded = true;
            break;
        }
    }
    if (!loaded)
        loaded = translator->load(kProgramLanguageCatalogue, directory);
    if (!loaded || !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}
