#pragma once

// The registers of the current frame.

#include "debugger/gui/variables/kyrvariableui.h"
#include "debugger/gui/variables/variablecontroller.h"
#include "debugger/gui/variables/variablemodel.h"
#include "debugger/gui/variables/variableview.h"

class KyrRegistersView : public VariableView
{
    Q_OBJECT

public:
    explicit KyrRegistersView(QWidget *parent)
        : VariableView(new VariableModel, new VariableController, new KyrVariableUi, parent)
    {
    }

    KyrVariableUi *actions() const { return static_cast<KyrVariableUi *>(ui()); }
};
