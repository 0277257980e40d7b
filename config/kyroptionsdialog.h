#pragma once

// The debugger's options dialog: the shared options dialog with the
// debugger's pages, which come with the options subsystem.

#include "config/optionsdialog.h"

class KyrOptionsDialog : public OptionsDialog
{
    Q_OBJECT

public:
    explicit KyrOptionsDialog(QWidget *parent);
};
