#pragma once

// The debugger's entries of the variable views' menus, placed around those
// of a wrapped tool-neutral menu (variablecontextmenu.h): watchpoints, the
// array viewer, comparison across processes and threads, pointer details,
// find in files and member sorting; Locals and Current Line also hand a
// variable to the Evaluate window, and Evaluate loads and saves its
// expressions. The slots turn the item into its expression and hand it to
// the view's KyrVariableUi.

#include "debugger/gui/variables/variablecontextmenu.h"

class ConfigAction;
class KyrCurrentLineLocalsUi;
class KyrEvaluateController;
class KyrEvaluateUi;
class KyrVariableController;
class KyrVariableUi;

// Enabled for a selection in a session of more than one process that is not
// in single-process mode.
class CompareAcrossProcessesAction : public ModelAction
{
    Q_OBJECT

public:
    CompareAcrossProcessesAction(QItemSelectionModel *selectionModel, const QString &text, QObject *parent);
    bool isEnabledFor(const QModelIndex &index) override;
};

// Enabled for a value while memory debugging is in effect; follows the
// configuration's "memdebug temp" key.
class MemoryDebuggingAction : public ValueAction
{
    Q_OBJECT

public:
    MemoryDebuggingAction(QItemSelectionModel *selectionModel, const QString &text, QObject *parent);
    bool isEnabledFor(const QModelIndex &index) override;

public slots:
    void onOptionChanged();
};

// Enabled for a value that is not Python's; looked at again after every
// refresh of the model.
class ViewArrayAction : public ValueAction
{
    Q_OBJECT

public:
    ViewArrayAction(QItemSelectionModel *selectionModel, VariableModel *model, const QString &text,
                    QObject *parent);
    bool isEnabledFor(const QModelIndex &index) override;

public slots:
    void modelRefreshed();
};

class KyrVariableContextMenu : public QObject
{
    Q_OBJECT

public:
    // The menu is made by the concrete subclass with the same parent.
    KyrVariableContextMenu(VariableContextMenu *menu, KyrVariableUi *ui, KyrVariableController *controller,
                           QObject *parent);

    virtual NamedActionList createActions();

    VariableContextMenu *menu() const { return m_menu; }
    KyrVariableUi *ui() const { return m_ui; }
    ConfigAction *sortAction() const { return m_sortAction; }

public slots:
    void addWatchpoint(const QModelIndex &index);
    void viewArray(const QModelIndex &index);
    void compareAcrossProcesses(const QModelIndex &index);
    void compareAcrossThreads(const QModelIndex &index);
    void viewPointerDetails(const QModelIndex &index);
    void findVariableInFiles(const QModelIndex &index);

protected:
    QAbstractItemView *view() const;
    QString expressionOf(const QModelIndex &index, int mode) const;

private:
    VariableContextMenu *m_menu = nullptr;
    KyrVariableUi *m_ui = nullptr;
    KyrVariableController *m_controller = nullptr;
    ConfigAction *m_sortAction = nullptr;
};

class KyrCurrentLineLocalsContextMenu : public KyrVariableContextMenu
{
    Q_OBJECT

public:
    KyrCurrentLineLocalsContextMenu(VariableContextMenu *menu, KyrCurrentLineLocalsUi *ui,
                                    KyrVariableController *controller, QObject *parent);

    NamedActionList createActions() override;

public slots:
    void addToEvaluations(const QModelIndex &index);

private:
    KyrCurrentLineLocalsUi *m_localsUi = nullptr;
};

class KyrLocalsContextMenu : public KyrCurrentLineLocalsContextMenu
{
    Q_OBJECT

public:
    KyrLocalsContextMenu(KyrCurrentLineLocalsUi *ui, KyrVariableController *controller, QAbstractItemView *view,
                         QObject *parent);
};

class KyrCurrentLineContextMenu : public KyrCurrentLineLocalsContextMenu
{
    Q_OBJECT

public:
    static const QString controlFlowVariablesId; // "show variables from control flow statements"

    KyrCurrentLineContextMenu(KyrCurrentLineLocalsUi *ui, KyrVariableController *controller,
                              QAbstractItemView *view, QObject *parent);

    NamedActionList createActions() override;
};

class KyrEvaluateContextMenu : public KyrVariableContextMenu
{
    Q_OBJECT

public:
    KyrEvaluateContextMenu(KyrEvaluateUi *ui, KyrEvaluateController *controller, QAbstractItemView *view,
                           QObject *parent);

    NamedActionList createActions() override;

private:
    KyrEvaluateUi *m_evaluateUi = nullptr;
};
