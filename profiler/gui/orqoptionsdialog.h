#pragma once

// The profiler's options dialog: the shared dialog without the debugger's
// process-group and attach settings.

#include "config/optionsdialog.h"

class OrqOptionsDialog : public OptionsDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(OrqOptionsDialog)

public:
    explicit OrqOptionsDialog(QWidget *parent);

    // The object names of the settings the profiler has no use for.
    static const QStringList &debuggerOnlyWidgetNames();
    // Hides those of them that `dialog` holds.
    static void hideDebuggerOnlyWidgets(QWidget *dialog);
};
