/*
 * Keeps code editors and message pages as movable, closable tabs and guards unsaved text when they
 * go. A map from debug path to editor runs beside the tabs: adding an editor fills it, a changed
 * debug path files the editor anew, and removing a page clears its entry. Close requests from tab
 * buttons, middle clicks, keys and the editors meet in closePage, which asks unless forced, takes
 * the page out and deletes it later. Merging clones another container's editors here before
 * emptying it, and takes the clones back if the user cancels.
 */
#include "gui/sourceviews/codeviewcontainer.h"

#include "common/texthelpers.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/findingfileswidget.h"
#include "gui/maingui.h"
#include "gui/sourceviews/codeeditor.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTabBar>

namespace {

QString editorTabToolTip(const CodeEditor *editor)
{
    // Only a null local path falls back to the debug path.
    return editor->getLocalPath().isNull() ? editor->getDebugPath() : editor->getLocalPath();
}

} // namespace

CodeViewContainer::CodeViewContainer(QWidget *parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("CodeViewContainer"));
    setTabsClosable(true);
    setMovable(true);
    setDocumentMode(true);
    // closeWindow has three overloads: this signal needs the one with a tab index, while an
    // editor's pleaseCloseMe carries a force flag and goes to the bool one.
    connect(tabBar(), &QTabBar::tabCloseRequested, this, qOverload<int>(&CodeViewContainer::closeWindow));
    tabBar()->setUsesScrollButtons(true);
    setFocusPolicy(Qt::StrongFocus);
    show();
}

CodeViewContainer::~CodeViewContainer() = default;

void CodeViewContainer::addEditor(CodeEditor *editor)
{
    if (!editor)
        return;
    QString title = editor->fileName();
    const bool disassembly = title == CodeEditor::disassemblyDocument();
    connect(editor, &CodeEditor::pleaseCloseMe, this, qOverload<bool>(&CodeViewContainer::closeWindow));
    connect(editor, &CodeEditor::localPathChanged, this, &CodeViewContainer::localPathChanged);
    connect(editor, &CodeEditor::debugPathChanged, this, &CodeViewContainer::debugPathChanged);
    connect(editor, &CodeEditor::modificationChanged, this, &CodeViewContainer::editorModificationChanged);
    int index = 0;
    // The disassembly goes in front of the other tabs and carries no close button.
    if (disassembly) {
        index = insertTab(0, editor, title);
        // The style decides on which side the close button sits, so both are checked.
        for (QTabBar::ButtonPosition side : {QTabBar::LeftSide, QTabBar::RightSide}) {
            if (QWidget *button = tabBar()->tabButton(index, side)) {
                tabBar()->setTabButton(index, side, nullptr);
                // Setting another button only hides the old one; it would live on in the tab bar
                // without this.
                button->deleteLater();
            }
        }
    } else {
        index = addTab(editor, editor->fileIcon(), tabTitle(editor));
    }
    setTabToolTip(index, editorTabToolTip(editor));
    mEditorsByDebugPath.insert(editor->getDebugPath(), editor);
}

QString CodeViewContainer::tabTitle(CodeEditor *editor) const
{
    QString title = editor->fileName();
    // A split view's second pane shows the first pane's edits.
    if (editor->isModified())
        title += QLatin1Char('*');
    else if (editor->isReadOnly())
        title += tr(" [read-only]");
    return title;
}

void CodeViewContainer::updateTabTitle(CodeEditor *editor)
{
    // Null and an editor that has no tab here both give -1 and change nothing.
    const int index = editor ? indexOf(editor) : -1;
    if (index < 0)
        return;
    setTabToolTip(index, editorTabToolTip(editor));
    setTabText(index, tabTitle(editor));
}

QList<CodeEditor *> CodeViewContainer::editors() const
{
    // Message pages aren't in the map, so only editors are listed.
    return mEditorsByDebugPath.values();
}

CodeEditor *CodeViewContainer::editorForPath(const QString &debugPath) const
{
    return mEditorsByDebugPath.value(debugPath, nullptr);
}

// True means the page may go. A page that isn't an editor arrives as null and has nothing to lose.
bool CodeViewContainer::savePromptCanContinue(CodeEditor *editor)
{
    // Another pane showing the document keeps its changes.
    if (!editor || !editor->isModified() || editor->textWidget()->documentShownElsewhere())
        return true;
    const QString text = tr("<p>The file <tt>%1</tt> has unsaved changes.</p><p>Would you like to save before "
                            "closing?</p>")
                             .arg(htmlEscape(editor->fileName(), true));
    const int answer = QMessageBox::question(editor, tr("Unsaved Changes"), text, QMessageBox::Save,
                                             QMessageBox::Discard, QMessageBox::Cancel);
    switch (answer) {
    case QMessageBox::Save:
        // A failed save keeps the page: the editor has said why.
        return editor->save();
    case QMessageBox::Discard:
        return true;
    case QMessageBox::Cancel:
        return false;
    // An answer that can't be understood keeps the page open rather than risk the text.
    default:
        qWarning("%s: Unknown messagebox response", Q_FUNC_INFO);
        return false;
    }
}

void CodeViewContainer::addMessagePage(const QString &text, const QString &title)
{
    auto *page = new FindingFilesWidget(this);
    addTab(page, title.isEmpty() ? tr("Missing Debugging Information") : title);
    // Without a text the page keeps what it shows by itself.
    if (!text.isEmpty())
        page->setText(text);
    setCurrentWidget(page);
    connect(page, &FindingFilesWidget::launchAssistant, this, &CodeViewContainer::launchAssistant);
}

