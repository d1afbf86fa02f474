#pragma once

#include <QString>

// Why a file that replaces another could not be written, in Chinese words a user can act on.
//
// For writers that replace a file whole or not at all, such as the export and the workbook: the
// new file is written beside the old one under a passing name and renamed over it once
// complete (QSaveFile), so a full disk, a failed write or a killed program leaves the old file
// as it was. That needs a folder that takes a new file; where it takes none, nothing is written
// (writing into the old file itself would leave it cut short on any failure).

// Why no new file can be put at path, or empty when nothing is seen to stand in the way: the
// name is a folder, its folder is missing, is no folder, is on a read-only disk or takes no
// new file from this user, or the file itself may not be written. A link is followed to the
// file it leads to, as QSaveFile does. The text names the folder, not the file (the caller
// names it in its own message), and ends with what the user can do. For a file that exists in a
// folder that takes no new file it also says, as the export's words, why the old file is not
// written in place.
QString ReplaceProblem(const QString &path);

// The reason of a failed write from the system error it left (errno; 0 when none is known),
// followed by what the user can do: "磁盘已满，请腾出磁盘空间，或保存到别的磁盘。" and the
// like. With no error number, the engine's detail, when given, is kept in brackets.
QString WriteProblem(int systemError, const QString &detail = {});

// What became of the file after a failed write: "原文件“path”没有改动。" when it existed
// before, "没有生成文件“path”。" otherwise.
QString UnchangedNote(const QString &path, bool existed);
