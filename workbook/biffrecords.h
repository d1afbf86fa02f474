#pragma once

#include <QtGlobal>

// The BIFF8 record types that both the reader and the writer of workbooks know.
namespace BiffRecord {

constexpr quint16 kBof = 0x0809; // beginning of a substream
constexpr quint16 kEof = 0x000A; // end of a substream
constexpr quint16 kDateMode = 0x0022; // 1900 or 1904 date system
constexpr quint16 kFormat = 0x041E; // a number format
constexpr quint16 kXf = 0x00E0; // a cell format
constexpr quint16 kBoundSheet = 0x0085; // a sheet's name and place
constexpr quint16 kSst = 0x00FC; // the shared string table
constexpr quint16 kContinue = 0x003C; // more of the record before
constexpr quint16 kLabelSst = 0x00FD; // a cell holding a shared string
constexpr quint16 kNumber = 0x0203; // a cell holding a number
constexpr quint16 kBoolErr = 0x0205; // a boolean or error cell

} // namespace BiffRecord
