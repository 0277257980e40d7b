#pragma once

// What the file-model tests share: waiting until a model has loaded and
// sorted a directory, the names its rows show, and a file-engine handler
// that claims single local paths to make them refuse removal or hang in a
// listing (Qt's native engine serves everything else about them).

#include "libs/util-gui/remotefileinfogatherer.h"
#include "libs/util-gui/remotefilesystemmodel.h"
#include "libs/util-gui/remotefilesystemmodel_p.h"
#include "modalanswers.h"
#include "testsupport.h"

#include <QApplication>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>

#include <private/qfsfileengine_p.h>

namespace ModelTesting {

// No delayed sort left to run.
inline bool settled(const RemoteFileSystemModel &model)
{
    const RemoteFileSystemModelPrivate *d = model.privateState();
    return !d->sortTimer.isActive() && !d->resortPending;
}

// Makes `path` the root and waits until its listing has been merged and
// sorted.
inline bool loadRoot(RemoteFileSystemModel &model, const QString &path)
{
    QSignalSpy loaded(&model, &RemoteFileSystemModel::directoryLoaded);
    model.setRootPath(path);
    if (!TestSupport::waitUntil([&] {
            for (const QList<QVariant> &arguments : qAsConst(loaded)) {
                if (arguments.at(0).toString() == path)
                    return true;
            }
            return false;
        }))
        return false;
    return TestSupport::waitUntil([&] { return settled(model); });
}

inline QStringList rowNames(const RemoteFileSystemModel &model, const QModelIndex &parent)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(parent); ++row)
        names.append(model.index(row, 0, parent).data().toString());
    return names;
}

// Closes every modal box that opens while it lives (the model's "Invalid
// filename" message), counting them.
class ModalCloser : public QObject
{
public:
    ModalCloser()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                ++closed;
                modal->close();
                // A message box without an escape button ignores close().
                TestSupport::closeIfStillOpen(modal);
            }
        });
        m_timer.start(20);
    }
    int closed = 0;

private:
    QTimer m_timer;
};

class ClaimingHandler;

class ClaimedEngine : public QFSFileEngine
{
public:
    ClaimedEngine(const QString &path, ClaimingHandler *handler) : QFSFileEngine(path), m_handler(handler) {}
    bool remove() override;
    Iterator *beginEntryList(QDir::Filters filters, const QStringList &filterNames) override;

private:
    ClaimingHandler *m_handler;
};

// Registered with Qt while it lives. Set the paths before any thread uses
// files.
class ClaimingHandler : public QAbstractFileEngineHandler
{
public:
    QString refusedRemoval; // a file that cannot be removed
    QString hangingListing; // a directory whose first listing hangs
    QAtomicInt hangOnce{1};
    QSemaphore listingEntered;
    QSemaphore listingRelease;

    QAbstractFileEngine *create(const QString &fileName) const override
    {
        if ((!refusedRemoval.isEmpty() && fileName == refusedRemoval)
            || (!hangingListing.isEmpty() && fileName == hangingListing))
            return new ClaimedEngine(fileName, const_cast<ClaimingHandler *>(this));
        return nullptr;
    }
};

inline bool ClaimedEngine::remove()
{
    if (fileName(DefaultName) == m_handler->refusedRemoval)
        return false;
    return QFSFileEngine::remove();
}

inline QAbstractFileEngine::Iterator *ClaimedEngine::beginEntryList(QDir::Filters filters,
                                                                    const QStringList &filterNames)
{
    if (fileName(DefaultName) == m_handler->hangingListing && m_handler->hangOnce.testAndSetOrdered(1, 0)) {
        m_handler->listingEntered.release();
        // Held until the test lets go; a minute at most, so that a broken
        // test cannot hang the suite.
        m_handler->listingRelease.tryAcquire(1, 60000);
    }
    return QFSFileEngine::beginEntryList(filters, filterNames);
}

} // namespace ModelTesting
