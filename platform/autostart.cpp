#include "platform/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace {

// Characters that make an Exec argument need double quotes.
bool NeedsQuotes(const QString &arg)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    for (QChar c : arg)
        if (reserved.contains(c))
            return true;
    return arg.isEmpty();
}

// The escapes of a desktop entry's string values (\s \n \t \r \\).
QString EscapeValue(const QString &value)
{
    QString out;
    for (QChar c : value) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

QString UnescapeValue(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar next = value[++i];
        if (next == u's')
            out += u' ';
        else if (next == u'n')
            out += u'\n';
        else if (next == u't')
            out += u'\t';
        else if (next == u'r')
            out += u'\r';
        else
            out += next;
    }
    return out;
}

struct Entry
{
    QString exec;
    QString tryExec;
    bool hidden = false;
    bool isEntry = false;
};

std::optional<Entry> ReadEntry(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    Entry entry;
    bool inMain = false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inMain = line == QLatin1String("[Desktop Entry]");
            entry.isEntry = entry.isEntry || inMain;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!inMain || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Exec"))
            entry.exec = UnescapeValue(value);
        else if (key == QLatin1String("TryExec"))
            entry.tryExec = UnescapeValue(value);
        else if (key == QLatin1String("Hidden"))
            entry.hidden = value == QLatin1String("true");
    }
    if (!entry.isEntry)
        return std::nullopt;
    return entry;
}

} // namespace

AutoStart::AutoStart(QString name, QString directory)
    : m_name(std::move(name)), m_directory(std::move(directory))
{
}

QString AutoStart::EntryPath() const
{
    const QString dir = m_directory.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/autostart")
        : m_directory;
    return QDir(dir).filePath(m_name + QStringLiteral(".desktop"));
}

QString AutoStart::QuoteExec(const QString &path)
{
    QString arg;
    for (QChar c : path) {
        if (c == u'%')
            arg += QStringLiteral("%%"); // '%' starts a field code
        else
            arg += c;
    }
    if (!NeedsQuotes(path))
        return EscapeValue(arg);
    QString quoted = QStringLiteral("\"");
    for (QChar c : arg) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    return EscapeValue(quoted);
}

std::optional<QString> AutoStart::UnquoteExec(const QString &exec)
{
    // exec has had its value escapes removed already; take its first argument.
    QString arg;
    qsizetype i = 0;
    const qsizetype n = exec.size();
    while (i < n && exec[i].isSpace())
        ++i;
    if (i < n && exec[i] == u'"') {
        ++i;
        bool closed = false;
        for (; i < n; ++i) {
            if (exec[i] == u'\\' && i + 1 < n) {
                arg += exec[++i];
            } else if (exec[i] == u'"') {
                closed = true;
                ++i;
                break;
            } else {
                arg += exec[i];
            }
        }
        if (!closed)
            return std::nullopt;
    } else {
        for (; i < n && !exec[i].isSpace(); ++i)
            arg += exec[i];
    }
    arg.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return arg;
}

std::optional<QString> AutoStart::Read() const
{
    const auto entry = ReadEntry(EntryPath());
    if (!entry)
        return std::nullopt;
    if (entry->hidden)
        return QStringLiteral("0");
    return UnquoteExec(entry->exec);
}

bool AutoStart::Write(const QString &data) const
{
    const QString path = EntryPath();
    const bool off = data == QLatin1String("0");
    // "Off" keeps the program the entry starts, so that the entry stays a valid one.
    QString exec = QuoteExec(data);
    // TryExec, a plain string: a desktop skips the entry once that file is gone (the program
    // removed), rather than fail to start it at every login.
    std::optional<QString> tryExec = data;
    if (off) {
        const auto entry = ReadEntry(path);
        exec = entry && !entry->exec.isEmpty() ? EscapeValue(entry->exec) : QStringLiteral("true");
        // An entry of an older build has no TryExec: its Exec names the program.
        tryExec = !entry ? std::nullopt
            : !entry->tryExec.isEmpty() ? std::optional(entry->tryExec)
                                        : UnquoteExec(entry->exec);
        if (tryExec && tryExec->isEmpty())
            tryExec.reset();
    }
    const QString tryExecLine =
        tryExec ? QStringLiteral("TryExec=%1\n").arg(EscapeValue(*tryExec)) : QString();
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=quandel\n"
                                        "Comment=桌面提醒日历\n"
                                        "Exec=%1\n"
                                        "%2"
                                        "Terminal=false\n"
                                        "Hidden=%3\n"
                                        "X-GNOME-Autostart-enabled=%4\n")
                             .arg(exec, tryExecLine,
                                  off ? QStringLiteral("true") : QStringLiteral("false"),
                                  off ? QStringLiteral("false") : QStringLiteral("true"));
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    // commit() would put a file cut short by a full disk in place of the old entry: its last
    // write, from the buffer as the file closes, is not checked.
    if (!file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool AutoStart::IsOn(const QString &programPath) const
{
    const auto data = Read();
    return data && data->compare(programPath, Qt::CaseInsensitive) == 0;
}
