// The scenes of the run dialog: in manual-launch, multi-process and
// single-process form. Each builds a dialog of its own for the main GUI,
// fills it, grabs it and deletes it; the configuration and session
// switches it turned for the picture are turned back.

#include "debugger/gui/kyrscreenshots.h"

#include "config/kyrconfig.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/screenshots/screenshotimages.h"
#include "debugger/gui/sessiondialogs/kyrrundialog.h"
#include "gui/morphable.h"
#include "libs/util-gui/detailswidget.h"

#include <QComboBox>

#include <memory>

namespace {

std::unique_ptr<KyrRunDialog> runShotDialog(KyrMainGUI *gui, QWidget *parent)
{
    auto dialog = std::make_unique<KyrRunDialog>(gui, parent);
    // Its sections grow it as the scenes open them.
    Screenshots::showSettled(dialog.get());
    return dialog;
}

DetailsWidget *runShotSection(QDialog *dialog, const char *name)
{
    return dialog->findChild<DetailsWidget *>(QLatin1String(name));
}

void enableRunShotCuda(QDialog *dialog)
{
    if (DetailsWidget *cuda = runShotSection(dialog, "cudaDetailsWidget"))
        cuda->setEnabled(true);
}

// Sets a configuration switch for the life of a scene.
class ManualLaunchForShot
{
public:
    ManualLaunchForShot()
    {
        if (m_config) {
            m_before = m_config->manualLaunchModeEnabled();
            m_config->setManualLaunchModeEnabled(true);
        }
    }
    ~ManualLaunchForShot()
    {
        if (m_config)
            m_config->setManualLaunchModeEnabled(m_before);
    }
    Q_DISABLE_COPY(ManualLaunchForShot)

private:
    KyrConfig *m_config = KyrConfig::instance();
    bool m_before = false;
};

} // namespace

void KyrScreenshots::manualLaunch1()
{
    KyrMainGUI *gui = kyrMainGUI();
    if (!gui)
        return;
    const ManualLaunchForShot manualLaunch;
    std::unique_ptr<KyrRunDialog> dialog = runShotDialog(gui, targetWidget());
    dialog->setNumProcesses(2);
    enableRunShotCuda(dialog.get());
    grabWidget(dialog.get(), QStringLiteral("kyr_manual_launch_window.png"), false, ScreenshotImages::wholeWidget(),
               true);
    dialog.reset();
}

void KyrScreenshots::runDialogMultiproc()
{
    KyrMainGUI *gui = kyrMainGUI();
    if (!gui)
        return;
    std::unique_ptr<KyrRunDialog> dialog = runShotDialog(gui, targetWidget());
    dialog->setApplication(QStringLiteral("/home/user/kyr/examples/hello"));
    if (auto *arguments = dialog->findChild<QComboBox *>(QStringLiteral("arguments")))
        arguments->setEditText(QStringLiteral("sleepy"));
    if (DetailsWidget *mpi = runShotSection(dialog.get(), "mpiDetailsWidget")) {
        mpi->setChecked(true);
        mpi->setState(DetailsWidget::Collapsed);
    }
    dialog->setNumProcesses(512);
    enableRunShotCuda(dialog.get());
    grabWidget(dialog.get(), QStringLiteral("kyr_run_dialog_multi_process.png"), false,
               ScreenshotImages::wholeWidget(), true);
}

void KyrScreenshots::runDialogSingleProc()
{
    KyrMainGUI *gui = kyrMainGUI();
    if (!gui)
        return;
    // Goes after the mode is back.
    std::unique_ptr<KyrRunDialog> dialog;
    // The dialog is built in single-process form; multi-process mode (which
    // ends single-process mode) comes back however the scene ends.
    Morphable::setSingleProcessMode(true);
    Morphable::setMultiProcess(false);
    struct MultiProcessBack {
        ~MultiProcessBack() { Morphable::setMultiProcess(true); }
    } multiProcessBack;
    dialog = runShotDialog(gui, targetWidget());
    dialog->setApplication(QStringLiteral("/home/user/kyr/examples/simple"));
    enableRunShotCuda(dialog.get());
    grabWidget(dialog.get(), QStringLiteral("kyr_run_dialog_single_process.png"), false,
               ScreenshotImages::wholeWidget(), true);
}
