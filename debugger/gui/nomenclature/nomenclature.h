#pragma once

// The words the debugger uses for the job's parallel units, in the job's
// programming model: MPI processes and ranks, UPC threads and thread
// indexes, Co-Array Fortran images, MPC ranks, or plain processes.
//
// The model comes from the session's MPI description while a session
// exists, else from the configured one. The word functions keep no state;
// changed() tells views to rebuild their texts when the configured
// implementation changes. GUI thread only.

#include "portal/mpiversioninfo.h"

#include <QObject>
#include <QString>

class Nomenclature : public QObject
{
    Q_OBJECT

public:
    // Created on first use, never deleted.
    static Nomenclature *instance();

    static QString processesTerm(bool capitalised, bool plural, bool modelPrefix, bool fallback);
    static QString ranksTerm(bool capitalised, bool plural, bool modelPrefix, bool fallback);
    static QString threadsTerm(bool capitalised, bool plural, bool qualified, bool fallback);
    static QString groupsTerm(bool capitalised, bool plural, bool fallback);
    static QString programmingModelName(bool combined, bool fallback);
    // The name callers of the error catalogues use for programmingModelName.
    static QString modelName(bool combined, bool mpiByDefault) { return programmingModelName(combined, mpiByDefault); }

    static bool isMpi();
    static bool isUpc();
    static bool isCoArrayFortran();
    static bool isMpc();

    // The session's description when valid, else the configured one.
    static MPIVersionInfo mpiVersionInfo();

signals:
    void changed();

private:
    Nomenclature();
};
