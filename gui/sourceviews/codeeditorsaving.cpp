// Saving a code editor's document, the external editor and the standard
// part of the text context menu.

#include "common/environmentlist.h"
#include "common/envswitches.h"
#include "config/morvanetool.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/logbookevent.h"
#include "gui/mainwindow.h"
#include "gui/marginicons.h"
#include "gui/projectfiles/projectfiles.h"
#include "gui/projectfiles/sourcefileclassification.h"
#include "gui/messageboxes.h"
#include "gui/offlinesupport.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/codeeditorsupport.h"
#include "libs/util-gui/filedialog.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

namespace {

// Editors that take "+LINE" after the file to open at a line.
bool editorTakesLineArgument(const QString &command)
{
    static const QStringList names = {QStringLiteral("emacs"), QStringLiteral("vi"), QStringLiteral("vim"),
                                      QStringLiteral("gvim"), QStringLiteral("gedit")};
    // Only the last part of the path is compared, exactly and with case: "/usr/bin/vim" matches,
    // while a command with options behind the name doesn't.
    return names.contains(QFileInfo(command).fileName());
}

} // namespace

// Returns true only when the text was written; closing an editor and the vi write-and-quit command
// rely on this to keep unsaved text open.
bool CodeEditor::save()
{
    const QString text = mTextWidget->document()->toPlainText();
    QString error;
    Portal *portal = Portal::activePortal();
    // A missing portal counts as a failed write, since only 0 means success.
    const int result = portal ? portal->writeTextFile(mLocalPath, text, &error) : -1;
    if (result == 0) {
        // The modified state is cleared only after the write succeeded, so a failure leaves the
        // document marked as unsaved.
        mTextWidget->document()->setModified(false);
        mSavedInSession = true;
        const LogMessage message(LogMessage::Info, tr("Saved file '%1'.").arg(mLocalPath));
        OfflineSupport::log(&message);
        return true;
    }
    if (!portal)
        error = tr("No portal reaches the file.");
    // Both path and error are escaped because the message is rich text: a "<" in either would
    // otherwise be read as markup.
    warningBox(this, tr("Save Failed"),
               tr("<p>The file <tt>%1</tt> could not be saved.</p><p>%2</p>")
                   .arg(mLocalPath.toHtmlEscaped(), error.toHtmlEscaped()),
               QString());
    return false;
}

void CodeEditor::saveAs()
{
    const QString name = FileDialog::getSourceCodeSaveFileName(nullptr, tr("Save Source File"), QString(),
                                                               QString(), nullptr, QFileDialog::Options());
    // A cancelled file dialog gives an empty name, which skips this question and returns at the
    // check below.
    if (name.endsWith(QLatin1String(".orq"))) {
        QMessageBox box(QMessageBox::Question, tr("Save Source File"),
                        tr("You are about to save the source file '%1' under the name new name '%2'. This new "
                           "filename could be confused with a .orq file. Do you wish to continue?")
                            .arg(mLocalPath, name),
                        QMessageBox::Yes | QMessageBox::Cancel, MainWindow::instance());
        // Pressing Enter must not confirm the doubtful name, so Cancel is the default.
        box.setDefaultButton(QMessageBox::Cancel);
        OfflineSupport::autoAnswerDialog(&box, QMessageBox::Cancel, 500);
        if (box.exec() != QMessageBox::Yes)
            return;
    }
    if (name.isEmpty() || name == mLocalPath)
        return;
    // The path has to change before save, which writes to mLocalPath.
    mLocalPath = name;
    emit localPathChanged(mLocalPath);
    // Listeners need the old path too: CodeViewContainer finds the editor under it and files it
    // again under the new one.
    const QString oldDebugPath = mDebugPath;
    mDebugPath = name;
    emit debugPathChanged(oldDebugPath, name);
    save();
}

void CodeEditor::openInExternalEditor()
{
    if (codeeditor_support::activePortalIsRemote()) {
        QMessageBox::warning(this, tr("Open Editor"),
                             tr("%1 cannot edit files belonging to a remote filesystem")
                                 .arg(MorvaneTool::currentProductName()),
                             QMessageBox::Ok);
        return;
    }
    // The EDITOR variable goes before the configured editor; when both are empty the desktop opens
    // the file, without a line.
    QString command = envPath("EDITOR");
    if (command.isEmpty()) {
        if (EditorConfig *config = codeeditor_support::currentEditorConfig())
            command = config->externalEditor(true);
    }
    if (command.isEmpty()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(mLocalPath));
        return;
    }
    // The file comes first and the line after it, for example "/src/a.c" and "+42". Each is an
    // argument of its own, so blanks in the path need no quoting.
    QStringList arguments{mLocalPath};
    if (editorTakesLineArgument(command))
        arguments.append(QStringLiteral("+%1").arg(getLine()));
    if (QProcess::startDetached(command, arguments))
        return;
    // Reached only when the start failed; the check tells a command that can't be found from one
    // that exists but didn't start.
    const QString text = PathChecker(command).found()
        ? tr("Failed to start editor '%0'").arg(command)
        : tr("Failed to start editor '%0': command not found.").arg(command);
    warningBox(this, tr("Open Editor"), text, QString());
}

void CodeEditor::openPairedFile()
{
    if (!mPairedFile.isEmpty())
        emit requestJumpTo(mPairedFile);
}

void CodeEditor::addStandardContextMenuItems(QMenu *menu)
{
    if (!menu->isEmpty())
        menu->addSeparator();
    // The standard menu owns its actions, and addActions doesn't take them over. Making it a child
    // of the menu keeps the actions alive as long as the menu and deletes them with it.
    QMenu *standard = mTextWidget->createStandardContextMenu();
    // Passing the window flags again keeps it a popup; setParent with a parent alone would reset
    // them and embed it as a plain child widget.
    standard->setParent(menu, standard->windowFlags());
    standard->hide();
    menu->addActions(standard->actions());
    if (!menu->isEmpty())
        menu->addSeparator();
    if (!mPairedFile.isEmpty()) {
        QAction *paired = menu->addAction(fileTypeIcon(mPairedFile, false),
                                          tr("Open %0").arg(QFileInfo(mPairedFile).fileName()));
        paired->setShortcut(QKeySequence());
        connect(paired, &QAction::triggered, this, &CodeEditor::openPairedFile);
    }
    // The disassembly document isn't offered to an external editor.
    if (mLocalPath != disassemblyDocument())
        menu->addAction(mExternalEditorAction);
    menu->addAction(mCloseAction);
}
