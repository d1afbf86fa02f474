#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// The words of a command line as the command line's commands read them: Qt's own options told
// apart from ours, and options read by a table of what each takes.

// The arguments (the program's name not among them) from the first that is not one of the
// options Qt's application objects read themselves (-platform NAME, -style=NAME, --reverse, ...
// with one or two dashes), in order. The calendar starts when nothing is left; anything else is
// a command line of our commands, in which a word that looks like Qt's option is a word like any
// other ("quandel add -- -reverse" adds a reminder titled "-reverse"). "--" is never Qt's.
QStringList WithoutQtOptions(const QStringList &arguments);

// What an option takes after its name.
enum class OptionValue {
    None,     // --yes
    Required, // --from DATE or --from=DATE
    Optional, // --whole-day, --whole-day=DATE, or --whole-day DATE when the next word is one
              // that OptionRule::takes accepts
};

struct OptionRule
{
    QString name; // "--from"; a short alias below
    OptionValue value = OptionValue::None;
    QString alias;                                 // "-h", or empty
    std::function<bool(const QString &)> takes;    // Optional: whether a separate word is its value
};

struct ParsedOptions
{
    // Each option given, by its name (not its alias), with its values in order (an empty text for
    // an option without a value, or an Optional one given without).
    QHash<QString, QStringList> options;
    QStringList positional; // the other words, in order; everything after "--" among them
    // A usage error in the user's language: an unknown option, a missing value, a value given
    // to an option that takes none. Empty when the words were read.
    QString error;

    bool Has(const QString &name) const { return options.contains(name); }
    // The last value given for the option; nothing when it is not given.
    std::optional<QString> Last(const QString &name) const;
};

// Reads words by the rules of the options. A word that starts with "-" and is more than "-" is
// an option (an unknown one is an error), unless it follows "--"; "--name=value" gives a value
// to an option that takes one.
ParsedOptions ParseOptions(const QStringList &words, const std::vector<OptionRule> &rules,
                           bool chinese);
