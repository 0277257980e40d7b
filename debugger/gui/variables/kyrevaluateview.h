#pragma once

// The expressions the user asked to evaluate at every stop.

#include "debugger/gui/variables/evaluatecontroller.h"
#include "debugger/gui/variables/kyrvariableui.h"
#include "debugger/gui/variables/variablemodel.h"
#include "debugger/gui/variables/variableview.h"

class KyrEvaluateView : public VariableView
{
    Q_OBJECT

public:
    explicit KyrEvaluateView(QWidget *parent) : KyrEvaluateView(new VariableModel, parent) {}

    KyrVariableUi *actions() const { return ui(); }
    EvaluateController *evaluateController() const { return static_cast<EvaluateController *>(controller()); }

private:
    KyrEvaluateView(VariableModel *model, QWidget *parent)
        : VariableView(model, new EvaluateController(model), new KyrVariableUi, parent)
    {
    }
};
