/*
 * Carries out the menu's and the views' requests, either by prompting through VariableUiPrompts
 * and applying the answer to the model, or by emitting a signal for another window to act on.
 * Methods that change a row after a prompt hold it as a persistent index and test it again
 * afterwards, because the model can change while a dialog is open. KyrEvaluateUi sends changes to
 * the expression list through its evaluate controller instead of the model. Language and type
 * overrides set in editType are what later make editValue, and for the language also viewArray,
 * refuse.
 */
#include "debugger/gui/variables/kyrvariableui.h"

#include "common/sourcelanguage.h"
#include "debugger/gui/control/pausequery.h"
#include "debugger/gui/variables/addevaluatedialog.h"
#include "debugger/gui/variables/evaluatecontroller.h"
#include "debugger/gui/variables/kyrevaluatecontroller.h"
#include "debugger/gui/variables/variableitem.h"
#include "debugger/gui/variables/variablemodel.h"
#include "debugger/gui/variables/variableuiprompts.h"
#include "debugger/model/vprocess.h"

#include <QPersistentModelIndex>
#include <QWidget>

#include <memory>

namespace {

// The name of the top-level row an index belongs to.
QString topLevelName(const VariableModel *model, QModelIndex index)
{
    // Climbs until the parent is the invisible root: for a member c of b of a, the result is the
    // name of a. A top-level row gives its own name.
    while (index.parent().isValid())
        index = index.parent();
    return model->item(index).name();
}

// An invalid index has an invalid parent as well, so its own validity is tested first to keep it
// from passing as a top-level row.
bool isTopLevelRow(const QModelIndex &index)
{
    return index.isValid() && !index.parent().isValid();
}

} // namespace

KyrVariableUi::KyrVariableUi(KyrVariableController *controller, QObject *parent)
    : QObject(parent), m_controller(controller)
{
}

VariableModel *KyrVariableUi::model() const
{
    return m_controller ? m_controller->model() : nullptr;
}

QWidget *KyrVariableUi::dialogParent() const
{
    // Gives null when the parent is not a widget; the prompts then get no parent window.
    return qobject_cast<QWidget *>(parent());
}

// Does nothing here, since only the Evaluate view has expressions to edit; KyrEvaluateUi overrides
// it.
void KyrVariableUi::editExpression(const QModelIndex &index)
{
    Q_UNUSED(index)
}

// An empty result means the value may be edited. The language is tested before the type, so an
// item with both changed is refused for its language.
QString KyrVariableUi::editValueRefusal(const QModelIndex &index) const
{
    const VariableItem item = model()->item(index);
    const int language = item.language();
    const int original = model()->defaultLanguage();
    if (language != original) {
        // A member cannot have its language set by itself, as editType enables the language only
        // for top-level rows. Its message therefore names the top-level row to go to.
        const QString text = isTopLevelRow(index)
            ? tr("You cannot edit this value because the variable language (\"%0\")\n"
                 "has been changed from its original setting (\"%1\").\n\n"
                 "To set the variable language please right click on the variable\n"
                 "and select \"Edit Type/Language\".")
            : tr("You cannot edit this value because the variable language (\"%0\")\n"
                 "has been changed from its original setting (\"%1\").\n\n"
                 "To set the variable language please right click on the top-level\n"
                 "item above this variable (\"%2\"), and select \"Edit Type/Language\".");
        QString filled = text;
        // The variable's name goes in last, so a percent sign in it cannot be mistaken for one of
        // the markers. The top-level text has no %2, and the last replacement leaves it as it is.
        filled.replace(QLatin1String("%0"), languageDisplayName(language));
        filled.replace(QLatin1String("%1"), languageDisplayName(original));
        filled.replace(QLatin1String("%2"), topLevelName(model(), index));
        return filled;
    }
    if (item.hasOverrideType()) {
        QString text = tr("You cannot edit this value because the variable type (\"%0\")\n"
                          "has been changed from its original setting.\n\n"
                          "To set the variable type please right click on the variable\n"
                          "and select \"Edit Type/Language\".");
        return text.replace(QLatin1String("%0"), item.overrideType());
    }
    return QString();
}

