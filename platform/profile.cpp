#include "platform/profile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <optional>

namespace {

QStringList ReadLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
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
    QStringList lines = ReadLines(m_path);
    const QString entry = key + QLatin1Char('=') + value;

    qsizetype sectionLine = -1; // the "[section]" line
    qsizetype lastInSection = -1; // the last key line of the section
    bool inSection = false;
    bool done = false;
    for (qsizetype i = 0; i < lines.size() && !done; ++i) {
        if (const auto name = SectionOf(lines[i])) {
            if (inSection)
                break;
            inSection = SameName(*name, section);
            if (inSection)
                sectionLine = lastInSection = i;
            continue;
        }
        if (!inSection)
            continue;
        if (const auto name = KeyOf(lines[i])) {
            lastInSection = i;
            if (SameName(*name, key)) {
                lines[i] = entry;
                done = true;
            }
        }
    }
    if (!done) {
        if (sectionLine >= 0) {
            lines.insert(lastInSection + 1, entry);
        } else {
            lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
            lines.append(entry);
        }
    }

    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    file.write("\r\n");
    return file.commit();
}

bool ProfileFile::WriteInt(const QString &section, const QString &key, int value) const
{
    return WriteString(section, key, QString::number(value));
}
