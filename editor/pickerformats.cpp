#include "editor/pickerformats.h"

#include <QList>

#include <algorithm>

namespace {

struct Token
{
    enum Kind { Field, Literal, Joiner } kind;
    QString text;
};

bool IsFieldLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsJoiner(QChar c)
{
    static const QString joiners = QStringLiteral(" ,，、[]()（）") + QChar(0x00A0);
    return joiners.contains(c);
}

QList<Token> Tokenize(const QString &format)
{
    QList<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = format.size();
    while (i < n) {
        const QChar c = format[i];
        qsizetype j = i + 1;
        Token::Kind kind;
        if (c == u'\'') {
            // A quoted literal; '' inside it is a quote character.
            while (j < n) {
                if (format[j] == u'\'') {
                    if (j + 1 < n && format[j + 1] == u'\'') {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            kind = Token::Literal;
        } else if (IsFieldLetter(c)) {
            while (j < n && format[j] == c)
                ++j;
            kind = Token::Field;
        } else if (IsJoiner(c)) {
            while (j < n && IsJoiner(format[j]))
                ++j;
            kind = Token::Joiner;
        } else {
            while (j < n && format[j] != u'\'' && !IsFieldLetter(format[j]) && !IsJoiner(format[j]))
                ++j;
            kind = Token::Literal;
        }
        tokens.append({kind, format.mid(i, j - i)});
        i = j;
    }
    return tokens;
}

template <typename Pred>
QString WithoutFields(const QString &format, Pred isDropped)
{
    QList<Token> tokens = Tokenize(format);
    for (qsizetype i = 0; i < tokens.size();) {
        if (tokens[i].kind != Token::Field || !isDropped(tokens[i].text)) {
            ++i;
            continue;
        }
        tokens.removeAt(i);
        if (i < tokens.size() && tokens[i].kind == Token::Joiner)
            tokens.removeAt(i);
        // A field at the end leaves the joiner before it dangling.
        if (i == tokens.size() && i > 0 && tokens[i - 1].kind == Token::Joiner)
            tokens.removeAt(--i);
    }
    QString result;
    for (const Token &token : tokens)
        result += token.text;
    return result.trimmed();
}

} // namespace

QString DateFormatWithoutWeekday(const QString &format)
{
    return WithoutFields(format, [](const QString &field) {
        return field.startsWith(u'd') && field.size() >= 3;
    });
}

QString TimeFormatWithoutZone(const QString &format)
{
    const QString result =
        WithoutFields(format, [](const QString &field) { return field.startsWith(u't'); });
    const QList<Token> tokens = Tokenize(result);
    const bool seconds = std::any_of(tokens.cbegin(), tokens.cend(), [](const Token &token) {
        return token.kind == Token::Field && token.text.startsWith(u's');
    });
    return seconds ? result : QStringLiteral("HH:mm:ss");
}
