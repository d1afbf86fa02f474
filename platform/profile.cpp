#include "platform/profile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

namespace {

// One line of the file as its bytes, and the line break that ended it (empty on a last line
// without one). Writing puts back every line it does not change exactly as it was read.
struct RawLine
{
    QByteArray bytes;
    QByteArray lineBreak;
};

std::vector<RawLine> ReadRawLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    std::vector<RawLine> lines;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0) {
            lines.push_back({data.mid(start), {}});
            break;
        }
        const qsizetype textEnd = end > start && data[end - 1] == '\r' ? end - 1 : end;
        lines.push_back({data.mid(start, textEnd - start), data.mid(textEnd, end + 1 - textEnd)});
        start = end + 1;
    }
    return lines;
}

QString Decode(const RawLine &line, bool first)
{
    QString text = QString::fromUtf8(line.bytes);
    if (first && text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QStringList ReadLines(const QString &path)
{
    const std::vector<RawLine> raw = ReadRawLines(path);
    QStringList lines;
    for (size_t i = 0; i < raw.size(); ++i)
        lines.append(Decode(raw[i], i == 0));
    return lines;
}

// The section name of a "[name]" line, if the line is one.
std::optional<QString> SectionOf(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    if (close < 0)
        return std::nullopt;
    return trimmed.mid(1, close - 1).trimmed();
}

// The key of a "key=value" line, if the line is one (comments start with ';').
std::optional<QString> KeyOf(const QString &line, QString *value = nullptr)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
        return std::nullopt;
    const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return std::nullopt;
    if (value)
        *value = trimmed.mid(eq + 1).trimmed();
    return trimmed.left(eq).trimmed();
}

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Leading decimal number of text, with optional sign; 0 when it starts with none.
int LeadingInt(const QString &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    qint64 value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        value = std::min<qint64>(value * 10 + (text[i].unicode() - '0'), qint64(1) << 31);
    }
    return static_cast<int>(std::clamp<qint64>(negative ? -value : value, INT_MIN, INT_MAX));
}

} // namespace

ProfileFile::ProfileFile(QString path) : m_path(std::move(path)) {}

QString ProfileFile::ReadString(const QString &section, const QString &key,
                                const QString &defaultValue) const
{
    bool inSection = false;
    for (const QString &line : ReadLines(m_path)) {
        if (const auto name = SectionOf(line)) {
            inSection = SameName(*name, section);
            continue;
        }
        QString value;
        if (inSection) {
            const auto name = KeyOf(line, &value);
            if (name && SameName(*name, key)) {
                if (value.size() >= 2 && value.startsWith(QLatin1Char('"'))
                    && value.endsWith(QLatin1Char('"')))
                    value = value.mid(1, value.size() - 2);
                return value;
            }
        }
    }
    return defaultValue;
}

int ProfileFile::ReadInt(const QString &section, const QString &key, int defaultValue) const
{
    const QString value = ReadString(section, key);
    return value.isEmpty() ? defaultValue : LeadingInt(value);
}

bool ProfileFile::WriteString(const QString &section, const QString &key,
                              const QString &value) const
{
    std::vector<RawLine> lines = ReadRawLines(m_path);
    const QByteArray crlf("\r\n");
    const RawLine entry{(key + QLatin1Char('=') + value).toUtf8(), crlf};

    qsizetype sectionLine = -1;   // the "[section]" line
    qsizetype lastInSection = -1; // the last key line of the section
    bool inSection = false;
    bool done = false;
    for (qsizetype i = 0; i < qsizetype(lines.size()) && !done; ++i) {
        const QString line = Decode(lines[i], i == 0);
        if (const auto name = SectionOf(line)) {
            if (inSection)
                break;
            inSection = SameName(*name, section);
            if (inSection)
                sectionLine = lastInSection = i;
            continue;
        }
        if (!inSection)
            continue;
        if (const auto name = KeyOf(line)) {
            lastInSection = i;
            if (SameName(*name, key)) {
                // The key keeps the spelling the file gives it.
                lines[i].bytes = (*name + QLatin1Char('=') + value).toUtf8();
                done = true;
            }
        }
    }
    if (!done) {
        const qsizetype after = sectionLine >= 0 ? lastInSection : qsizetype(lines.size()) - 1;
        // The line the new ones follow needs a break of its own.
        if (after >= 0 && lines[after].lineBreak.isEmpty())
            lines[after].lineBreak = crlf;
        if (sectionLine >= 0) {
            lines.insert(lines.begin() + after + 1, entry);
        } else {
            lines.push_back({(QLatin1Char('[') + section + QLatin1Char(']')).toUtf8(), crlf});
            lines.push_back(entry);
        }
    }

    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const RawLine &line : lines) {
        file.write(line.bytes);
        file.write(line.lineBreak);
    }
    // commit() renames the new file over the old one even when the last write, which it makes
    // from its buffer as it closes the file, fails (a full disk): flush first.
    if (!file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool ProfileFile::WriteInt(const QString &section, const QString &key, int value) const
{
    return WriteString(section, key, QString::number(value));
}
