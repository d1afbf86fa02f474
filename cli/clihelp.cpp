#include "cli/clihelp.h"

#include <optional>

namespace {

struct Help
{
    const char *command;
    const char16_t *english;
    const char16_t *chinese;
};

constexpr Help kHelps[] = {
    {"", u"Usage: quandel [--store FILE] COMMAND [OPTIONS]\n"
         "\n"
         "Without a command the calendar starts on the desktop. The commands work on the\n"
         "same reminder store without a window and may run while the calendar runs; it shows\n"
         "their changes within two seconds.\n"
         "\n"
         "Commands:\n"
         "  add TITLE [OPTIONS]     add a reminder and print its ID\n"
         "  list [OPTIONS]          list reminders (text, tsv, json, ics)\n"
         "  stop ID                 stop a reminder for good\n"
         "  delete ID...            delete reminders\n"
         "  export FILE [OPTIONS]   export reminders to a text file (.txt), a workbook (.xls)\n"
         "                          or an iCalendar file (.ics)\n"
         "  import FILE...          import reminders from text files, workbooks and iCalendar files\n"
         "  help [COMMAND]          show this help, or a command's\n"
         "\n"
         "Options of every command:\n"
         "  --store FILE            the reminder store to use instead of the data directory's\n"
         "                          Quandel.jep\n"
         "  -h, --help              show help\n"
         "  --version               show the version\n"
         "  --                      end of options: what follows is a title or a file\n"
         "\n"
         "Exit status: 0 done, 1 refused or failed, 2 wrong usage.\n"
         "'quandel COMMAND --help' shows a command's options; man quandel has examples.\n",
     u"用法：quandel [--store 文件] 命令 [选项]\n"
     "\n"
     "不带命令时在桌面上启动日历。命令不开窗口，使用同一个提醒数据库，可以在日历运行时使用；\n"
     "日历在两秒内显示它们所做的更改。\n"
     "\n"
     "命令：\n"
     "  add 标题 [选项]         增加提醒，输出它的编号\n"
     "  list [选项]             列出提醒（text、tsv、json、ics）\n"
     "  stop 编号               不再提醒\n"
     "  delete 编号...          删除提醒\n"
     "  export 文件 [选项]      导出提醒到文本文件（.txt）、Excel 文件（.xls）或 iCalendar 文件（.ics）\n"
     "  import 文件...          从文本文件、Excel 文件和 iCalendar 文件导入提醒\n"
     "  help [命令]             显示本帮助或某个命令的帮助\n"
     "\n"
     "所有命令的选项：\n"
     "  --store 文件            使用这个提醒数据库，而不是数据目录中的 Quandel.jep\n"
     "  -h, --help              显示帮助\n"
     "  --version               显示版本\n"
     "  --                      选项到此为止：后面是标题或文件\n"
     "\n"
     "退出状态：0 完成，1 被拒绝或失败，2 用法错误。\n"
     "“quandel 命令 --help”显示命令的选项；man quandel 有示例。\n"},
    {"add", u"Usage: quandel add TITLE [OPTIONS]\n"
            "\n"
            "Adds a reminder, checked as the editor checks it, and prints its ID.\n"
            "\n"
            "  --content TEXT          the reminder's text (at most 200 characters)\n"
            "  --begin \"YYYY-MM-DD HH:MM\"  its begin (default today 08:00; a day alone: 08:00)\n"
            "  --end \"YYYY-MM-DD HH:MM\"    its end (default the begin's day 17:00, or the\n"
            "                          begin itself when that is later; a day alone: 17:00)\n"
            "  --whole-day [DATE]      a whole-day reminder, 00:00:00 to 23:59:59, on DATE or\n"
            "                          the days of --begin and --end\n"
            "  --repeat RULE           daily, workdays, weekly, monthly, yearly, lunar-monthly,\n"
            "                          lunar-yearly (or 每天 每个工作日 每周 每月 每年 农历每月\n"
            "                          农历每年), or an RRULE text such as FREQ=WEEKLY;BYDAY=MO\n"
            "  --every N               every N days, workdays, weeks, months or years\n"
            "  --until DATE            no occurrence begins after DATE\n"
            "  --count N               N occurrences in all, the first included\n"
            "  --weekdays mo,tu,...    the weekdays of a weekly rule (default the begin's)\n"
            "  --warn MINUTES          remind MINUTES before the begin (1 to 43200; 0 none)\n"
            "\n"
            "The title has at most 20 characters; a title starting with '-' follows '--'.\n",
     u"用法：quandel add 标题 [选项]\n"
     "\n"
     "增加一条提醒，按编辑器的规则检查，输出它的编号。\n"
     "\n"
     "  --content 文字          提醒内容（200字内）\n"
     "  --begin \"YYYY-MM-DD HH:MM\"  开始时间（默认今天 08:00；只给日期时为 08:00）\n"
     "  --end \"YYYY-MM-DD HH:MM\"    结束时间（默认开始那天的 17:00，开始更晚时为开始时间；\n"
     "                          只给日期时为 17:00）\n"
     "  --whole-day [日期]      全天提醒，00:00:00 至 23:59:59，在该日期或 --begin、--end 的日期\n"
     "  --repeat 规则           每天 每个工作日 每周 每月 每年 农历每月 农历每年（或 daily、\n"
     "                          workdays、weekly、monthly、yearly、lunar-monthly、lunar-yearly），\n"
     "                          或 RRULE 文字，例如 FREQ=WEEKLY;BYDAY=MO\n"
     "  --every N               每 N 天、个工作日、周、个月或年\n"
     "  --until 日期            该日期之后不再有重复\n"
     "  --count N               共 N 次，含第一次\n"
     "  --weekdays mo,tu,...    每周重复的星期（默认开始那天的星期）\n"
     "  --warn 分钟             提前提醒的分钟数（1 至 43200；0 为不提前）\n"
     "\n"
     "标题不多于 20 个字符；以“-”开头的标题放在“--”之后。\n"},
    {"list", u"Usage: quandel list [OPTIONS]\n"
             "\n"
             "Lists the reminders the query dialog finds, latest begin first: all of them, those\n"
             "that overlap the days from --from to --to, those whose title or content holds the\n"
             "keyword, or both. A repeating reminder found by days is shown at its first\n"
             "occurrence among them.\n"
             "\n"
             "  --from DATE             the first day (alone: to the last day the store holds)\n"
             "  --to DATE               the last day (alone: from the first day)\n"
             "  --keyword WORD          title or content holds WORD, as typed\n"
             "  --format FORMAT         text (default), tsv, json or ics\n",
     u"用法：quandel list [选项]\n"
     "\n"
     "列出查询对话框找到的提醒，开始时间晚的在前：全部提醒，与 --from 到 --to 的日期有重叠的提醒，\n"
     "标题或内容含有关键字的提醒，或两者兼有。按日期找到的重复提醒显示其中第一次的时间。\n"
     "\n"
     "  --from 日期             开始日期（单独使用时到最后一天）\n"
     "  --to 日期               结束日期（单独使用时从第一天起）\n"
     "  --keyword 关键字        标题或内容含有该关键字（按原样）\n"
     "  --format 格式           text（默认）、tsv、json 或 ics\n"},
    {"stop", u"Usage: quandel stop ID\n"
             "\n"
             "Stops the reminder with this ID for good, as its popup's 不再提醒 does: it no\n"
             "longer alerts. The IDs are those 'quandel list' shows.\n",
     u"用法：quandel stop 编号\n"
     "\n"
     "像提醒窗口的“不再提醒”一样停止该编号的提醒。编号即“quandel list”显示的编号。\n"},
    {"delete", u"Usage: quandel delete [--yes] ID...\n"
               "\n"
               "Deletes the reminders with these IDs, after asking on a terminal. Nothing is\n"
               "deleted when one of the IDs has no reminder.\n"
               "\n"
               "  -y, --yes               delete without asking (required without a terminal)\n",
     u"用法：quandel delete [--yes] 编号...\n"
     "\n"
     "在终端上确认后删除这些编号的提醒。有一个编号没有提醒时，什么都不删除。\n"
     "\n"
     "  -y, --yes               不询问直接删除（没有终端时必须给出）\n"},
    {"export", u"Usage: quandel export FILE [OPTIONS]\n"
               "\n"
               "Exports the reminders 'quandel list' would list with the same options to FILE:\n"
               "an iCalendar file when its name ends in .ics (any case), with each reminder's\n"
               "rule, alarm and UID; else a text file when its name contains .txt, otherwise an\n"
               "Excel workbook, as the export dialog chooses. In a text file or a workbook a\n"
               "repeating reminder is written as its first occurrence.\n"
               "\n"
               "  --from DATE, --to DATE, --keyword WORD   as for list\n",
     u"用法：quandel export 文件 [选项]\n"
     "\n"
     "把“quandel list”以相同选项列出的提醒导出到文件：文件名以 .ics 结尾(不分大小写)时为\n"
     "iCalendar 文件，含每条提醒的重复规则、闹钟和 UID；否则文件名含 .txt 时为文本文件，再否则为\n"
     "Excel 文件，与导出对话框的选择相同。文本文件和 Excel 文件中重复提醒只导出第一次。\n"
     "\n"
     "  --from 日期、--to 日期、--keyword 关键字   与 list 相同\n"},
    {"import", u"Usage: quandel import FILE...\n"
               "\n"
               "Imports the reminders of exported files, as dropping them on the calendar does:\n"
               "an iCalendar file (one that begins with BEGIN:VCALENDAR, whatever its name) as\n"
               "iCalendar, else a file whose name contains .xls as a workbook, any other as a text\n"
               "file.\n"
               "Reminders stored already are counted, not imported twice. Prints one summary.\n",
     u"用法：quandel import 文件...\n"
     "\n"
     "像把文件拖放到日历上一样导入导出文件中的提醒：以 BEGIN:VCALENDAR 开头的按 iCalendar 文件\n"
     "读取(不论文件名)，其余文件名含 .xls 的按 Excel 文件读取，再其余按文本文件读取。\n"
     "已经存在的提醒只计数，不重复导入。最后输出一行汇总。\n"},
};

std::optional<Help> HelpOf(const QString &command)
{
    for (const Help &help : kHelps)
        if (command == QLatin1String(help.command))
            return help;
    return std::nullopt;
}

} // namespace

bool ChineseLocale(const QString &lcAll, const QString &lcMessages, const QString &lang)
{
    for (const QString *value : {&lcAll, &lcMessages, &lang})
        if (!value->isEmpty())
            return value->startsWith(QStringLiteral("zh"));
    return false;
}

QString HelpText(const QString &command, bool chinese)
{
    const std::optional<Help> help = HelpOf(command);
    if (!help)
        return {};
    return QString::fromUtf16(chinese ? help->chinese : help->english);
}

bool IsCommand(const QString &word)
{
    return !word.isEmpty() && HelpOf(word).has_value();
}
