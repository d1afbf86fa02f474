#pragma once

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
