#pragma once

// The debugger's UI objects of the variable views: they run the dialogs of
// the menu entries and double-clicks (through VariableUiPrompts), refuse
// edits that an overridden language or type would make wrong, and turn the
// requests that leave the view into signals, which the debugger's main
// window connects to the tools concerned.

#include "debugger/gui/variables/variableui.h"

#include <QObject>
#include <QString>

class KyrEvaluateController;
class KyrVariableController;
class QWidget;
class VariableModel;

class KyrVariableUi : public QObject, public virtual VariableUi
{
    Q_OBJECT

public:
    // The parent is the view; the dialogs get it as their parent.
    KyrVariableUi(KyrVariableController *controller, QObject *parent);

    KyrVariableController *controller() const { return m_controller; }
    VariableModel *model() const;

signals:
    void addToWatches(const QString &expression);
    void viewInMDA(const QString &expression);
    void viewInCPC(const QString &expression);
    void viewInCTC(const QString &expression);
    void showAllocationStack(const QString &expression);
    void findVarInFiles(const QString &expression);
    void launchAssistant(const QString &helpPage);

public slots:
    // Only the Evaluate window edits expressions.
    void editExpression(const QModelIndex &index) override;
    void editValue(const QModelIndex &index) override;
    void editType(const QModelIndex &index) override;
    void viewAsVector(const QModelIndex &index) override;
    void addWatchpoint(const QString &expression);
    void viewArray(const QModelIndex &index, const QString &expression);
    void compareAcrossProcesses(const QString &expression);
    void compareAcrossThreads(const QString &expression);
    void viewPointerDetails(const QString &expression);
    void findVariableInFiles(const QString &expression);

protected:
    QWidget *dialogParent() const;

private:
    // The refusal text of an edit, empty when the edit may go ahead.
    QString editValueRefusal(const QModelIndex &index) const;

    KyrVariableController *m_controller = nullptr;
};

// Locals and Current Line: also hand an expression to the Evaluate window.
class KyrCurrentLineLocalsUi : public KyrVariableUi
{
    Q_OBJECT

public:
    using KyrVariableUi::KyrVariableUi;

signals:
    void addToEvaluate(const QString &expression);

public slots:
    void addToEvaluations(const QString &expression);
};

class KyrLocalsUi : public KyrCurrentLineLocalsUi, public LocalsUi
{
    Q_OBJECT

public:
    using KyrCurrentLineLocalsUi::KyrCurrentLineLocalsUi;
};

class KyrCurrentLineUi : public KyrCurrentLineLocalsUi, public CurrentLineUi
{
    Q_OBJECT

public:
    using KyrCurrentLineLocalsUi::KyrCurrentLineLocalsUi;
};

class KyrEvaluateUi : public KyrVariableUi, public EvaluateUi
{
    Q_OBJECT

public:
    KyrEvaluateUi(KyrEvaluateController *controller, QObject *parent);

    void promptAddExpression() override;
    // Opens the expression dialog on the row.
    void editExpression(const QModelIndex &index) override;

public slots:
    void addExpression(const QString &expression);
    void editExpression(const QModelIndex &index, const QString &expression);
    void loadEvaluations();
    void saveEvaluations();

private:
    KyrEvaluateController *m_evaluateController = nullptr;
};
