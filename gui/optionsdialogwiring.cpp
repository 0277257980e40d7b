/*
 * Links an options dialog to the shell by replacing two of its hooks and by forwarding later mode
 * and connection changes to it.
 */
#include "gui/optionsdialogwiring.h"

#include "config/optionsdialog.h"
#include "gui/messageboxes.h"
#include "gui/morphable.h"
#include "remote/remotelaunchmanager.h"

#include <QObject>

namespace {

// Follows the single-process mode for the dialog it belongs to.
class OptionsDialogMorphFollower : public QObject, public Morphable
{
public:
    explicit OptionsDialogMorphFollower(OptionsDialog *dialog) : QObject(dialog), m_dialog(dialog) { morph(); }
    void morphSingleProcessMode(bool) override { m_dialog->singleProcessModeChanged(); }

private:
    OptionsDialog *m_dialog;
};

} // namespace

void wireOptionsDialog(OptionsDialog *dialog)
{
    if (!dialog)
        return;
    // The dialog's present hooks are read, two are replaced and the whole set goes back, so the
    // other entries survive.
    OptionsDialog::Hooks hooks = dialog->hooks();
    hooks.isSingleProcessMode = [] { return Morphable::isSingleProcessMode(); };
    hooks.showInformation = [](QWidget *parent, const QString &title, const QString &text) {
        showInformationBox(parent, title, text);
    };
    dialog->setHooks(hooks);
    // The dialog is the follower's parent and deletes it. Each call adds another follower, so wire
    // a dialog once.
    new OptionsDialogMorphFollower(dialog);
    if (RemoteLaunchManager *manager = RemoteLaunchManager::instance())
        QObject::connect(manager, &RemoteLaunchManager::connectionChanged, dialog,
                         &OptionsDialog::updateMPIImplementationList);
}
