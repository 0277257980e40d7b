#pragma once

// A tree of variables over a VariableModel, with its controller and its
// action set.

#include <QTreeView>

class KyrVariableUi;
class VariableController;
class VariableModel;

class VariableView : public QTreeView
{
    Q_OBJECT

public:
    VariableView(VariableModel *model, VariableController *controller, KyrVariableUi *ui, QWidget *parent);

    VariableModel *variableModel() const { return m_model; }
    VariableController *controller() const { return m_controller; }
    KyrVariableUi *ui() const { return m_ui; }
    int refreshCount() const { return m_refreshCount; }

public slots:
    // Shows the model's values again.
    void refresh();

private:
    VariableModel *m_model = nullptr;
    VariableController *m_controller = nullptr;
    KyrVariableUi *m_ui = nullptr;
    int m_refreshCount = 0;
};
