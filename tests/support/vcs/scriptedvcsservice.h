#pragma once

// A scripted version-control service: installed under the class name
// "version_control::GitImpl" (the first system the registry asks), it
// answers every slot from one process-wide state that the test sets and
// records what it was asked. Annotation and commit-message requests are
// answered from the event loop, or held until the test releases them (to
// make an answer arrive late).

#include "gui/vcs/systemimpl.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QStringList>

#include <functional>

struct ScriptedVcsState
{
    // Paths under the root (or the root itself) are tracked.
    QString root;
    bool installed = true;
    bool canGather = true;
    // Annotation records by file path; a file without one fails with
    // `infoFailure`.
    QHash<QString, version_control::Info> infos;
    QString infoFailure = QStringLiteral("no record");
    // The messages that commit-message requests find.
    StringMap messages;
    QString messagesFailure; // non-empty: commit-message requests fail
    bool holdAnswers = false;
    QStringList filesForRevision;
    QString currentRevision;
    bool checkoutClean = true;
    BoolQStringQPair statusAnswer{true, QString()};
    BoolQStringQPair commitAnswer{true, QString()};

    // What was asked.
    int isPathTrackedCalls = 0;
    int rootCalls = 0;
    QStringList gatherInfoCalls;
    QList<QStringList> gatherMessagesCalls;
    QList<QPair<QString, QString>> commits; // directory, message
    QStringList statusCalls;
    QList<QPair<QString, QString>> revisionChecks; // revision, directory

    // Answers held back while `holdAnswers` is set.
    QList<std::function<void()>> held;
    // Sends the held answers now (queued, as the far side would).
    void releaseAnswers();
};

class ScriptedVcsImpl : public version_control::SystemImpl
{
    Q_OBJECT

public:
    ScriptedVcsImpl();
    ~ScriptedVcsImpl() override;

    // Registers the service (replacing the real Git service) and resets the
    // state.
    static void install();
    static ScriptedVcsState &state();
    static void reset();

    Worker *createWorker() override { return nullptr; }

signals:
    void annotationReady(const version_control::Info &info) override;
    void commitMessagesReady(const StringMap &messages) override;
    void gatherInfoFailed(const QString &error) override;
    void gatherCommitMessagesFailed(const QString &error) override;

public slots:
    bool isInstalled() override;
    bool isPathTracked(const QString &path) override;
    void gatherInfoForFile(const QString &filePath) override;
    bool canGatherInfoForFile(const QString &filePath) override;
    bool revisionIsValidAndCheckoutHasNoUncommittedChanges(const QString &revision,
                                                           const QString &directory) override;
    void gatherCommitMessages(const QStringList &revisions, const QString &directory) override;
    QStringList getFilesForRevision(const QString &revision, const QString &directory,
                                    bool onlyExistingFiles) override;
    QString getRootDirectory(const QString &directory) override;
    QString getCurrentRevision(const QString &directory) override;
    BoolQStringQPair commit(const QString &directory, const QString &message) override;
    BoolQStringQPair updateToLatestVersion(const QString &directory) override;
    BoolQStringQPair status(const QString &directory) override;

private:
    bool isUnderRoot(const QString &path) const;
    void answer(const std::function<void()> &send);
};

// A record of `lines` lines: each entry of `lineRevisions` an index into
// `revisions` (-1 uncommitted), each revision dated as given.
version_control::Info scriptedVcsInfo(const QStringList &revisions, const QList<QDateTime> &dates,
                                      const QVector<int> &lineRevisions);
