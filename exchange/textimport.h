#pragma once

#include "exchange/exchangefile.h"
#include "exchange/exchangerow.h"
#include "exchange/workbookimport.h"

#include <QByteArrayView>
#include <QString>

#include <vector>

// Reading a dropped text file in the layout of the export (textexport.h).
//
// The encoding is found first (DetectTextEncoding): GB18030, as the export writes, or UTF-8 or
// UTF-16 as other programs save; a byte-order mark is skipped. UTF-16 is read as the same text
// in UTF-8 would be, an unpaired surrogate as U+FFFD.
//
// The bytes are read as a Windows program reads a file in text mode: CR LF is one LF, a lone CR
// stays. The first line is the header and is not looked at. Then, record by record: bytes up to
// a double quote are skipped (a record may start on a later line; no further quote is the
// normal end). The record is six fields, each the bytes between a double quote and the next
// one, read whole however long it is; bytes between two fields are skipped (a field may start
// on a later line). After the sixth field the rest of its line is skipped; the last record
// needs no line end. Each field is decoded on its own (a double quote, a line feed and "|" are
// never part of a multibyte character in GB18030 or UTF-8, so a field cannot end inside one),
// and in the title and the content every "|" becomes a line feed, after decoding: the byte of
// "|" is also the second byte of some two-byte GB18030 characters, which stay as they are.
//
// The export writes a double quote of a title or content as it stands, so such a record's line
// holds more quotes than its six fields. When the six fields end on the line they start on and
// more quotes follow there, the line is read again from its end, in the export's exact layout:
// "title" "content" "begin" "end" "whole-day word" "reminding word", one space between two
// fields, only blanks after the last. The last four fields hold no quote; when they are two
// date-times (NormaliseDateText) and two words "是" or "否", they anchor the layout, and the
// title and the content are what stands before them, split at their one " " (quote, space,
// quote). The record is read so when that split is the only one and the reading from the start
// does not also find two date-times and two such words; when it is not the only one, or both
// readings find their anchors, the line is refused (kQuoteInTextReason). Without those anchors
// at the end the reading from the start stands, as for every other line (a line of more than
// six fields keeps its first six).
//
// Bytes that end inside a record (inside a field, or before the opening quote of fields 2 to
// 6) end the reading with kTextFileError; the records before it are kept.

inline const QString kTextFileError = QStringLiteral("文件错误");
// Why a line whose title or content holds a double quote is not read.
inline const QString kQuoteInTextReason = QStringLiteral("标题或内容含有双引号，无法分清各项");

struct TextImport
{
    std::vector<ExchangeRecord> records; // in file order; line: the line of the title's quote
    // Lines refused as above, in file order: the line and kQuoteInTextReason.
    std::vector<RowProblem> refused;
    QString error;                        // kTextFileError, or empty when the bytes end well
    qint32 errorLine = 0;                 // the line the unfinished record starts on
    TextEncoding encoding = TextEncoding::Gb18030;
    // Set by ReadTextImportFile alone: the file cannot be read, and why, naming the file
    // ("无法读取文件“/tmp/q.txt”：它不是普通文件(可能是管道、设备或套接字)"); nothing else is set.
    QString fileProblem;
};

TextImport ReadTextImport(QByteArrayView bytes);

// The file's bytes read as above. Only what is a regular file once links are followed is read
// (a FIFO is not waited on, a device not read), of kLargestTextFile bytes at most
// (platform/regularfile.h), counted as they come in; a file that is only readable is read.
// Otherwise fileProblem says why.
TextImport ReadTextImportFile(const QString &path);
