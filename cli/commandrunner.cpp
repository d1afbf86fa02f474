#include "cli/commandrunner.h"

#include "almanac/holidaytable.h"
#include "browser/plansearch.h"
#include "browser/querylist.h"
#include "cli/clihelp.h"
#include "cli/commandline.h"
#include "cli/entryoptions.h"
#include "cli/listformats.h"
#include "editor/repeatentry.h"
#include "exchange/fileexport.h"
#include "exchange/icsexport.h"
#include "exchange/icsgather.h"
#include "exchange/planimport.h"
#include "platform/datadir.h"
#include "platform/terminal.h"
#include "repeat/workdaycalendar.h"
#include "store/planstore.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <tuple>

namespace {

const QString kStoreOption = QStringLiteral("--store");
const QString kHelpOption = QStringLiteral("--help");

std::vector<OptionRule> WithCommon(std::vector<OptionRule> rules)
{
    rules.push_back({kStoreOption, OptionValue::Required, {}, {}});
    rules.push_back({kHelpOption, OptionValue::None, QStringLiteral("-h"), {}});
    return rules;
}

OptionRule Valued(const char *name)
{
    return {QString::fromLatin1(name), OptionValue::Required, {}, {}};
}

// The words of --from, --to and --keyword, shared by list and export.
std::vector<OptionRule> SearchOptions()
{
    return {Valued("--from"), Valued("--to"), Valued("--keyword")};
}

void Write(std::FILE *stream, const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

// A reminder's ID: a whole number from 1 on, digits alone.
std::optional<qint32> ReadId(const QString &text)
{
    bool ok = false;
    const qlonglong id = text.toLongLong(&ok);
    const bool digits = !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!ok || !digits || id < 1 || id > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(id);
}

std::vector<qint32> IdsOf(const ListedPlans &listed)
{
    std::vector<qint32> ids;
    ids.reserve(listed.found.size());
    for (const FoundPlan &plan : listed.found)
        ids.push_back(plan.id);
    return ids;
}

// What an import tells on standard error, line by line; it never stops.
class ImportTeller final : public ImportSink
{
public:
    explicit ImportTeller(std::function<void(const QString &)> tell) : m_tell(std::move(tell)) {}

    void FileProblem(const QString &message) override
    {
        m_told = true;
        m_tell(message);
    }
    void RowRefused(const QString &message) override
    {
        m_told = true;
        m_tell(message);
    }
    void FileStarted(const QString &, qsizetype) override {}
    bool RowDone(qsizetype) override { return true; }
    void FileEnded() override {}

    bool Told() const { return m_told; }

private:
    std::function<void(const QString &)> m_tell;
    bool m_told = false;
};

} // namespace

CommandRunner::CommandRunner(Setup setup) : m_setup(std::move(setup)) {}

QString CommandRunner::Say(const QString &english, const QString &chinese) const
{
    return m_setup.chinese ? chinese : english;
}

void CommandRunner::Out(const QString &text)
{
    Write(stdout, text.toUtf8());
}

void CommandRunner::Tell(const QString &message)
{
    QString text;
    for (const QString &line : message.split(u'\n', Qt::SkipEmptyParts)) {
        QString one = line;
        one.remove(u'\r');
        text += QStringLiteral("quandel: ") + one + u'\n';
    }
    Write(stderr, text.toUtf8());
}

int CommandRunner::UsageError(const QString &message, const QString &command)
{
    const QString help = command.isEmpty() ? QStringLiteral("quandel --help")
                                           : QStringLiteral("quandel %1 --help").arg(command);
    Tell(message + Say(QStringLiteral(" (see '%1')"), QStringLiteral("（见“%1”）")).arg(help));
    return kExitUsage;
}

int CommandRunner::Refuse(const QString &message)
{
    Tell(message);
    return kExitRefused;
}

int CommandRunner::DatabaseFailure(const DatabaseError &error)
{
    if (!error.Advice().isEmpty())
        Tell(error.Advice());
    Tell(error.Message());
    return kExitRefused;
}

int CommandRunner::Run(const QStringList &arguments)
{
    qsizetype i = 0;
    for (; i < arguments.size(); ++i) {
        const QString &word = arguments[i];
        if (!word.startsWith(u'-') || word == u"-")
            break;
        if (word == u"--") {
            ++i;
            break;
        }
        if (word == kHelpOption || word == u"-h") {
            Out(HelpText({}, m_setup.chinese));
            return kExitDone;
        }
        if (word == u"--version") {
            Out(QStringLiteral("quandel %1\n").arg(m_setup.version));
            return kExitDone;
        }
        if (word == kStoreOption) {
            if (++i == arguments.size())
                return UsageError(Say(QStringLiteral("option '--store' needs a value"),
                                      QStringLiteral("选项“--store”需要一个值")),
                                  {});
            m_storeOption = arguments[i];
        } else if (word.startsWith(kStoreOption + u'=')) {
            m_storeOption = word.mid(kStoreOption.size() + 1);
        } else {
            return UsageError(
                Say(QStringLiteral("unknown option '%1'"), QStringLiteral("未知的选项“%1”")).arg(word), {});
        }
    }
    if (i == arguments.size())
        return UsageError(Say(QStringLiteral("no command given"), QStringLiteral("没有给出命令")), {});
    const QString command = arguments[i];
    const QStringList words = arguments.mid(i + 1);
    if (command == u"help") {
        const QString about = words.value(0);
        if (!about.isEmpty() && !IsCommand(about))
            return UsageError(
                Say(QStringLiteral("unknown command '%1'"), QStringLiteral("未知的命令“%1”")).arg(about), {});
        Out(HelpText(about, m_setup.chinese));
        return kExitDone;
    }
    try {
        if (command == u"add")
            return Add(words);
        if (command == u"list")
            return List(words);
        if (command == u"stop")
            return Stop(words);
        if (command == u"delete")
            return Delete(words);
        if (command == u"export")
            return Export(words);
        if (command == u"import")
            return Import(words);
    } catch (const DatabaseError &error) {
        return DatabaseFailure(error);
    }
    return UsageError(
        Say(QStringLiteral("unknown command '%1'"), QStringLiteral("未知的命令“%1”")).arg(command), {});
}

QString CommandRunner::StorePath() const
{
    if (m_storeOption)
        return QFileInfo(*m_storeOption).absoluteFilePath();
    const QString dir = DataDirectory(kStoreFileName, m_setup.installedMarker);
    return QDir(dir).filePath(kStoreFileName);
}

bool CommandRunner::OpenStore(bool create)
{
    const QString path = StorePath();
    if (path.isEmpty() || (!create && !QFileInfo::exists(path))) {
        Tell(Say(QStringLiteral("the reminder store %1 does not exist"),
                 QStringLiteral("提醒数据库 %1 不存在"))
                 .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    const StoreOpenResult opened = OpenPlanStore(m_db, path);
    if (!opened.ok) {
        Tell(opened.message);
        return false;
    }
    // No window waits on the command: it may wait for another program's write as long as the
    // open did.
    m_db.SetBusyWait(Database::kOpenBusyWait);
    m_store.emplace(m_db);
    // 每个工作日 as the calendar counts them: the holiday table beside the store.
    const QString dataDir = QFileInfo(path).absolutePath();
    m_store->SetWorkdays([dataDir] {
        const HolidayTable holidays = LoadHolidayTable(dataDir, nullptr);
        return std::make_shared<const WorkdayCalendar>(HolidayTableWorkdays(holidays));
    });
    return true;
}

int CommandRunner::Add(const QStringList &words)
{
    const QString command = QStringLiteral("add");
    OptionRule wholeDay{QStringLiteral("--whole-day"), OptionValue::Optional, {},
                        [](const QString &word) { return ParseDay(word).has_value(); }};
    int status = kExitDone;
    const std::optional<ParsedOptions> read = ReadWords(
        command, words,
        {Valued("--content"), Valued("--begin"), Valued("--end"), wholeDay, Valued("--repeat"),
         Valued("--every"), Valued("--until"), Valued("--count"), Valued("--weekdays"),
         Valued("--warn")},
        status);
    if (!read)
        return status;
    const ParsedOptions &parsed = *read;
    if (parsed.positional.size() != 1)
        return UsageError(parsed.positional.isEmpty()
                              ? Say(QStringLiteral("add needs a title"), QStringLiteral("add 需要标题"))
                              : Say(QStringLiteral("add takes one title: put a title of several "
                                                   "words in quotes"),
                                    QStringLiteral("add 只要一个标题：几个词的标题请加引号")),
                          command);
    AddOptions options;
    options.title = parsed.positional.front();
    options.content = parsed.Last(QStringLiteral("--content"));
    options.begin = parsed.Last(QStringLiteral("--begin"));
    options.end = parsed.Last(QStringLiteral("--end"));
    options.wholeDay = parsed.Has(QStringLiteral("--whole-day"));
    options.wholeDayDate = parsed.Last(QStringLiteral("--whole-day"));
    options.repeat = parsed.Last(QStringLiteral("--repeat"));
    options.every = parsed.Last(QStringLiteral("--every"));
    options.until = parsed.Last(QStringLiteral("--until"));
    options.count = parsed.Last(QStringLiteral("--count"));
    options.weekdays = parsed.Last(QStringLiteral("--weekdays"));
    options.warn = parsed.Last(QStringLiteral("--warn"));
    const AddReading reading = ReadAdd(options, QDate::currentDate(), m_setup.chinese);
    switch (reading.outcome) {
    case AddReading::Outcome::Ok:
        break;
    case AddReading::Outcome::Usage:
        return UsageError(reading.message, command);
    case AddReading::Outcome::Refused:
        return Refuse(reading.message);
    }
    if (!OpenStore(true))
        return kExitRefused;
    const AddEntry &entry = reading.entry;
    qint32 id = 0;
    m_store->RefreshPlans([&](PlanWriter &writer) {
        id = writer.Insert(entry.title, entry.content, FormatTime(entry.begin), FormatTime(entry.end),
                           1, entry.wholeDay ? 1 : 0, entry.stored, entry.warningMinutes);
    });
    Out(QString::number(id) + u'\n');
    // What the editor notes under a 每个工作日 rule, told once the reminder is stored.
    const QString note = WorkdaysNote(entry.rule, entry.begin, entry.end, m_store->Workdays());
    if (!note.isEmpty())
        Tell(note);
    return kExitDone;
}

std::optional<ParsedOptions> CommandRunner::ReadWords(const QString &command,
                                                      const QStringList &words,
                                                      std::vector<OptionRule> rules, int &status)
{
    ParsedOptions parsed = ParseOptions(words, WithCommon(std::move(rules)), m_setup.chinese);
    if (!parsed.error.isEmpty()) {
        status = UsageError(parsed.error, command);
        return std::nullopt;
    }
    if (parsed.Has(kHelpOption)) {
        Out(HelpText(command, m_setup.chinese));
        status = kExitDone;
        return std::nullopt;
    }
    if (parsed.Has(kStoreOption))
        m_storeOption = parsed.Last(kStoreOption);
    return parsed;
}

std::optional<CommandRunner::Search> CommandRunner::ReadSearch(const QString &command,
                                                               const ParsedOptions &parsed,
                                                               int &status)
{
    Search search;
    search.keyword = parsed.Last(QStringLiteral("--keyword")).value_or(QString());
    const std::optional<QString> from = parsed.Last(QStringLiteral("--from"));
    const std::optional<QString> to = parsed.Last(QStringLiteral("--to"));
    if (!from && !to)
        return search;
    DayRange range{QDate(kFirstYear, 1, 1), QDate(kLastYear, 12, 31)};
    for (const auto &[option, text, day] :
         {std::tuple(QStringLiteral("--from"), from, &range.first),
          std::tuple(QStringLiteral("--to"), to, &range.last)}) {
        if (!text)
            continue;
        const std::optional<QDate> read = ParseDay(*text);
        if (!read) {
            status = UsageError(Say(QStringLiteral("%1: '%2' is no date (YYYY-MM-DD)"),
                                    QStringLiteral("%1：“%2”不是日期（YYYY-MM-DD）"))
                                    .arg(option, *text),
                                command);
            return std::nullopt;
        }
        *day = *read;
    }
    if (IsRangeRefused(range)) {
        status = Refuse(kRangeRefused);
        return std::nullopt;
    }
    search.range = range;
    return search;
}

ListedPlans CommandRunner::Find(const Search &search)
{
    // The series of the repeating reminders come from the loaded list.
    m_store->Reload();
    ListedPlans listed;
    listed.snapshot = m_store->Plans().Snapshot();
    listed.found = SearchPlans(*m_store, search.keyword, search.range);
    return listed;
}

int CommandRunner::List(const QStringList &words)
{
    const QString command = QStringLiteral("list");
    int status = kExitDone;
    std::vector<OptionRule> rules = SearchOptions();
    rules.push_back(Valued("--format"));
    const std::optional<ParsedOptions> parsed = ReadWords(command, words, rules, status);
    if (!parsed)
        return status;
    if (!parsed->positional.isEmpty())
        return UsageError(Say(QStringLiteral("list takes no '%1'"), QStringLiteral("list 不接受“%1”"))
                              .arg(parsed->positional.front()),
                          command);
    const QString formatName = parsed->Last(QStringLiteral("--format")).value_or(QStringLiteral("text"));
    const std::optional<ListFormat> format = ListFormatNamed(formatName);
    if (!format)
        return UsageError(Say(QStringLiteral("--format: unknown format '%1' (text, tsv, json, ics)"),
                              QStringLiteral("--format：未知的格式“%1”（text、tsv、json、ics）"))
                              .arg(formatName),
                          command);
    const std::optional<Search> search = ReadSearch(command, *parsed, status);
    if (!search)
        return status;
    if (!OpenStore(false))
        return kExitRefused;
    const ListedPlans listed = Find(*search);
    if (!format->write) {
        // iCalendar: each reminder whole, its rule, alarm and UID (given and kept on the first
        // export), as the query dialog exports it.
        Write(stdout, IcsCalendar(GatherIcsReminders(*m_store, IdsOf(listed)).reminders,
                                  IcsContext::Current()));
        return kExitDone;
    }
    Write(stdout, format->write(listed, m_setup.chinese));
    return kExitDone;
}

int CommandRunner::Stop(const QStringList &words)
{
    const QString command = QStringLiteral("stop");
    int status = kExitDone;
    const std::optional<ParsedOptions> parsed = ReadWords(command, words, {}, status);
    if (!parsed)
        return status;
    if (parsed->positional.size() != 1)
        return UsageError(Say(QStringLiteral("stop takes one reminder ID"),
                              QStringLiteral("stop 需要一个提醒编号")),
                          command);
    const std::optional<qint32> id = ReadId(parsed->positional.front());
    if (!id)
        return UsageError(Say(QStringLiteral("'%1' is no reminder ID"), QStringLiteral("“%1”不是提醒编号"))
                              .arg(parsed->positional.front()),
                          command);
    if (!OpenStore(false))
        return kExitRefused;
    int stopped = 0;
    m_store->RefreshPlans([&](PlanWriter &writer) { stopped = writer.Stop(*id); });
    if (stopped > 0)
        return kExitDone;
    if (m_store->Search(QStringLiteral("select * from TPlan where ID = ?"), {*id}).empty())
        return Refuse(Say(QStringLiteral("no reminder has ID %1"), QStringLiteral("没有编号为 %1 的提醒"))
                          .arg(*id));
    Tell(Say(QStringLiteral("reminder %1 was stopped already"), QStringLiteral("提醒 %1 已经不再提醒"))
             .arg(*id));
    return kExitDone;
}

int CommandRunner::Delete(const QStringList &words)
{
    const QString command = QStringLiteral("delete");
    int status = kExitDone;
    const std::optional<ParsedOptions> parsed = ReadWords(
        command, words, {{QStringLiteral("--yes"), OptionValue::None, QStringLiteral("-y"), {}}},
        status);
    if (!parsed)
        return status;
    if (parsed->positional.isEmpty())
        return UsageError(Say(QStringLiteral("delete needs reminder IDs"),
                              QStringLiteral("delete 需要提醒编号")),
                          command);
    QList<qint32> ids;
    for (const QString &word : parsed->positional) {
        const std::optional<qint32> id = ReadId(word);
        if (!id)
            return UsageError(Say(QStringLiteral("'%1' is no reminder ID"), QStringLiteral("“%1”不是提醒编号"))
                                  .arg(word),
                              command);
        if (!ids.contains(*id))
            ids.append(*id);
    }
    const bool ask = !parsed->Has(QStringLiteral("--yes"));
    if (ask && !StandardInputIsTerminal())
        return Refuse(Say(QStringLiteral("not deleting without a terminal to ask on: pass --yes"),
                          QStringLiteral("没有可以询问的终端，不删除：请加上 --yes")));
    if (!OpenStore(false))
        return kExitRefused;
    std::vector<StoredPlanRow> rows;
    QStringList missing;
    for (const qint32 id : ids) {
        const std::vector<StoredPlanRow> found =
            m_store->Search(QStringLiteral("select * from TPlan where ID = ?"), {id});
        if (found.empty())
            missing.append(QString::number(id));
        else
            rows.push_back(found.front());
    }
    if (!missing.isEmpty())
        return Refuse(Say(QStringLiteral("no reminder has ID %1: nothing deleted"),
                          QStringLiteral("没有编号为 %1 的提醒：什么都没有删除"))
                          .arg(missing.join(QStringLiteral(", "))));
    if (ask) {
        QString question;
        for (const StoredPlanRow &row : rows)
            question += QStringLiteral("  %1  %2  %3\n").arg(row.id, row.begin, row.title);
        question += Say(QStringLiteral("Delete %1 reminder(s)? [y/N] "),
                        QStringLiteral("确定要删除这%1条提醒吗？[y/N] "))
                        .arg(rows.size());
        Write(stderr, question.toUtf8());
        char line[64] = {};
        const QString answer = std::fgets(line, sizeof line, stdin)
            ? QString::fromUtf8(line).trimmed().toLower()
            : QString();
        if (answer != u"y" && answer != u"yes" && answer != u"是")
            return Refuse(Say(QStringLiteral("nothing deleted"), QStringLiteral("什么都没有删除")));
    }
    // One transaction: all of them or, when the store refuses one, none.
    m_store->RefreshPlans([&](PlanWriter &writer) {
        PlanWriter::Batch batch(writer);
        for (const qint32 id : ids)
            writer.Delete(id);
        batch.Commit();
    });
    return kExitDone;
}

int CommandRunner::Export(const QStringList &words)
{
    const QString command = QStringLiteral("export");
    int status = kExitDone;
    const std::optional<ParsedOptions> parsed = ReadWords(command, words, SearchOptions(), status);
    if (!parsed)
        return status;
    if (parsed->positional.size() != 1)
        return UsageError(Say(QStringLiteral("export takes one file"), QStringLiteral("export 需要一个文件")),
                          command);
    const QString path = parsed->positional.front();
    const std::optional<Search> search = ReadSearch(command, *parsed, status);
    if (!search)
        return status;
    if (!OpenStore(false))
        return kExitRefused;
    const ListedPlans listed = Find(*search);
    if (IsIcsPath(path)) {
        const ReplacedFile written =
            ExportIcsFile(path, GatherIcsReminders(*m_store, IdsOf(listed)).reminders, IcsContext::Current());
        if (written.outcome != ReplacedFile::Outcome::Written)
            return Refuse(written.message);
        Out(written.message + u'\n');
        return kExitDone;
    }
    // The rows as the query dialog exports the rows it lists: each reminder's own texts.
    std::vector<ExchangeRow> rows;
    rows.reserve(listed.found.size());
    qsizetype repeating = 0;
    int position = 0;
    for (const FoundPlan &plan : listed.found) {
        const QueryRowTextArray texts = QueryRowOf(++position, plan).OwnTexts();
        rows.push_back(ExchangeRow::FromCells(
            QStringList(texts.begin() + 1, texts.begin() + 1 + kQueryRowColumns)));
        repeating += plan.repeats ? 1 : 0;
    }
    const FileExport result = ExportToFile(rows, path, {}, repeating);
    if (result.outcome != FileExport::Outcome::Written)
        return Refuse(result.message);
    Out(result.message + u'\n');
    return kExitDone;
}

int CommandRunner::Import(const QStringList &words)
{
    const QString command = QStringLiteral("import");
    int status = kExitDone;
    const std::optional<ParsedOptions> parsed = ReadWords(command, words, {}, status);
    if (!parsed)
        return status;
    if (parsed->positional.isEmpty())
        return UsageError(Say(QStringLiteral("import needs files"), QStringLiteral("import 需要文件")),
                          command);
    if (!OpenStore(true))
        return kExitRefused;
    ImportTeller teller([this](const QString &message) { Tell(message); });
    PlanImport import(teller);
    // As a drop: the files in order, each one transaction; a statement the store refuses ends the
    // import, what was stored before it staying and counted.
    std::optional<DatabaseError> failure;
    try {
        m_store->RefreshPlans([&](PlanWriter &writer) {
            for (const QString &path : parsed->positional)
                import.ImportFile(writer, path);
        });
    } catch (const DatabaseError &error) {
        failure = error;
    }
    if (failure)
        DatabaseFailure(*failure);
    Out(ImportSummary(import.ImportCount(), import.DuplicateCount()) + u'\n');
    return failure || teller.Told() ? kExitRefused : kExitDone;
}
