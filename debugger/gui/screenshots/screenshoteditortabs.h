#pragma once

// The code view's tab of an editor that a scene shows as writable: a file
// opened read-only (an installation its user may not write) has its tab
// named " [read-only]", which the scene's picture must not depend on.

class CodeEditor;

namespace ScreenshotEditorTabs {

// Names the editor's tab by its file alone again.
void dropReadOnlyMark(CodeEditor *editor);

} // namespace ScreenshotEditorTabs
