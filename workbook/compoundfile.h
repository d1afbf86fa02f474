#pragma once

#include <QByteArray>
#include <QString>

// The largest stream a compound file of version 3 holds here (its size field is 32 bits, and
// readers take it as signed).
constexpr qsizetype kCompoundStreamLimit = 0x7FFFFFFF;

// A compound file (version 3, 512-byte sectors) whose root storage holds one stream named
// "Workbook" with these bytes, as Excel 97-2003 files are laid out. A stream shorter than
// 4096 bytes is padded with zero bytes to that size, so that it lives in ordinary sectors
// rather than the mini stream. The stream must not be longer than kCompoundStreamLimit.
QByteArray CompoundFileWithWorkbook(const QByteArray &stream);

enum class CompoundStatus { Found, NotCompoundFile, Damaged, Missing };

// Reads the stream with this name (compared without regard to letter case) from a compound file
// of version 3 or 4, from its ordinary sectors or from its mini stream. Every sector number,
// chain and size is checked against the file: a loop, a chain that leaves the file or ends
// short of the stream's size gives Damaged, never a read outside the bytes given.
CompoundStatus ReadCompoundStream(const QByteArray &file, const QString &name, QByteArray *stream);
