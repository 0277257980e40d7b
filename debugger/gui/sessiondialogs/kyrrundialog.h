#pragma once

// The debugger's run dialog: the shared run dialog with a guarded
// reference to the debugger's main GUI. The memory-debugging and GPU
// sections' behaviour come with the session dialogs.

#include "debugger/gui/kyrrun.h"

#include <QPointer>

class MainGUI;

class KyrRunDialog : public KyrRun
{
    Q_OBJECT

public:
    KyrRunDialog(MainGUI *mainGUI, QWidget *parent);

    MainGUI *mainGUI() const;

private:
    QPointer<MainGUI> mMainGUI;
};
