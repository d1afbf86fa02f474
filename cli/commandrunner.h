#pragma once

#include "cli/commandline.h"
#include "cli/listformats.h"
#include "platform/database.h"
#include "store/reminderstore.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The command line's commands on the reminder store: add, list, stop, delete, export and import,
// with their help. Each runs without a window and without the calendar's single-instance lock,
// so it may run while the calendar runs (which reloads what a command wrote within two seconds,
// ReminderStore::ReloadIfChangedElsewhere). Output goes to standard output; every problem to
// standard error, one line each, "quandel: " before it.
//
// Exit status: kExitDone; kExitRefused for an entry the editor refuses, a store or file that
// cannot be used, a reminder not there, a question answered no; kExitUsage for words that are no
// command line of ours (an unknown command or option, a missing value, a date text that is no
// date).
//
// The store is the data directory's (platform/datadir.h, as the calendar chooses it) or the one
// --store names. Only add and import create a store that does not exist. Every statement waits
// for another program's lock at most Database::kOpenBusyWait and then fails, saying so; each
// change is one transaction, so a command killed meanwhile leaves no half of it written.
class CommandRunner
{
public:
    static constexpr int kExitDone = 0;
    static constexpr int kExitRefused = 1;
    static constexpr int kExitUsage = 2;

    struct Setup
    {
        QString version;         // what --version shows
        QString installedMarker; // for DataDirectory
        bool chinese = false;    // the user's language (ChineseLocale)
    };

    explicit CommandRunner(Setup setup);
    CommandRunner(const CommandRunner &) = delete;
    CommandRunner &operator=(const CommandRunner &) = delete;

    // Runs the command line of arguments (the program's name not among them, Qt's options
    // before the command removed: WithoutQtOptions); returns the exit status.
    int Run(const QStringList &arguments);

private:
    int Add(const QStringList &words);
    int List(const QStringList &words);
    int Stop(const QStringList &words);
    int Delete(const QStringList &words);
    int Export(const QStringList &words);
    int Import(const QStringList &words);

    // The words every command takes (--store, --help) and the command's own by rules; the
    // options, or nothing when the command ends here with the status given (help shown, a usage
    // error told).
    std::optional<ParsedOptions> ReadWords(const QString &command, const QStringList &words,
                                           std::vector<OptionRule> rules, int &status);
    // The search of list and export: --keyword, and the days of --from and --to (from the first
    // day the store holds, to the last). Nothing, the status set, for a date text that is no
    // date or days the query dialog refuses.
    struct Search
    {
        QString keyword;
        std::optional<DayRange> range;
    };
    std::optional<Search> ReadSearch(const QString &command, const ParsedOptions &parsed,
                                     int &status);
    // The reminders the search finds in the opened store, as the query dialog lists them.
    ListedPlans Find(const Search &search);

    // Opens the store; false (told) when it cannot be used, or does not exist and create is
    // false.
    bool OpenStore(bool create);
    QString StorePath() const;

    QString Say(const QString &english, const QString &chinese) const;
    void Out(const QString &text);
    // Each line of message on standard error, "quandel: " before it.
    void Tell(const QString &message);
    int UsageError(const QString &message, const QString &command);
    int Refuse(const QString &message);
    int DatabaseFailure(const DatabaseError &error);

    Setup m_setup;
    std::optional<QString> m_storeOption;
    Database m_db;
    std::optional<ReminderStore> m_store;
};
