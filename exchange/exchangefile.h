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
// bytes) read as U+FFFD each; the bytes after them read as they stand. A byte 0x80 that is no
// second byte of a character reads as "€", as code page 936 has it (Windows programs write the
// euro sign so); GB18030's own bytes for it, A2 E3, read as "€" too.
QString DecodeExchangeText(QByteArrayView bytes);

// The encoding a dropped text file is read in. The export writes GB18030; editors and other
// programs save UTF-8 (with or without a byte-order mark) or UTF-16 with one.
enum class TextEncoding { Gb18030, Utf8, Utf16Le, Utf16Be };

struct DetectedEncoding
{
    TextEncoding encoding = TextEncoding::Gb18030;
    qsizetype markSize = 0; // the byte-order mark's bytes at the start, to be skipped

    friend bool operator==(const DetectedEncoding &, const DetectedEncoding &) = default;
};

// A byte-order mark decides: EF BB BF is UTF-8, FF FE UTF-16 little-endian, FE FF UTF-16
// big-endian (no GB18030 text starts with FF or with FE FF). Without one, the bytes are UTF-8
// when they hold a byte above 0x7F and every one of them is part of a well-formed UTF-8
// sequence (no overlong form, no surrogate, nothing above U+10FFFF; a sequence cut short by the
// end of the bytes is allowed, for a file cut off inside a character); otherwise GB18030.
// ASCII alone reads the same in both and is GB18030.
//
// GB18030 Chinese is almost never well-formed UTF-8: its first bytes (0x81 to 0xFE) are
// mostly no UTF-8 lead byte and its second bytes are mostly no UTF-8 continuation byte. The
// words of every record, "是" (CA C7) and "否" (B7 F1), and the export's header line are
// malformed as UTF-8, so a file in the export's layout is never taken for UTF-8. What could
// be is a file of a few Chinese characters without those words, each of them one of the
// roughly one in seven whose two GB18030 bytes happen to form a UTF-8 sequence.
DetectedEncoding DetectTextEncoding(QByteArrayView bytes);
