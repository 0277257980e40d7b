#pragma once

// The local variables of the current frame.

#include "debugger/gui/variables/kyrcurrentlinelocalsui.h"
#include "debugger/gui/variables/variablecontroller.h"
#include "debugger/gui/variables/variablemodel.h"
#include "debugger/gui/variables/variableview.h"

class KyrLocalsView : public VariableView
{
    Q_OBJECT

public:
    explicit KyrLocalsView(QWidget *parent)
        : VariableView(new VariableModel, new VariableController, new KyrCurrentLineLocalsUi, parent)
    {
    }

    KyrCurrentLineLocalsUi *actions() const { return static_cast<KyrCurrentLineLocalsUi *>(ui()); }
};
