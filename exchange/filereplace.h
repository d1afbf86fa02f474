#pragma once

#include <QString>

#include <functional>

class QIODevice;

// A file of an export written whole or not at all (platform/writeproblem.h): the new file is
// written beside the old one and renamed over it once complete and flushed, so a failed write,
// a full disk or a killed program leaves the old file as it was. Where the folder takes no new
// file, nothing is written; the old file is never written in place.

// What a writer made of the device it was given.
enum class DeviceWrite {
    Done,    // everything is written
    Failed,  // a write failed (errno tells why, when the system set it)
    Stopped, // progress stopped it
};

struct ReplacedFile
{
    enum class Outcome {
        Written,     // the new file is in place
        Refused,     // the file cannot be opened or replaced: nothing is written
        WriteFailed, // a write failed: the file is as it was, or not there when it was not
        Stopped,     // the writer stopped: the file is as it was
    };

    Outcome outcome = Outcome::Written;
    // Refused: "打开文件错误：" and why; WriteFailed: "写文件时产生错误：" and why; both say
    // what became of the file. Empty for Written and Stopped.
    QString message;
};

// Writes the file at path through write, which is given the new file open for writing.
ReplacedFile ReplaceFile(const QString &path, const std::function<DeviceWrite(QIODevice &)> &write);
