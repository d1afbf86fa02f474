#pragma once

#include "platform/regularfile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// How exchange files are told apart by their names, and the code page of the text files.

enum class ExchangeFormat { Text, Workbook };

// The export writes a text file when the chosen path contains ".txt" anywhere (case-sensitive,
// so a.txt.xls is text, a.TXT is not); any other path goes to CXlsSheet, which writes a workbook
// when the name ends in .xls in any case and its UTF-16 text mode otherwise.
ExchangeFormat ExportFormatOf(const QString &path);

// The import reads a dropped file through CXlsSheet when its path contains ".xls" anywhere
// (case-sensitive: a.xlsx goes there too and CXlsSheet reads it as UTF-16 text; REPORT.XLS
// does not), and with the text reader otherwise.
ExchangeFormat ImportFormatOf(const QString &path);

// Text files are exchanged in GB18030: every character of code page 936 has the same bytes
// there, and every other character (emoji, CJK Extension B, ...) has bytes too, so nothing is
// lost. An unpaired surrogate, which is no character, is written as the byte 0x1A.
QByteArray EncodeExchangeText(QStringView text);
// Bytes that are no GB18030 sequence (a lone lead byte, one cut short by the end of the
// bytes) read as U+FFFD each; the bytes after them read as they stand.
QString DecodeExchangeText(QByteArrayView bytes);

// The largest text file an import reads, the export's layout and CXlsSheet's UTF-16 text
// alike: 64 MiB. The export of 100,000 reminders with the longest texts the editor takes (20
// and 200 Chinese characters) is 50 MB in GB18030 and 58 MiB as CXlsSheet's text; typical
// reminders take a fifth of that. An import holds the file and its rows in memory at once,
// several times the file's size, so a larger file (a video or a disk image dropped by mistake)
// is refused before it is read.
inline constexpr qint64 kLargestTextFile = qint64(64) << 20;

// What an import says of a text file it cannot read: 无法读取文件“path”：reason, the reason in
// Chinese words (DescribeFileProblem); for a file over the limit the limit too.
QString UnreadableTextFileMessage(const QString &path, const FileRead &read, qint64 limit);
