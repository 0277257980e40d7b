#pragma once

// How the variable views' UI objects ask the user: the modal dialogs of
// editing a value, a type or a vector length, the warning and error boxes
// and the file choosers. The program uses one process-wide object; a test
// installs its own to answer in the user's place.

#include <QString>

class KyrVariableUi;
class QDialog;
class QWidget;
class VProcess;

class VariableUiPrompts
{
public:
    struct EditValueResult
    {
        bool accepted = false;
        QString newValue;
        // The assignment was sent.
        bool applied = false;
    };

    struct EditTypeRequest
    {
        bool languageEnabled = false;
        bool declarationStyle = false;
        QString variableText;
        QString newType;
        int language = 0;
        // The plain expression whose original type is asked of `process`
        // while the dialog is open; no request without a process.
        QString typeExpression;
        VProcess *process = nullptr;
    };

    struct EditTypeResult
    {
        bool accepted = false;
        QString newType;
        int language = 0;
    };

    virtual ~VariableUiPrompts() = default;

    // The edit-value dialog sends the assignment itself.
    virtual EditValueResult editValue(QWidget *parent, KyrVariableUi *ui, const QString &expression,
                                      const QString &value);
    virtual EditTypeResult editType(QWidget *parent, KyrVariableUi *ui, const EditTypeRequest &request);
    // False when cancelled; *count holds the length shown first and the one
    // chosen.
    virtual bool viewAsVector(QWidget *parent, int *count);
    virtual void warning(QWidget *parent, const QString &title, const QString &text);
    virtual void critical(QWidget *parent, const QString &title, const QString &text);
    // Empty when the user chose nothing.
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &filter);
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &filter);
    // Runs one of the views' own dialogs modally (the expression dialog).
    virtual int exec(QDialog *dialog);

    // The installed object (the program's own when none was installed).
    static VariableUiPrompts *instance();
    // Not owned; null puts the program's own back.
    static void install(VariableUiPrompts *prompts);
};
