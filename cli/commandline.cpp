#include "cli/commandline.h"

#include <QSet>

#include <algorithm>

namespace {

// Qt's options with a value of their own (QCoreApplication, QGuiApplication, QApplication and
// the xcb platform plugin), without their leading dash.
const QSet<QString> &QtOptionsWithValue()
{
    static const QSet<QString> names = {
        QStringLiteral("platform"),      QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"), QStringLiteral("plugin"),
        QStringLiteral("qwindowgeometry"), QStringLiteral("geometry"),
        QStringLiteral("qwindowtitle"),  QStringLiteral("title"),
        QStringLiteral("qwindowicon"),   QStringLiteral("icon"),
        QStringLiteral("display"),       QStringLiteral("name"),
        QStringLiteral("session"),       QStringLiteral("style"),
        QStringLiteral("stylesheet"),    QStringLiteral("qmljsdebugger"),
        QStringLiteral("visual"),        QStringLiteral("fontengine"),
    };
    return names;
}

const QSet<QString> &QtOptionsAlone()
{
    static const QSet<QString> names = {
        QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
        QStringLiteral("dograb"),  QStringLiteral("sync"),        QStringLiteral("testability"),
    };
    return names;
}

// The option's name without its dashes (one or two, as Qt takes either), and its value when
// given after "=".
struct Word
{
    QString name;
    std::optional<QString> value;
};

std::optional<Word> QtWord(const QString &argument)
{
    if (!argument.startsWith(u'-') || argument == u"-" || argument == u"--")
        return std::nullopt;
    QString name = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
    const qsizetype equals = name.indexOf(u'=');
    if (equals < 0)
        return Word{name, std::nullopt};
    return Word{name.left(equals), name.mid(equals + 1)};
}

QString Say(bool chinese, const QString &english, const QString &inChinese)
{
    return chinese ? inChinese : english;
}

} // namespace

QStringList WithoutQtOptions(const QStringList &arguments)
{
    qsizetype i = 0;
    while (i < arguments.size()) {
        const std::optional<Word> word = QtWord(arguments[i]);
        if (word && QtOptionsWithValue().contains(word->name))
            i += word->value ? 1 : 2; // a value of its own follows, which Qt takes with it
        else if (word && !word->value && QtOptionsAlone().contains(word->name))
            ++i;
        else
            break;
    }
    return arguments.mid(std::min(i, arguments.size()));
}

std::optional<QString> ParsedOptions::Last(const QString &name) const
{
    const auto found = options.constFind(name);
    if (found == options.cend() || found->isEmpty())
        return std::nullopt;
    return found->constLast();
}

ParsedOptions ParseOptions(const QStringList &words, const std::vector<OptionRule> &rules,
                           bool chinese)
{
    ParsedOptions parsed;
    const auto ruleOf = [&rules](const QString &name) -> const OptionRule * {
        for (const OptionRule &rule : rules)
            if (rule.name == name || (!rule.alias.isEmpty() && rule.alias == name))
                return &rule;
        return nullptr;
    };
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words[i];
        if (word == u"--") {
            parsed.positional += words.mid(i + 1);
            break;
        }
        if (!word.startsWith(u'-') || word == u"-") {
            parsed.positional.append(word);
            continue;
        }
        const qsizetype equals = word.startsWith(QStringLiteral("--")) ? word.indexOf(u'=') : -1;
        const QString name = equals < 0 ? word : word.left(equals);
        const OptionRule *rule = ruleOf(name);
        if (!rule) {
            parsed.error = Say(chinese, QStringLiteral("unknown option '%1'"),
                               QStringLiteral("未知的选项“%1”"))
                               .arg(name);
            return parsed;
        }
        QString value;
        switch (rule->value) {
        case OptionValue::None:
            if (equals >= 0) {
                parsed.error = Say(chinese, QStringLiteral("option '%1' takes no value"),
                                   QStringLiteral("选项“%1”不带值"))
                                   .arg(name);
                return parsed;
            }
            break;
        case OptionValue::Required:
            if (equals >= 0) {
                value = word.mid(equals + 1);
            } else if (i + 1 < words.size()) {
                value = words[++i];
            } else {
                parsed.error = Say(chinese, QStringLiteral("option '%1' needs a value"),
                                   QStringLiteral("选项“%1”需要一个值"))
                                   .arg(name);
                return parsed;
            }
            break;
        case OptionValue::Optional:
            if (equals >= 0)
                value = word.mid(equals + 1);
            else if (i + 1 < words.size() && rule->takes && rule->takes(words[i + 1]))
                value = words[++i];
            break;
        }
        parsed.options[rule->name].append(value);
    }
    return parsed;
}
