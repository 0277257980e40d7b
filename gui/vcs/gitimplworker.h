#pragma once

// One annotation or commit-message query of the Git back end, on its query
// thread: annotation from "git blame -p" (porcelain) output, commit
// messages from "git log -1" per revision.

#include "gui/vcs/systemimpl.h"
#include "gui/vcs/vcsprogram.h"

#include <QByteArray>

class GitImplWorker : public version_control::SystemImpl::Worker
{
public:
    GitImplWorker() = default;

    version_control::Info gatherInfo(const QString &filePath, QString &error) override;
    StringMap gatherMessages(const QStringList &revisions, const QString &directory, QString &error) override;

    // The "git" program as every Git run starts it: file-system monitors
    // off (a hook of the repository's own would run otherwise) and names
    // printed as they are, not quoted.
    static const version_control::Program &program();
    // The annotation of porcelain blame output; on a parse error an empty
    // Info and the error text. Dates are the committer times as UTC
    // instants.
    static version_control::Info parseBlame(const QByteArray &output, QString &error);

private:
    GitImplWorker(const GitImplWorker &) = delete;
    GitImplWorker &operator=(const GitImplWorker &) = delete;
};
