#pragma once

// The run dialog following the session state: the MPI section is hidden in
// single-process mode, and the dialog's own standard-input file is offered
// only where the session can use it. The common base of both tools' run
// dialogs.

#include "debugger/gui/kyrrun.h"
#include "gui/morphable.h"

class MainGUI;

class MorphableRun : public KyrRun, public Morphable
{
    Q_OBJECT

public:
    MorphableRun(MainGUI *mainGUI, QWidget *parent);

public slots:
    void scanMPIArguments(const QString &mpirunArguments) override;

public:
    void morphSingleProcessMode(bool singleProcessMode) override;
};
