#pragma once

#include "exchange/planimport.h"

// An import's user who is told nothing and never stops it: for the programs that import
// without a window.
class QuietSink : public ImportSink
{
    void FileProblem(const QString &) override {}
    void RowRefused(const QString &) override {}
    void FileStarted(const QString &, qsizetype) override {}
    bool RowDone(qsizetype) override { return true; }
    void FileEnded() override {}
};
