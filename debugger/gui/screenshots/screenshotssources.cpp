// The scenes of the source views: the code viewer's file-edited banner, the
// editor's find tool bar, the find-file-or-function dialog over a private
// index, and the Find in Files dialog over the example Fortran files.

#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/kyrscreenshots.h"
#include "debugger/gui/screenshots/screenshotguards.h"
#include "debugger/gui/screenshots/screenshotprograms.h"
#include "editor/find.h"
#include "gui/projectfiles/findfileorfunction.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/sourceviews/findinfilesdialog.h"
#include "libs/util/coroutine.h"
#include "protocol/indexentry.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>

#include <memory>

namespace {

QRect sourceSceneWholeWidget()
{
    return QRect(QPoint(0, 0), QSize(-1, -1));
}

CodeEditor *sourceSceneActiveEditor(KyrMainGUI *gui)
{
    EditorManager *editors = gui ? gui->editorManager() : nullptr;
    return editors ? editors->getActiveEditor() : nullptr;
}

// The find tool bar lent to an editor for one grab: it goes back where it
// was before the editor (and with it the bar) is closed.
class SourceSceneFindBarLent
{
    Q_DISABLE_COPY(SourceSceneFindBarLent)

public:
    SourceSceneFindBarLent(QWidget *bar, QWidget *editor) : m_bar(bar)
    {
        if (!bar || !editor)
            return;
        m_oldParent = bar->parentWidget();
        m_wasHidden = bar->isHidden();
        m_wasEnabled = bar->isEnabled();
        bar->setEnabled(true);
        bar->setParent(editor);
        bar->show();
        // Moving the bar took the focus out of its field. Given back, the
        // grab's activation of the window keeps it there: in the editor's
        // text the focus would fetch the bar back into its place below
        // the text.
        if (auto *field = bar->findChild<QLineEdit *>())
            field->setFocus(Qt::OtherFocusReason);
        m_lent = true;
    }
    ~SourceSceneFindBarLent()
    {
        if (!m_lent || !m_bar)
            return;
        m_bar->setParent(m_oldParent);
        m_bar->setEnabled(m_wasEnabled);
        m_bar->setHidden(m_wasHidden);
    }

private:
    QPointer<QWidget> m_bar;
    QPointer<QWidget> m_oldParent;
    bool m_wasHidden = true;
    bool m_wasEnabled = true;
    bool m_lent = false;
};

// The hits' Directory column names the pretend job's folder, not the
// installation's that the search read: the picture is the same wherever
// the program is installed. A click would jump nowhere, and the dialog goes
// with the scene.
void sourceSceneShowDebugDirectory(FindInFilesDialog *dialog)
{
    auto *results = dialog->findChild<QTreeWidget *>(QStringLiteral("results"));
    if (!results)
        return;
    const QString local = KyrScreenshots::TestLinearProgram::directory();
    const QString shown = KyrScreenshots::TestLinearProgram::debugDirectory();
    for (int row = 0; row < results->topLevelItemCount(); ++row) {
        QTreeWidgetItem *hit = results->topLevelItem(row);
        const QString directory = hit->text(3);
        if (directory == local || directory.startsWith(local + QLatin1Char('/')))
            hit->setText(3, shown + directory.mid(local.size()));
    }
}

} // namespace

void KyrScreenshots::fileEditedBanner()
{
    KyrMainGUI *gui = kyrMainGUI();
    if (!gui)
        return;
    const HelloSourceShown source(gui);
    // Under the start page the editor is a hundred pixels wide, too narrow
    // for the banner's line.
    gui->hideWelcomePage();
    CodeEditor *editor = sourceSceneActiveEditor(gui);
    if (!editor)
        return;
    // The freshly opened file's own change notices (its loading and
    // highlighting) take an unedited file's banner away; they pass first.
    for (int pass = 0; pass < 5; ++pass)
        QCoreApplication::processEvents();
    editor->showFileEditedMessages();
    grabWidget(editor->bannerWidget(), QStringLiteral("kyr_orq_file_edited_warning.png"), true,
               sourceSceneWholeWidget(), true);
}

void KyrScreenshots::find()
{
    KyrMainGUI *gui = kyrMainGUI();
    if (!gui)
        return;
    const HelloSourceShown source(gui);
    gui->hideWelcomePage();
    Scrivel::FindSystem *finder = Scrivel::FindSystem::instance();
    finder->openFindToolBar(true);
    // The bar laid out in its place under the code, which the window has
    // not yet widened from the start page's: its width there is the one
    // the grab narrows from.
    settle(gui->mainWindow());
    QWidget *editor = qobject_cast<QWidget *>(gui->currentCodeEditor());
    const SourceSceneFindBarLent lent(finder->findToolBarWidget(), editor);
    grabWidget(finder->findToolBarWidget(), QStringLiteral("Find.png"), true, sourceSceneWholeWidget(), true);
}

void KyrScreenshots::findFilesOrFunctions()
{
    const QString path = QStringLiteral("/home/user/code/extreme.f90");
    ProjectFilesIndex index(nullptr, QStringList());
    index.addPathMapping(path, path);
    FindFileOrFunction dialog(&index, nullptr);
    dialog.setSearchText(QStringLiteral("extremes"));
    dialog.showMatches({IndexEntry(path, QStringLiteral("extremes"), 0, IndexEntry::Function),
                        IndexEntry(path, QStringLiteral("extremes_mod"), 0, IndexEntry::Module),
                        IndexEntry(path, QString(), 0, IndexEntry::File)});
    dialog.show();
    grabWidget(&dialog, QStringLiteral("kyr_find_files_or_functions.png"), false, sourceSceneWholeWidget(), true);
}

void KyrScreenshots::findInFiles()
{
    KyrMainGUI *gui = kyrMainGUI();
    if (!gui)
        return;
    const std::unique_ptr<Program> program = std::make_unique<TestLinearProgram>();
    const ProjectFilesLoaded files(gui, *program);
    ProjectFilesIndex *index = gui->projectFilesIndex();
    auto dialog = std::make_unique<FindInFilesDialog>(index, targetWidget());
    gui->hideWelcomePage();
    dialog->show();
    auto resume = std::make_unique<CoroutineCont>(Coroutine::currentCoroutine(), nullptr);
    connect(dialog.get(), &FindInFilesDialog::searchFinished, resume.get(), &CoroutineCont::cont,
            Qt::QueuedConnection);
    // The search may end, and its queued resumption arrive, while it is
    // being started (the in-process find tool reads the first file at
    // once and calls through the event loop): then there is nothing to
    // wait for, and a yield would never be resumed.
    bool finished = false;
    connect(dialog.get(), &FindInFilesDialog::searchFinished, resume.get(), [&finished] { finished = true; });
    dialog->startSearchForString(QStringLiteral("iarr2d"));
    while (!finished)
        Coroutine::yield();
    sourceSceneShowDebugDirectory(dialog.get());
    grabWidget(dialog.get(), QStringLiteral("kyr_find_in_files.png"), false, sourceSceneWholeWidget(), true);
    if (index)
        index->clear(0);
    resume.reset();
    dialog.reset();
}
