#pragma once

// What the attach dialog's tests share: nodes played by the SSH stand-in
// (tests/support/nodestandin.h) behind a copy of the staged remote-exec
// script, in an installation folder whose name a shell would split and
// expand, and their answers written as backend listings.

#include "nodestandin.h"
#include "testsupport.h"

#include "common/productpaths.h"
#include "common/proctableentry.h"
#include "common/tasks/backgroundtaskthread.h"
#include "debugger/gui/control/attachdialog.h"

#include <QDir>
#include <QList>
#include <QSignalSpy>
#include <QString>
#include <QTemporaryDir>

namespace AttachScan {

// One process of a listing.
struct Process
{
    int pid = -1;
    int parentPid = -1;
    QString name;
    QString executable;
    QString jobKey;
    int index = -6;
};

// A backend's listing for a host that calls itself `hostName`: the header
// lines, then the entries in their text form (the host left empty, so that
// the scan fills in the reported name).
inline QByteArray listing(const QString &hostName, const QList<Process> &processes)
{
    QString text = QStringLiteral("hostname:|%1|\nos:|Linux|\nversion:|11.2|\nshared:|true|\nprocess finder:\n")
                       .arg(hostName);
    for (const Process &p : processes) {
        text += QStringLiteral("%1\n%2\n%3\n%4\n\n%5\n%6\n0\n")
                    .arg(p.pid)
                    .arg(p.parentPid)
                    .arg(p.name, p.executable, p.jobKey)
                    .arg(p.index);
    }
    return text.toUtf8();
}

class Nodes
{
public:
    Nodes()
    {
        m_install = m_dir.filePath(QStringLiteral("inst dir $HOME"));
        m_state = m_dir.filePath(QStringLiteral("state"));
        m_ready = m_dir.isValid() && TestSupport::copyStagedRemoteExec(m_install)
            && TestSupport::installSshStandIn(m_dir.filePath(QStringLiteral("bin")), m_state)
            && TestSupport::writeFile(m_state + QStringLiteral("/answers/default"), listing(QStringLiteral("empty"), {}));
        ProductPaths::instance()->setAllDirectories(m_install);
        BackgroundTaskThread::installInRunner();
        registerAttachListMetaType();
    }

    bool isReady() const { return m_ready; }
    QString installDirectory() const { return m_install; }

    bool answer(const QString &host, const QByteArray &text) const
    {
        return TestSupport::writeFile(m_state + QStringLiteral("/answers/") + host, text);
    }
    bool behave(const QString &host, const QByteArray &behaviour) const
    {
        return TestSupport::writeFile(m_state + QStringLiteral("/behave/") + host, behaviour);
    }
    // The hosts the stand-in was asked to reach.
    QStringList reached() const
    {
        return QDir(m_state + QStringLiteral("/words")).entryList(QDir::Files, QDir::Name);
    }

private:
    QTemporaryDir m_dir;
    QString m_install;
    QString m_state;
    bool m_ready = false;
};

// Starts a scan of the dialog and waits until it has ended; false when it
// did not end in time.
inline bool scan(AttachDialog *dialog, int timeoutMs = 60000)
{
    QSignalSpy completed(dialog, &AttachDialog::scanCompleted);
    QSignalSpy cancelled(dialog, &AttachDialog::scanCancelled);
    dialog->startScan();
    return TestSupport::waitUntil([&] { return !completed.isEmpty() || !cancelled.isEmpty(); }, timeoutMs);
}

} // namespace AttachScan
