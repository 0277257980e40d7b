#pragma once

// The tree of the Fortran modules pane and its items: a top item, one item
// per module with a "Procedures" and a "Variables" group, and under those
// the procedures (with their file and line) and the module variables (with
// their values).

#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>

class FortranModulesPane;
class QMenu;

// Whether the module list may be scanned again: once a list has been
// built, while the current process is not running.
class RescanControl
{
public:
    virtual ~RescanControl();
    bool canRescan() const;
    void setRescanAllowed(bool allowed) { m_rescanAllowed = allowed; }
    bool isRescanAllowed() const { return m_rescanAllowed; }

private:
    bool m_rescanAllowed = false;
};

class FortranModuleProcedure : public QTreeWidgetItem
{
public:
    FortranModuleProcedure(QTreeWidgetItem *group, const QString &type, const QString &name, const QString &file,
                           int line);
    QString type() const { return m_type; }
    QString name() const { return m_name; }
    QString file() const { return m_file; }
    int line() const { return m_line; }

private:
    QString m_type;
    QString m_name;
    QString m_file;
    int m_line = 0;
};

class FortranModuleVariable : public QTreeWidgetItem
{
public:
    FortranModuleVariable(QTreeWidgetItem *group, const QString &type, const QString &name, const QString &second,
                          const QString &qualifiedName);
    QString type() const { return m_type; }
    QString name() const { return m_name; }
    QString secondField() const { return m_second; }
    // The expression evaluated and handed on: module name, "::", name.
    QString qualifiedName() const { return m_qualifiedName; }
    void setValue(const QString &value) { setText(1, value); }

private:
    QString m_type;
    QString m_name;
    QString m_second;
    QString m_qualifiedName;
};

// One module's values, in answer order: "module::name" and the value text.
struct FortranModuleValues
{
    QStringList names;
    QStringList values;
    int count() const { return names.size(); }
};

class FortranModule : public QTreeWidgetItem
{
public:
    FortranModule(QTreeWidgetItem *top, FortranModulesPane *pane, const QString &name, int generation);

    QString name() const { return text(0); }
    int generation() const { return m_generation; }
    bool isInfoRequested() const { return m_infoRequested; }
    void setInfoRequested() { m_infoRequested = true; }
    QTreeWidgetItem *proceduresGroup() const { return m_procedures; }
    QTreeWidgetItem *variablesGroup() const { return m_variables; }

    // Fills the groups from a "module info" answer of the same generation
    // and asks for the variables' values.
    void fill(const QStringList &procedures, const QStringList &variables, int generation);
    // Sets the values of this module's entries from `index` on; returns the
    // index after the last entry used.
    int applyValues(const FortranModuleValues &values, int index);
    QStringList qualifiedNames() const;

private:
    bool parseModuleProcedure(const QString &entry);
    bool parseModuleVariable(const QString &entry);
    // Moves `index` past entries not of the form "a::b"; whether the entry
    // it stops at belongs to this module.
    bool align(const FortranModuleValues &values, int &index) const;

    FortranModulesPane *m_pane = nullptr;
    bool m_infoRequested = false;
    QTreeWidgetItem *m_procedures = nullptr;
    QTreeWidgetItem *m_variables = nullptr;
    int m_generation = 0;
};

class FortranModulesTree : public QTreeWidget, public RescanControl
{
    Q_OBJECT

public:
    explicit FortranModulesTree(QWidget *pane);

    // The context menu's entries at a point of the viewport, as they would
    // be shown there.
    QMenu *prepareContextMenu(const QPoint &point);

signals:
    void addToEvaluate(const QString &expression);
    void viewInMDA(const QString &expression);
    void viewInCPC(const QString &expression);
    void viewInCTC(const QString &expression);
    void launchAssistant(const QString &page);

private slots:
    void displayContextMenu(const QPoint &point);
    void addVarToEvaluate();
    void viewVarInMDA();
    void viewVarInCPC();
    void viewVarInCTC();
    void onItemExpanded(QTreeWidgetItem *item);

private:
    QWidget *m_pane = nullptr;
    // The variable under the mouse when the menu last opened, kept by name
    // so that a tree rebuilt meanwhile leaves nothing dangling.
    QString m_contextExpression;
    QMenu *m_contextMenu = nullptr;
};
