#include "app/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>

namespace {

const QString kCatalogue = QStringLiteral("qtbase");
const QString kProgramLanguageCatalogue = QStringLiteral("qtbase_zh_CN");

} // namespace

QString QtTranslationsDirectory()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

std::unique_ptr<QTranslator> InstallQtTranslations(const QLocale &userLocale,
                                                   const QString &directory)
{
    auto translator = std::make_unique<QTranslator>();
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
