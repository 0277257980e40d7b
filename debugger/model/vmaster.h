#pragma once

// The front end's handle on one connection path of the backend: a debugged
// process, or an auxiliary process of the session (such as the MPI
// starter) that stays hidden.
//
// This is the part of the debugger's master that the start-up handlers use
// (hiding, disposition, play); the other requests and the process-wide
// rank table come with the rest of the system model.

#include "config/startuphandler.h"

#include <QObject>
#include <QString>

class Action;

class VMaster : public QObject, public StartupMaster
{
    Q_OBJECT

public:
    // 0: a hidden master that the session pauses and plays with its other
    // hidden masters; 1: a hidden master that its owner plays itself; 2: a
    // visible master.
    typedef int Disposition;

    explicit VMaster(const QString &path);
    ~VMaster() override;

    QString path() const { return m_path; }
    int rank() const { return m_rank; }

    // Whether the master is in the process-wide set of hidden masters.
    static bool isInHiddenSet(const VMaster *master);

public slots:
    bool isHidden() const { return m_hidden; }
    // Hiding a master that was not hidden gives it disposition 0 and enters
    // it in the hidden set; showing gives disposition 2 and removes it.
    void setHidden(bool hidden) override;
    Disposition getDisposition() const { return m_disposition; }
    void setDisposition(Disposition disposition) override { m_disposition = disposition; }

    // Sends "play" (target "debugger", reply awaited) through the session's
    // system model, addressed by path (a hidden master has no process).
    void play(Action *action = nullptr);

    // The start-up handlers' play of a held MPI starter.
    void playStarter() override { play(); }

private:
    QString m_path;
    int m_rank = -6;
    bool m_hidden = false;
    Disposition m_disposition = 2;
};
