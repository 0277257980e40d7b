#pragma once

// One annotation or commit-message query of the Mercurial back end, on its
// query thread: annotation from "hg annotate -d -c", commit messages from
// "hg log -r" per revision.

#include "gui/vcs/systemimpl.h"
#include "gui/vcs/vcsprogram.h"

class MercurialImplWorker : public version_control::SystemImpl::Worker
{
public:
    MercurialImplWorker() = default;

    version_control::Info gatherInfo(const QString &filePath, QString &error) override;
    StringMap gatherMessages(const QStringList &revisions, const QString &directory, QString &error) override;

    // The "hg" program as every Mercurial run starts it: plain output (no
    // user settings of aliases, defaults or formats; HGPLAIN) in the text
    // encoding that this process reads and writes (HGENCODING).
    static const version_control::Program &program();
    // The annotation of annotate output; on a parse error an empty Info and
    // the error text. Each date is the printed wall clock, taken as UTC and
    // shifted by its zone into a UTC instant.
    static version_control::Info parseAnnotate(const QString &output, QString &error);
    // "-" or a decimal 0: a line not committed yet.
    static bool isUncommittedMarker(const QString &revision);

private:
    MercurialImplWorker(const MercurialImplWorker &) = delete;
    MercurialImplWorker &operator=(const MercurialImplWorker &) = delete;
};
