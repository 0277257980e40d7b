#pragma once

// The debugger plug-ins enabled for the running session. This form keeps
// each plug-in's extra-control-process mode, which the main window counts
// when it sizes the job; reading the plug-in files comes with the run
// dialog's plug-in list.

#include <QList>
#include <QObject>

class PluginManager : public QObject
{
    Q_OBJECT

public:
    // One mode per enabled plug-in (0: no extra control process).
    explicit PluginManager(const QList<int> &extraControlProcessModes);

    // The number of plug-ins whose extra-control-process mode is `mode`.
    int extraControlProcessCount(int mode) const;

private:
    QList<int> mModes;
};
