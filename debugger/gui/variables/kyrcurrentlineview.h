#pragma once

// The variables of the current line(s).

#include "debugger/gui/variables/kyrcurrentlinelocalsui.h"
#include "debugger/gui/variables/variablecontroller.h"
#include "debugger/gui/variables/variablemodel.h"
#include "debugger/gui/variables/variableview.h"

class KyrCurrentLineView : public VariableView
{
    Q_OBJECT

public:
    explicit KyrCurrentLineView(QWidget *parent)
        : VariableView(new VariableModel, new VariableController, new KyrCurrentLineLocalsUi, parent)
    {
    }

    KyrCurrentLineLocalsUi *actions() const { return static_cast<KyrCurrentLineLocalsUi *>(ui()); }
};