bool CodeViewContainer::mergeEditorsFrom(CodeViewContainer *other, MainGUI *mainGUI)
{
    if (!other || other == this)
        return true;
    // Taken before any copy is added, so the comparison below is with the editors this container
    // had at the start.
    QStringList ownPaths;
    for (int i = 0; i < count(); ++i) {
        if (auto *editor = qobject_cast<CodeEditor *>(widget(i)))
            ownPaths.append(editor->getDebugPath());
    }
    QList<CodeEditor *> copies;
    for (int i = 0; i < other->count(); ++i) {
        auto *editor = qobject_cast<CodeEditor *>(other->widget(i));
        // Message pages and files already open here aren't copied; they go when the other
        // container is emptied.
        if (!editor || ownPaths.contains(editor->getDebugPath()))
            continue;
        CodeEditor *copy = editor->clone(parentWidget());
        if (!copy)
            continue;
        if (mainGUI)
            mainGUI->connectEditor(copy);
        addEditor(copy);
        copies.append(copy);
    }
    // Every page of `other` is asked about before any goes. A copy shows its
    // original's document, so only unsaved text with no copy here asks; a
    // Cancel, or a save that failed, takes the copies back and leaves
    // `other` as it was.
    for (int i = 0; i < other->count(); ++i) {
        if (other->savePromptCanContinue(qobject_cast<CodeEditor *>(other->widget(i))))
            continue;
        // Forced, since the text still lives in the originals and a question about a copy would
        // make no sense.
        for (CodeEditor *copy : qAsConst(copies))
            closePage(indexOf(copy), true);
        return false;
    }
    // The tabs move up after each removal, so index 0 is the next page until none is left. The
    // questions were settled above, hence the force.
    while (other->count() > 0)
        other->closePage(0, true);
    return true;
}

void CodeViewContainer::closePage(int index, bool force)
{
    // An index outside the tabs, such as the -1 of an empty container, gives null and ends here.
    QWidget *page = widget(index);
    if (!page)
        return;
    if (!force && !savePromptCanContinue(qobject_cast<CodeEditor *>(page)))
        return;
    // Taking a page out of a tab widget doesn't delete it, so the editor can still be used below
    // to release its document.
    removePage(page);
    if (auto *editor = qobject_cast<CodeEditor *>(page))
        editor->textWidget()->releaseSharedDocument();
    // The request may come from a signal of the page itself; deleting it at once would destroy the
    // sender while its code is still running.
    page->deleteLater();
}

void CodeViewContainer::closeWindow(bool force)
{
    closePage(currentIndex(), force);
}

void CodeViewContainer::closeWindow()
{
    closeWindow(false);
}

void CodeViewContainer::closeWindow(int index)
{
    closePage(index, false);
}

void CodeViewContainer::removePage(QWidget *page)
{
    const int index = indexOf(page);
    if (index >= 0)
        removeTab(index);
    // The editor's present debug path is the right key because debugPathChanged moves the entry
    // with each change.
    if (auto *editor = qobject_cast<CodeEditor *>(page))
        mEditorsByDebugPath.remove(editor->getDebugPath());
    // Emitted once the last tab is gone, also when a merge empties the other container.
    if (count() == 0)
        emit lastDocClosed(this);
}

void CodeViewContainer::selectAdjacentEditor(int num)
{
    const int tabs = count();
    if (tabs == 0)
        return;
    // Steps wrap at both ends. With 3 tabs, -1 from tab 0 gives -1, then 2; +1 from tab 2 gives 3,
    // and 3 % 3 is 0. The loop is needed because % keeps the sign of a negative number.
    int index = currentIndex() + num;
    while (index < 0)
        index += tabs;
    setCurrentIndex(index % tabs);
}

// A file found in another place is titled as one the program found there:
// a read-only file keeps its mark.
void CodeViewContainer::localPathChanged()
{
    updateTabTitle(qobject_cast<CodeEditor *>(currentWidget()));
}

void CodeViewContainer::debugPathChanged(const QString &from, const QString &to)
{
    const auto found = mEditorsByDebugPath.find(from);
    if (found == mEditorsByDebugPath.end())
        return;
    // The pointer is copied out first, as erasing the entry makes the iterator invalid.
    CodeEditor *editor = found.value();
    mEditorsByDebugPath.erase(found);
    if (editor)
        mEditorsByDebugPath.insert(to, editor);
}

void CodeViewContainer::editorModificationChanged(bool modified)
{
    // The signal carries only the flag, so the editor is known from sender(); called directly,
    // this finds none and does nothing.
    auto *editor = qobject_cast<CodeEditor *>(sender());
    const int index = editor ? indexOf(editor) : -1;
    if (index < 0)
        return;
    setTabText(index, modified ? editor->fileName() + QLatin1Char('*') : editor->fileName());
}

void CodeViewContainer::mousePressEvent(QMouseEvent *event)
{
    emit activated(this);
    event->accept();
}

void CodeViewContainer::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::MiddleButton)
        return;
    // The position is relative to this widget and has to be mapped to the tab bar's own
    // coordinates. Beside the tabs tabAt gives -1, and nothing closes.
    const int index = tabBar()->tabAt(tabBar()->mapFrom(this, event->pos()));
    if (index >= 0)
        closeWindow(index);
}

void CodeViewContainer::keyPressEvent(QKeyEvent *event)
{
    const bool closeKey = event->key() == Qt::Key_W || event->key() == Qt::Key_F4;
    // Message pages don't use these keys and leave them to the tab widget.
    if (!closeKey || !qobject_cast<CodeEditor *>(currentWidget())) {
        QTabWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // The form without arguments never forces, so unsaved text is still asked about.
    if (event->modifiers() & Qt::ControlModifier)
        closeWindow();
}

#include "moc_codeviewcontainer.cpp"
