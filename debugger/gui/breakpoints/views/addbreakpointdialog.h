#pragma once

// Adds or edits one breakpoint, watchpoint or tracepoint: where (a file and
// line, or a function), for which processes and threads, on what condition
// (a watchpoint: which expression, triggered how), in which language, with
// which hit limits, and for a tracepoint its name and the variables it logs.
// Accepting builds a breakpoint and hands it to the model, or changes the
// edited one in place when only its limits, name or variables changed.

#include "config/fixedheightdialog.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"

#include <QPointer>

class Feedback;
class ProcessSpinBox;
class ProjectFilesIndex;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QDialogButtonBox;

class AddBreakpointDialog : public FixedHeightDialog
{
    Q_OBJECT

public:
    AddBreakpointDialog(int type, ProjectFilesIndex *index, QWidget *parent);
    ~AddBreakpointDialog() override;

    int type() const { return m_type; }
    // The frame ("#N function") a new watchpoint's expression is evaluated
    // in.
    void setWatchFunction(const QString &function);
    QString watchFunction() const { return m_watchFunction; }
    // A new watchpoint's expression, selected, so that typing replaces it.
    void setExpression(const QString &expression);
    void setFileAndLine(const QString &file, int line);
    void setVariables(const QStringList &variables);
    // Edit mode: the fields show the breakpoint.
    virtual void setBreakpoint(Breakpoint *breakpoint);
    Breakpoint *editedBreakpoint() const { return m_edited.data(); }
    Breakpoint *modifiedBreakpoint() const { return m_modified.data(); }

    // The scope text the fields give: the group's name, "Process R" or
    // "Thread R.T".
    QString scopeText() const;
    // The trigger choice as a watchpoint type: 0 read, 1 write, 2 both.
    int selectedWatchpointType() const;
    void setWatchpointType(int type);
    int selectedLanguage() const;
    Feedback *feedback() const { return m_feedback; }

    // OK: the breakpoint is made (or changed) and the dialog closes; without
    // a current process group it stays open and says so.
    void accept() override;

public slots:
    // The breakpoint that now stands for the input (the model's), or null.
    Breakpoint *createBreakpoint();
    Breakpoint *createOrModifyBreakpoint();
    void forceNewBreakpoint();
    void helpRequested();

signals:
    void launchAssistant(const QString &page);

protected slots:
    virtual void processGroupsComboBox_activated(int index);
    virtual void processSpinBox_valueChanged(int rank);

private:
    void buildForm();
    void arrangeForKind();
    void preselectFromFocus();
    void updateFeedback();
    QStringList variablesFromField() const;
    static bool selectComboItem(QComboBox *box, const QString &text);

    int m_type = 0;
    QString m_watchFunction;
    QPointer<Breakpoint> m_modified;
    QPointer<Breakpoint> m_edited;
    QPointer<ProjectFilesIndex> m_index;
    Feedback *m_feedback = nullptr;

    QGroupBox *m_locationGroup = nullptr;
    QRadioButton *m_lineRadio = nullptr;
    QLineEdit *m_file = nullptr;
    QPushButton *m_fileButton = nullptr;
    QSpinBox *m_lineNumber = nullptr;
    QRadioButton *m_functionRadio = nullptr;
    QLineEdit *m_function = nullptr;
    QGroupBox *m_appliesToGroup = nullptr;
    QLabel *m_groupLabel = nullptr;
    QComboBox *m_groups = nullptr;
    QLabel *m_processLabel = nullptr;
    ProcessSpinBox *m_process = nullptr;
    QLabel *m_threadLabel = nullptr;
    QComboBox *m_threads = nullptr;
    QGroupBox *m_tracepointGroup = nullptr;
    QLineEdit *m_tracepointName = nullptr;
    QPlainTextEdit *m_variables = nullptr;
    QGroupBox *m_hitLimitsGroup = nullptr;
    QSpinBox *m_startAfter = nullptr;
    QSpinBox *m_triggerEvery = nullptr;
    QLabel *m_stopAfterLabel = nullptr;
    QSpinBox *m_stopAfter = nullptr;
    QCheckBox *m_conditionBox = nullptr;
    QLabel *m_expressionLabel = nullptr;
    QLineEdit *m_expression = nullptr;
    QLabel *m_languageLabel = nullptr;
    QComboBox *m_language = nullptr;
    QLabel *m_triggerLabel = nullptr;
    QComboBox *m_trigger = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};
