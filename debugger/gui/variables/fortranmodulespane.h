#pragma once

// The "Fortran Modules" pane: the modules of the current process, and for
// each its procedures and module variables with their values. A module's
// contents are asked for when it is first expanded; the values of expanded
// modules are asked for again whenever the current process, thread or
// frame changes. Each re-scan raises the generation, so that answers to
// earlier requests are dropped.

#include "debugger/gui/variables/fortranmodulestree.h"
#include "gui/actorbase.h"

#include <QWidget>

class KyrMainGUI;
class QLabel;
class VProcess;

class FortranModulesPane : public QWidget, public ActorBase
{
    Q_OBJECT

public:
    FortranModulesPane(QWidget *parent, KyrMainGUI *gui);
    ~FortranModulesPane() override;

    FortranModulesTree *tree() const { return m_tree; }
    QString typeText() const;
    int generation() const { return m_generation; }
    KyrMainGUI *mainGUI() const { return m_gui; }
    // Modules in the tree.
    int moduleCount() const;

    // A module list of that generation replaces the tree.
    void populateModules(const QStringList &names, int generation);
    // A module's procedures and variables, for the module of that name.
    void fillModule(const QString &module, const QStringList &procedures, const QStringList &variables,
                    int generation);
    void requestModuleInfo(FortranModule *module);
    // "evaluate expression list" to the current process.
    void requestValues(const QStringList &qualifiedNames);

public slots:
    void setType(const QString &type);
    void setValue(const FortranModuleValues &values);
    void updateValueWatcher();
    void clear();
    void rescanModules();
    void getModules(VProcess *process);

signals:
    void moduleFileClicked(const QString &fullPath);
    void moduleJumpToLine(int lineNum);
    void addToEvaluate(const QString &expression);
    void viewInMDA(const QString &expression);
    void viewInCPC(const QString &expression);
    void viewInCTC(const QString &expression);
    void launchAssistant(const QString &page);
    void updatedFortranModules();

private slots:
    void triggerItemClicked();
    void itemClicked(QTreeWidgetItem *item, int column);

private:
    FortranModulesTree *m_tree = nullptr;
    QLabel *m_typeLabel = nullptr;
    int m_generation = 0;
    KyrMainGUI *m_gui = nullptr;
};
