#include "cli/listformats.h"

#include "cli/entryoptions.h"
#include "exchange/exchangerow.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>

namespace {

struct Range
{
    char32_t first, last;
};

// East Asian Wide and Fullwidth, as wcwidth reads them.
constexpr Range kWide[] = {
    {0x1100, 0x115f},   // Hangul Jamo initial consonants
    {0x2329, 0x232a},   // angle brackets
    {0x2e80, 0x303e},   // CJK radicals, Kangxi, CJK symbols and punctuation
    {0x3041, 0x33ff},   // kana, Bopomofo, Hangul compatibility Jamo, CJK compatibility
    {0x3400, 0x4dbf},   // CJK Extension A
    {0x4e00, 0x9fff},   // CJK unified ideographs
    {0xa000, 0xa4cf},   // Yi
    {0xac00, 0xd7a3},   // Hangul syllables
    {0xf900, 0xfaff},   // CJK compatibility ideographs
    {0xfe10, 0xfe19},   // vertical forms
    {0xfe30, 0xfe6f},   // CJK compatibility forms, small forms
    {0xff00, 0xff60},   // fullwidth forms
    {0xffe0, 0xffe6},   // fullwidth signs
    {0x1f300, 0x1f64f}, // pictographs, emoticons
    {0x1f900, 0x1f9ff}, // supplemental symbols and pictographs
    {0x20000, 0x2fffd}, // CJK Extensions B to F
    {0x30000, 0x3fffd}, // CJK Extension G
};

int CodePointWidth(char32_t c)
{
    if (c == 0)
        return 0;
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
        return 0;
    default:
        break;
    }
    for (const Range &range : kWide)
        if (c >= range.first && c <= range.last)
            return 2;
    return 1;
}

QString Say(bool chinese, const char16_t *english, const char16_t *inChinese)
{
    return QString::fromUtf16(chinese ? inChinese : english);
}

// A text on one line of a terminal: line breaks as "↵", other control characters as blanks.
QString OneLine(const QString &text)
{
    QString line = ShownContent(text);
    line.replace(u'\n', u'↵');
    for (QChar &c : line)
        if (c.category() == QChar::Other_Control)
            c = u' ';
    return line;
}

QString Padded(const QString &text, int width)
{
    return text + QString(std::max(0, width - DisplayWidth(text)), u' ');
}

bool IsYes(const QString &flag)
{
    return flag == u"1";
}

// The warnings of the listed reminders by ID, from the loaded list.
QHash<qint32, int> Warnings(const ListedPlans &plans)
{
    QHash<qint32, int> warnings;
    if (!plans.snapshot)
        return warnings;
    const std::vector<PlanItem> &items = plans.snapshot->Items();
    for (const std::size_t position : plans.snapshot->Warned())
        warnings.insert(items[position].ID, plans.snapshot->WarningAt(position));
    return warnings;
}

QByteArray WriteText(const ListedPlans &plans, bool chinese)
{
    if (plans.found.empty())
        return {};
    constexpr int kColumns = 8;
    using Line = std::array<QString, kColumns>;
    const QString yes = chinese ? kYesWord : QStringLiteral("yes");
    const QString no = chinese ? kNoWord : QStringLiteral("no");
    std::vector<Line> lines;
    lines.reserve(plans.found.size() + 1);
    lines.push_back({QStringLiteral("ID"), Say(chinese, u"Begin", u"开始时间"),
                     Say(chinese, u"End", u"结束时间"), Say(chinese, u"All day", u"全天"),
                     Say(chinese, u"Reminding", u"提醒"), Say(chinese, u"Title", u"标题"),
                     Say(chinese, u"Repeat", u"重复"), Say(chinese, u"Content", u"内容")});
    for (const FoundPlan &plan : plans.found)
        lines.push_back({QString::number(plan.id), plan.shownBegin, plan.shownEnd,
                         IsYes(plan.isWholeDay) ? yes : no, IsYes(plan.isValid) ? yes : no,
                         OneLine(plan.title), OneLine(plan.words), OneLine(plan.text)});
    std::array<int, kColumns> widths{};
    for (const Line &line : lines)
        for (int column = 0; column < kColumns; ++column)
            widths[column] = std::max(widths[column], DisplayWidth(line[column]));
    QString text;
    for (const Line &line : lines) {
        QString row;
        for (int column = 0; column < kColumns - 1; ++column)
            row += Padded(line[column], widths[column]) + QStringLiteral("  ");
        row += line[kColumns - 1];
        // No blanks at the end of a line whose last columns are empty.
        while (row.endsWith(u' '))
            row.chop(1);
        text += row + u'\n';
    }
    return text.toUtf8();
}

