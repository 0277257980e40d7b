/*
 * Builds each dialog on demand, fills it from the caller's arguments, blocks until the user closes
 * it and copies the answers into a plain result, so no caller touches a dialog. Callers reach
 * these virtual methods through instance(), which prefers an installed object over the built-in
 * one. The value and type dialogs run through the virtual exec(), so replacing that one method is
 * enough to answer for both.
 */
#include "debugger/gui/variables/variableuiprompts.h"

#include "debugger/gui/arrays/viewasvectordialog.h"
#include "debugger/gui/variables/edittypedialog.h"
#include "debugger/gui/variables/editvaluedialog.h"
#include "debugger/gui/variables/kyrvariableui.h"
#include "gui/messageboxes.h"
#include "libs/util-gui/filedialog.h"

#include <QMessageBox>

#include <memory>

namespace {

// Null means that the built-in object answers.
VariableUiPrompts *s_installed = nullptr;

} // namespace

VariableUiPrompts::EditValueResult VariableUiPrompts::editValue(QWidget *parent, KyrVariableUi *ui,
                                                                const QString &expression, const QString &value)
{
    const auto dialog = std::make_unique<EditValueDialog>(parent);
    QObject::connect(dialog.get(), &EditValueDialog::launchAssistant, ui, &KyrVariableUi::launchAssistant);
    dialog->setExpression(expression);
    dialog->setValue(value);
    // The dialog sends the assignment itself.
    EditValueResult result;
    // The fields are read after a cancel too, so callers must look at accepted before using
    // newValue; applied is reported separately.
    result.accepted = exec(dialog.get()) == QDialog::Accepted;
    result.newValue = dialog->newValue();
    result.applied = dialog->applied();
    return result;
}

VariableUiPrompts::EditTypeResult VariableUiPrompts::editType(QWidget *parent, KyrVariableUi *ui,
                                                              const EditTypeRequest &request)
{
    // Owned by this function and destroyed on return, which also ends the connection to ui.
    const auto dialog = std::make_unique<EditTypeDialog>(parent);
    QObject::connect(dialog.get(), &EditTypeDialog::launchAssistant, ui, &KyrVariableUi::launchAssistant);
    dialog->setLanguageEnabled(request.languageEnabled);
    dialog->setDeclarationStyle(request.declarationStyle);
    dialog->setVariableText(request.variableText);
    dialog->setNewType(request.newType);
    dialog->setLanguage(request.language);
    // The answer fills in the original type while the dialog is open and
    // is dropped once it has gone.
    if (request.process)
        dialog->requestOriginalType(request.process, request.typeExpression);
    // The request for the original type has to go out before this point, because exec() returns
    // only when the dialog is closed.
    EditTypeResult result;
    result.accepted = exec(dialog.get()) == QDialog::Accepted;
    result.newType = dialog->newType();
    result.language = dialog->language();
    return result;
}

bool VariableUiPrompts::viewAsVector(QWidget *parent, int *count)
{
    // Runs the dialog directly, so an override of exec() is not consulted here. count must not be
    // null, and a cancel leaves it unchanged.
    const auto dialog = std::make_unique<ViewAsVectorDialog>(parent);
    dialog->setElementCount(*count);
    if (dialog->exec() != QDialog::Accepted)
        return false;
    *count = dialog->elementCount();
    return true;
}

void VariableUiPrompts::warning(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::warning(parent, title, text);
}

void VariableUiPrompts::critical(QWidget *parent, const QString &title, const QString &text)
{
    criticalBox(parent, title, text, QString());
}

QString VariableUiPrompts::openFileName(QWidget *parent, const QString &caption, const QString &filter)
{
    return FileDialog::getLocalOpenFileName(parent, caption, QString(), filter);
}

QString VariableUiPrompts::saveFileName(QWidget *parent, const QString &caption, const QString &filter)
{
    return FileDialog::getLocalSaveFileName(parent, caption, QString(), filter);
}

int VariableUiPrompts::exec(QDialog *dialog)
{
    return dialog->exec();
}

VariableUiPrompts *VariableUiPrompts::instance()
{
    // Created on the first call. The choice is made anew on each call, so an install() takes
    // effect from the next one.
    static VariableUiPrompts own;
    return s_installed ? s_installed : &own;
}

void VariableUiPrompts::install(VariableUiPrompts *prompts)
{
    // Only the pointer is kept: whoever installs an object must install null before destroying it.
    s_installed = prompts;
}
