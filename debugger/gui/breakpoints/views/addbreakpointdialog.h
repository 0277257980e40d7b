#pragma once

// Adds or edits one breakpoint, watchpoint or tracepoint. Editing loads the
// breakpoint; accepting replaces it by one made from the fields.

#include "debugger/gui/breakpoints/values/breakpoint.h"

#include <QDialog>
#include <QPointer>

class ProjectFilesIndex;
class QLineEdit;

class AddBreakpointDialog : public QDialog
{
    Q_OBJECT

public:
    AddBreakpointDialog(int type, ProjectFilesIndex *index, QWidget *parent);

    int type() const { return m_type; }
    // The scope ("#frame function") a watchpoint is evaluated in.
    void setFrameScope(const QString &scope);
    QString frameScope() const { return m_frameScope; }
    void loadBreakpoint(Breakpoint *breakpoint);
    Breakpoint *loadedBreakpoint() const { return m_breakpoint.data(); }

    QLineEdit *locationField() const { return m_location; }
    QLineEdit *conditionField() const { return m_condition; }

public slots:
    void createOrModifyBreakpoint();

signals:
    void launchAssistant(const QString &page);

private:
    int m_type = 0;
    ProjectFilesIndex *m_index = nullptr;
    QPointer<Breakpoint> m_breakpoint;
    QString m_frameScope;
    QLineEdit *m_location = nullptr;
    QLineEdit *m_condition = nullptr;
};
