#pragma once

// One annotation or commit-message query of the Subversion back end, on its
// query thread: annotation from "svn praise --xml", commit messages from
// "svn log -v -r" per revision.

#include "gui/vcs/systemimpl.h"
#include "gui/vcs/vcsprogram.h"

class SubversionImplWorker : public version_control::SystemImpl::Worker
{
public:
    SubversionImplWorker() = default;

    version_control::Info gatherInfo(const QString &filePath, QString &error) override;
    StringMap gatherMessages(const QStringList &revisions, const QString &directory, QString &error) override;

    // The "svn" program as every Subversion run starts it: its messages and
    // info labels untranslated (LC_MESSAGES=C, which LANGUAGE and LC_ALL no
    // longer override) and its file names in the text encoding that this
    // process writes them in.
    static const version_control::Program &program();
    // The annotation of a praise document's bytes; on failure an empty Info
    // and the reader's error text.
    static version_control::Info parsePraise(const QByteArray &document, QString &error);
    // A path argument as Subversion reads it: one holding "@" gets a
    // trailing "@", so that its last "@" is not taken for a peg revision.
    static QString pathArgument(const QString &path);
    // A changed path of the log (repository-relative, one leading "/"
    // already gone) relative to the checkout of the repository folder
    // `checkoutPath` ("trunk"): the folder and the separators after it are
    // removed when the path lies inside that folder, not in one whose name
    // merely begins alike.
    static QString checkoutRelativePath(const QString &path, const QString &checkoutPath);

private:
    SubversionImplWorker(const SubversionImplWorker &) = delete;
    SubversionImplWorker &operator=(const SubversionImplWorker &) = delete;
};
