/*
 * Climbs from the editor through its parents to the nearest tab container and renames the page
 * that is or holds the editor; an editor outside such a container is left alone.
 */
#include "debugger/gui/screenshots/screenshoteditortabs.h"

#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/codeviewcontainer.h"

void ScreenshotEditorTabs::dropReadOnlyMark(CodeEditor *editor)
{
    if (!editor)
        return;
    for (QWidget *parent = editor->parentWidget(); parent; parent = parent->parentWidget()) {
        auto *tabs = qobject_cast<CodeViewContainer *>(parent);
        if (!tabs)
            continue;
        // The tab's page is the editor or a widget holding it.
        for (int index = 0; index < tabs->count(); ++index) {
            QWidget *page = tabs->widget(index);
            if (page == editor || (page && page->isAncestorOf(editor)))
                tabs->setTabText(index, editor->fileName());
        }
        // Containers further out are not searched, even when no page matched.
        return;
    }
}
