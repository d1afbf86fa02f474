#pragma once

#include "exchange/planimport.h"

#include <QStringList>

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

// An import's user who keeps what it is told, in order, and never stops it.
class CollectingSink : public ImportSink
{
public:
    QStringList told;
    void FileProblem(const QString &message) override { told.append(message); }
    void RowRefused(const QString &message) override { told.append(message); }
    void FileStarted(const QString &, qsizetype) override {}
    bool RowDone(qsizetype) override { return true; }
    void FileEnded() override {}
};
