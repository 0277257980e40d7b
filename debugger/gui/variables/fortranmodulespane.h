#pragma once

// The Fortran modules of the current process and their variables.

#include <QTreeWidget>

class MainGUI;
class VProcess;

class FortranModulesPane : public QTreeWidget
{
    Q_OBJECT

public:
    FortranModulesPane(QWidget *parent, MainGUI *gui);

    // Asks the process for its modules; the answer fills the tree.
    void getModules(VProcess *process);
    int moduleCount() const { return topLevelItemCount(); }
    int updateCount() const { return m_updateCount; }

public slots:
    void updateValueWatcher();

signals:
    void moduleFileClicked(const QString &file);
    void moduleJumpToLine(const QString &file, int line);
    void addToEvaluate(const QString &expression);
    void viewInMDA(const QString &expression);
    void viewInCPC(const QString &expression);
    void viewInCTC(const QString &expression);
    void launchAssistant(const QString &page);

private:
    MainGUI *m_gui = nullptr;
    int m_updateCount = 0;
};
