// The scenes of the options dialog's pages: Appearance, Code Viewer, the
// MPI choice of the System page and three states of the Job Submission
// page. They work on the main GUI's one options dialog, reloaded from the
// configuration first, and never accept it, so nothing reaches the
// configuration.

#include "debugger/gui/kyrscreenshots.h"

#include "config/optionsdialog.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/screenshots/screenshotimages.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>

namespace {

const char *const kOptionsShotTemplate = "/home/user/tavik/corveth/templates/mytemplate.qtf";

// The main GUI's options dialog, reloaded from the configuration and shown
// at the page, whose page-list entry is made visible and selected.
OptionsDialog *optionsShotPage(KyrMainGUI *gui, int page)
{
    if (!gui)
        return nullptr;
    OptionsDialog *dialog = gui->optionsDialog();
    if (!dialog)
        return nullptr;
    dialog->setCurrentValues();
    gui->showOptions(page);
    dialog->setPageVisible(page, true);
    dialog->selectPageIndex(page);
    return dialog;
}

QLineEdit *optionsShotField(OptionsDialog *dialog, const char *name)
{
    return dialog->findChild<QLineEdit *>(QLatin1String(name));
}

void setOptionsShotField(OptionsDialog *dialog, const char *name, const QString &text)
{
    if (QLineEdit *field = optionsShotField(dialog, name))
        field->setText(text);
}

} // namespace

void KyrScreenshots::optionsQueue()
{
    OptionsDialog *dialog = optionsShotPage(kyrMainGUI(), OptionsDialog::JobSubmissionPage);
    if (!dialog)
        return;
    setOptionsShotField(dialog, "templateFile", QLatin1String(kOptionsShotTemplate));
    setOptionsShotField(dialog, "submitCommand", QStringLiteral("llsubmit"));
    setOptionsShotField(dialog, "jobRegExp", QStringLiteral("\"([^\"]+)\" .*has been submitted"));
    setOptionsShotField(dialog, "cancelCommand", QStringLiteral("llcancel JOB_ID_TAG"));
    setOptionsShotField(dialog, "displayCommand", QStringLiteral("llq"));
    grabWidget(dialog, QStringLiteral("apx_options_queue.png"), false, ScreenshotImages::wholeWidget(), true);
}

void KyrScreenshots::optionsMpi()
{
    OptionsDialog *dialog = optionsShotPage(kyrMainGUI(), OptionsDialog::SystemPage);
    if (!dialog)
        return;
    // The list is not editable: the shown text is the entry's.
    if (auto *mpi = dialog->findChild<QComboBox *>(QStringLiteral("MPIImplementation"))) {
        const QString name = QStringLiteral("Open MPI (Compatibility)");
        if (mpi->isEditable())
            mpi->setEditText(name);
        else
            mpi->setCurrentText(name);
    }
    QGuiApplication::sync();
    settle(dialog);
    QPixmap shot = grabDrawn(dialog);
    // The frame round the implementation's box, wherever the layout put it.
    ScreenshotImages::drawFrameAround(shot, dialog, dialog->findChild<QComboBox *>(QStringLiteral("MPIImplementation")));
    ScreenshotImages::savePixmap(*this, shot, QStringLiteral("apx_set_mpi_options.png"));
}

void KyrScreenshots::optionsEditor()
{
    OptionsDialog *dialog = optionsShotPage(kyrMainGUI(), OptionsDialog::CodeViewerPage);
    if (!dialog)
        return;
    dialog->resize(dialog->minimumSize());
    grabWidget(dialog, QStringLiteral("OptionsEditor.png"), false, ScreenshotImages::wholeWidget(), true);
}

void KyrScreenshots::optionsAppearance()
{
    OptionsDialog *dialog = optionsShotPage(kyrMainGUI(), OptionsDialog::AppearancePage);
    if (!dialog)
        return;
    dialog->resize(dialog->minimumSize());
    dialog->show();
    grabWidget(dialog, QStringLiteral("OptionsAppearance.png"), false, ScreenshotImages::wholeWidget(), true);
    dialog->close();
}

void KyrScreenshots::optionsTemplateFile()
{
    OptionsDialog *dialog = optionsShotPage(kyrMainGUI(), OptionsDialog::JobSubmissionPage);
    if (!dialog)
        return;
    setOptionsShotField(dialog, "templateFile", QLatin1String(kOptionsShotTemplate));
    grabWidget(dialog, QStringLiteral("kyr_options_submit_template_file.png"), false, ScreenshotImages::wholeWidget(),
               true);
    setOptionsShotField(dialog, "templateFile", QString());
}

void KyrScreenshots::optionsSubmitCommand()
{
    OptionsDialog *dialog = optionsShotPage(kyrMainGUI(), OptionsDialog::JobSubmissionPage);
    if (!dialog)
        return;
    if (QLineEdit *submit = optionsShotField(dialog, "submitCommand")) {
        submit->setText(QStringLiteral(
            "mpirun AUTO_MPI_ARGUMENTS_TAG KYR_DEBUGGER_TAG KYR_DEBUGGER_ARGUMENTS PROGRAM_ARGUMENTS_TAG"));
        // The start of the long command in view: the field shows the text
        // round its cursor, and a cursor part-way along (50 characters
        // back from the end) would show a slice from the middle, "mpirun"
        // cut.
        submit->setCursorPosition(0);
    }
    grabWidget(dialog, QStringLiteral("kyr_options_submit_custom_mpi.png"), false, ScreenshotImages::wholeWidget(),
               true);
    setOptionsShotField(dialog, "submitCommand", QString());
}