void KyrVariableUi::editValue(const QModelIndex &index)
{
    const QString refusal = editValueRefusal(index);
    if (!refusal.isEmpty()) {
        VariableUiPrompts::instance()->warning(dialogParent(), tr("Edit Value"), refusal);
        return;
    }
    // An open dialog can let the event loop run, and a refresh may then move or remove the row.
    // The persistent index follows a move and becomes invalid on removal, where a plain index
    // would go stale.
    const QPersistentModelIndex kept(index);
    const VariableItem item = model()->item(index);
    const VariableUiPrompts::EditValueResult result =
        VariableUiPrompts::instance()->editValue(dialogParent(), this, item.expression(1), item.valueText());
    // Accepting is not enough: the new text must not be empty, the prompt must report it as
    // applied, and the row must still exist. The mark is set before the refresh is asked for, so
    // it is already in place when new values arrive.
    if (result.accepted && !result.newValue.isEmpty() && result.applied && kept.isValid()) {
        model()->markValueEdited(kept);
        model()->refresh();
    }
}

void KyrVariableUi::editType(const QModelIndex &index)
{
    const QPersistentModelIndex kept(index);
    const VariableItem item = model()->item(index);
    const int language = item.language();
    VariableUiPrompts::EditTypeRequest request;
    // Members take part in their top-level row's language, so only that row offers the choice.
    request.languageEnabled = isTopLevelRow(index);
    // True for Fortran, and for the automatic setting when the current index bracket is "(".
    // Automatic with "[" gives false, and so does any other explicit language, whatever the
    // bracket.
    request.declarationStyle = language == LanguageFortran
        || (language == LanguageAuto && VProcess::indexBracket() == QLatin1Char('('));
    request.variableText = item.name();
    request.newType = item.overrideType();
    request.language = item.overrideLanguage();
    // The prompt also opens without a process; the type expression is then left at its default, as
    // there is nothing to ask about it.
    request.process = VProcess::current();
    if (request.process)
        request.typeExpression = item.expression(0);
    const VariableUiPrompts::EditTypeResult result =
        VariableUiPrompts::instance()->editType(dialogParent(), this, request);
    if (result.accepted && kept.isValid())
        model()->setOverrideTypeAndLanguage(kept, result.newType, result.language);
}

void KyrVariableUi::viewAsVector(const QModelIndex &index)
{
    const QPersistentModelIndex kept(index);
    // A negative vector value is shown as 0, while 4 stays 4. The prompt writes the user's number
    // back into the same variable, which is used only if the prompt was accepted.
    int count = qMax(0, model()->item(index).vector());
    if (VariableUiPrompts::instance()->viewAsVector(dialogParent(), &count) && kept.isValid())
        model()->setVector(kept, count);
}

void KyrVariableUi::viewArray(const QModelIndex &index, const QString &expression)
{
    const VariableItem item = model()->item(index);
    // This looks at the override itself, where editValueRefusal compares the item's language with
    // the model's default. An explicitly chosen language is refused here even when it equals that
    // default.
    const int overridden = item.overrideLanguage();
    if (overridden != LanguageAuto) {
        QString text = isTopLevelRow(index)
            ? QStringLiteral("You cannot view this variable as an array because the\n"
                             "variable language (\"%1\") has been changed from \"%2\".\n\n"
                             "To set the variable language please right click on the variable\n"
                             "and select \"Edit Type/Language\".")
                  .arg(languageDisplayName(overridden), languageDisplayName(LanguageAuto))
            : QStringLiteral("You cannot view this variable as an array because the\n"
                             "variable language (\"%1\") has been changed from \"%2\".\n\n"
                             "To set the variable language please right click on the top-level\n"
                             "item above this variable (\"%3\") and select \"Edit Type/Language\".")
                  .arg(languageDisplayName(overridden), languageDisplayName(LanguageAuto), topLevelName(model(), index));
        VariableUiPrompts::instance()->warning(dialogParent(), QStringLiteral("View Array"), text);
        return;
    }
    emit viewInMDA(expression);
}

void KyrVariableUi::viewPointerDetails(const QString &expression)
{
    VProcess *process = VProcess::current();
    // Without a current process there is nothing to pause, and no request is sent.
    if (!process)
        return;
    PauseQuery query(dialogParent());
    // The details are asked for whether or not the user let it pause.
    query.pauseProcess(process);
    emit showAllocationStack(expression);
}

