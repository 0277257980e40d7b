#include "debugger/gui/variables/variableuiprompts.h"

#include "debugger/gui/arrays/viewasvectordialog.h"
#include "gui/messageboxes.h"
#include "libs/util-gui/filedialog.h"

#include <QMessageBox>

#include <memory>

namespace {

VariableUiPrompts *s_installed = nullptr;

} // namespace

VariableUiPrompts::EditValueResult VariableUiPrompts::editValue(QWidget *parent, KyrVariableUi *ui,
                                                                const QString &expression, const QString &value)
{
    // The edit-value dialog is not part of this program yet: nothing is
    // assigned.
    Q_UNUSED(parent)
    Q_UNUSED(ui)
    Q_UNUSED(expression)
    Q_UNUSED(value)
    return EditValueResult();
}

VariableUiPrompts::EditTypeResult VariableUiPrompts::editType(QWidget *parent, KyrVariableUi *ui,
                                                              const EditTypeRequest &request)
{
    // The edit-type dialog is not part of this program yet: no override.
    Q_UNUSED(parent)
    Q_UNUSED(ui)
    Q_UNUSED(request)
    return EditTypeResult();
}

bool VariableUiPrompts::viewAsVector(QWidget *parent, int *count)
{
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
    static VariableUiPrompts own;
    return s_installed ? s_installed : &own;
}

void VariableUiPrompts::install(VariableUiPrompts *prompts)
{
    s_installed = prompts;
}
