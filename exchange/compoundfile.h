#pragma once

#include <QByteArray>

// The largest stream a compound file of version 3 holds here (its size field is 32 bits, and
// readers take it as signed).
constexpr qsizetype kCompoundStreamLimit = 0x7FFFFFFF;

// A compound file (version 3, 512-byte sectors) whose root storage holds one stream named
// "Workbook" with these bytes, as Excel 97-2003 files are laid out. A stream shorter than
// 4096 bytes is padded with zero bytes to that size, so that it lives in ordinary sectors
// rather than the mini stream. The stream must not be longer than kCompoundStreamLimit.
QByteArray CompoundFileWithWorkbook(const QByteArray &stream);