// This and the three methods after it only pass the expression on as a signal. The work is done by
// whatever is connected, and the model is left alone.
void KyrVariableUi::addWatchpoint(const QString &expression)
{
    emit addToWatches(expression);
}

void KyrVariableUi::compareAcrossProcesses(const QString &expression)
{
    emit viewInCPC(expression);
}

void KyrVariableUi::compareAcrossThreads(const QString &expression)
{
    emit viewInCTC(expression);
}

void KyrVariableUi::findVariableInFiles(const QString &expression)
{
    emit findVarInFiles(expression);
}

void KyrCurrentLineLocalsUi::addToEvaluations(const QString &expression)
{
    emit addToEvaluate(expression);
}

// The controller is kept a second time under its own type, because evaluateController,
// loadEvaluations and saveEvaluations are reached through it.
KyrEvaluateUi::KyrEvaluateUi(KyrEvaluateController *controller, QObject *parent)
    : KyrVariableUi(controller, parent), m_evaluateController(controller)
{
}

void KyrEvaluateUi::promptAddExpression()
{
    // The dialog has a parent and is also held by the unique_ptr. Destroying it at the end of the
    // method takes it out of the parent's children, so it is not deleted twice.
    const auto dialog = std::make_unique<AddEvaluateDialog>(dialogParent());
    dialog->setWindowTitle(tr("Add Evaluate"));
    dialog->setPrompt(tr("E&nter expression to add:"));
    // Connected before exec, because the dialog reports the expression while it is running.
    connect(dialog.get(), &AddEvaluateDialog::addExpr, this, &KyrEvaluateUi::addExpression);
    VariableUiPrompts::instance()->exec(dialog.get());
}

void KyrEvaluateUi::editExpression(const QModelIndex &index)
{
    const auto dialog = std::make_unique<AddEvaluateDialog>(dialogParent());
    dialog->setWindowTitle(tr("Edit Evaluate"));
    dialog->setPrompt(tr("E&dit expression:"));
    // editExpression has two overloads: the one with an index opens this dialog, the one with an
    // index and a text stores the result. qOverload selects the second, which the dialog's signal
    // must reach.
    connect(dialog.get(), &AddEvaluateDialog::editExpr, this,
            qOverload<const QModelIndex &, const QString &>(&KyrEvaluateUi::editExpression));
    // The dialog is given its row before it is shown, so that it knows which expression is being
    // edited.
    dialog->prepare(index);
    VariableUiPrompts::instance()->exec(dialog.get());
}

void KyrEvaluateUi::addExpression(const QString &expression)
{
    m_evaluateController->evaluateController()->addExpression(expression);
}

void KyrEvaluateUi::editExpression(const QModelIndex &index, const QString &expression)
{
    // The dialog supplies the index, and the wrapped controller does the replacing, as it does the
    // adding.
    m_evaluateController->evaluateController()->replaceExpression(index, expression);
}

void KyrEvaluateUi::loadEvaluations()
{
    const QString fileName = VariableUiPrompts::instance()->openFileName(dialogParent(), tr("Load Evaluations"),
                                                                         tr("Evaluation File (*.def)"));
    // An empty name means the user cancelled, which ends the request without a message.
    if (fileName.isEmpty())
        return;
    QString error;
    // The controller fills in the error text when it fails, and that text is shown as it stands;
    // success is silent.
    if (!m_evaluateController->loadEvaluations(fileName, &error))
        VariableUiPrompts::instance()->critical(dialogParent(), tr("Error"), error);
}

void KyrEvaluateUi::saveEvaluations()
{
    const QString fileName = VariableUiPrompts::instance()->saveFileName(dialogParent(), tr("Save Evaluations"),
                                                                         tr("Evaluation File (*.def)"));
    if (fileName.isEmpty())
        return;
    QString error;
    // A failed save is reported in the same way as a failed load, with the text the controller
    // supplied.
    if (!m_evaluateController->saveEvaluations(fileName, &error))
        VariableUiPrompts::instance()->critical(dialogParent(), tr("Error"), error);
}