QString TsvField(const QString &text)
{
    QString field;
    field.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            field += QStringLiteral("\\\\");
            break;
        case u'\t':
            field += QStringLiteral("\\t");
            break;
        case u'\n':
            field += QStringLiteral("\\n");
            break;
        case u'\r':
            field += QStringLiteral("\\r");
            break;
        default:
            field += c;
        }
    }
    return field;
}

const QStringList &FieldNames()
{
    static const QStringList names = {
        QStringLiteral("id"),         QStringLiteral("title"),     QStringLiteral("content"),
        QStringLiteral("begin"),      QStringLiteral("end"),       QStringLiteral("wholeDay"),
        QStringLiteral("reminding"),  QStringLiteral("repeat"),    QStringLiteral("warnMinutes"),
        QStringLiteral("firstBegin"), QStringLiteral("firstEnd"),
    };
    return names;
}

QByteArray WriteTsv(const ListedPlans &plans, bool)
{
    const QHash<qint32, int> warnings = Warnings(plans);
    QString text = FieldNames().join(u'\t') + u'\n';
    for (const FoundPlan &plan : plans.found) {
        const QStringList fields = {
            QString::number(plan.id),
            TsvField(plan.title),
            TsvField(ShownContent(plan.text)),
            TsvField(plan.shownBegin),
            TsvField(plan.shownEnd),
            IsYes(plan.isWholeDay) ? QStringLiteral("1") : QStringLiteral("0"),
            IsYes(plan.isValid) ? QStringLiteral("1") : QStringLiteral("0"),
            TsvField(plan.words),
            QString::number(warnings.value(plan.id)),
            TsvField(plan.begin),
            TsvField(plan.end),
        };
        text += fields.join(u'\t') + u'\n';
    }
    return text.toUtf8();
}

QByteArray WriteJson(const ListedPlans &plans, bool)
{
    const QHash<qint32, int> warnings = Warnings(plans);
    const QStringList &names = FieldNames();
    QJsonArray array;
    for (const FoundPlan &plan : plans.found) {
        QJsonObject object;
        object.insert(names[0], plan.id);
        object.insert(names[1], plan.title);
        object.insert(names[2], ShownContent(plan.text));
        object.insert(names[3], plan.shownBegin);
        object.insert(names[4], plan.shownEnd);
        object.insert(names[5], IsYes(plan.isWholeDay));
        object.insert(names[6], IsYes(plan.isValid));
        object.insert(names[7], plan.words);
        object.insert(names[8], warnings.value(plan.id));
        object.insert(names[9], plan.begin);
        object.insert(names[10], plan.end);
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

} // namespace

int DisplayWidth(const QString &text)
{
    int width = 0;
    for (const char32_t c : text.toUcs4())
        width += CodePointWidth(c);
    return width;
}

const std::vector<ListFormat> &ListFormats()
{
    static const std::vector<ListFormat> formats = {
        {"text", WriteText},
        {"tsv", WriteTsv},
        {"json", WriteJson},
        {"ics", nullptr},
    };
    return formats;
}

std::optional<ListFormat> ListFormatNamed(const QString &name)
{
    for (const ListFormat &format : ListFormats())
        if (name == QLatin1String(format.name))
            return format;
    return std::nullopt;
}
