// The debugger main window's side of its source views: the editors it
// makes for the editor manager, the requests of theirs it carries out, and
// what the views ask of it (line buffers, the session's words, GPU thread
// texts and the identifier submenu).

#include "debugger/gui/kyrmaingui.h"

#include "common/texthelpers.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/gui/variables/identifiersubmenu.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/sourceviews/codeviewcontainerproxy.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/sourceviews/kyrcodeeditor.h"
#include "gui/vcs/kyrversioncontrolmanager.h"

#include <QStringList>

CodeEditor *KyrMainGUI::createCodeEditor(const QString &debugPath, const QString &localPath, QWidget *parent)
{
    if (debugPath.isEmpty() || !mEditorManager)
        return nullptr;
    VariablesPerLine *&variables = mVariablesPerLine[debugPath];
    if (!variables)
        variables = new VariablesPerLine;
    // Every road that opens an editor here shows a program source file.
    const QString paired = mProjectFilesIndex ? mProjectFilesIndex->findCorrespondingFile(debugPath) : QString();
    auto *editor = new KyrCodeEditor(this, mBreakpointModel, debugPath, localPath, true, paired,
                                     mEditorManager->codeViewContainer(),
                                     mEditorManager->savedFilesContain(localPath),
                                     qobject_cast<KyrVersionControlManager *>(mVersionControlManager), variables,
                                     &mBinarySources, true);
    mEditorManager->addEditor(editor);
    return editor;
}

void KyrMainGUI::connectEditor(CodeEditor *editor)
{
    MainGUI::connectEditor(editor);
    auto *view = qobject_cast<KyrCodeEditor *>(editor);
    if (!view)
        return;
    connect(view, &KyrCodeEditor::requestBreakpoint, this, [this](int line, const QString &file) {
        breakAtLine(line, file);
    });
    connect(view, &KyrCodeEditor::editBreakpoint, this, qOverload<int>(&KyrMainGUI::editBreakpoint));
    connect(view, &KyrCodeEditor::deleteBreakpoint, this, &KyrMainGUI::deleteBreakpoint);
    connect(view, &KyrCodeEditor::addToEvaluate, this, &KyrMainGUI::addToEvaluate);
    connect(view, &KyrCodeEditor::addToWatches, this, [this](const QString &expression) { addWatchpoint(expression); });
    connect(view, &KyrCodeEditor::breakAtFunction, this, &KyrMainGUI::breakAtFunction);
    connect(view, &KyrCodeEditor::requestTracepoint, this, &KyrMainGUI::tracepointAtLine);
    connect(view, &KyrCodeEditor::toggleBreakpoint, this, &KyrMainGUI::toggleBreakpoint);
    connect(view, &KyrCodeEditor::runToLine, this, qOverload<int, const QString &>(&KyrMainGUI::runToLine));
    connect(view, &KyrCodeEditor::sendToCPC, this, &KyrMainGUI::sendExpressionToCPC);
    connect(view, &KyrCodeEditor::sendToCTC, this, &KyrMainGUI::sendExpressionToCTC);
    connect(view, &KyrCodeEditor::viewInMDA, this, [this](const QString &expression) { openMDArrayViewer(expression); });

    // The view redraws from the main window's and the breakpoint model's
    // notifications.
    connect(this, &MainGUI::refreshDocs, view, &KyrCodeEditor::refresh);
    connect(view, &CodeEditor::selectedLineChanged, this, &MainGUI::setVariablesOnLine);
    if (mBreakpointModel) {
        connect(mBreakpointModel, &BreakpointModel::breakpointAdded, view, &KyrCodeEditor::breakpointChanged);
        connect(mBreakpointModel, &BreakpointModel::breakpointRemoved, view, &KyrCodeEditor::breakpointChanged);
        // A breakpoint that moved (the backend set it at another line) or
        // changed otherwise is drawn again where it is.
        connect(mBreakpointModel, &BreakpointModel::breakpointChanged, view, &KyrCodeEditor::breakpointChanged);
        // Disabled marks and conditional marks are drawn apart.
        connect(mBreakpointModel, &BreakpointModel::breakpointToggled, view, &KyrCodeEditor::breakpointChanged);
        connect(mBreakpointModel, &BreakpointModel::breakpointConditionChanged, view,
                &KyrCodeEditor::breakpointChanged);
    }
}

// --- What the source views ask of the main window -----------------------------------

QString KyrMainGUI::processesTerm(bool capitalised, bool plural) const
{
    return Nomenclature::processesTerm(capitalised, plural, false, true);
}

QString KyrMainGUI::ranksTerm(bool capitalised, bool plural) const
{
    return Nomenclature::ranksTerm(capitalised, plural, false, true);
}

QString KyrMainGUI::threadsTerm(bool capitalised, bool plural) const
{
    return Nomenclature::threadsTerm(capitalised, plural, false, true);
}

QString KyrMainGUI::gpuThreadsText(const GpuThreadMap &threads) const
{
    QString text;
    for (auto it = threads.constBegin(); it != threads.constEnd(); ++it) {
        int count = 0;
        QStringList ranges;
        for (const GpuThreadRange &range : it.value()) {
            count += range.threadCount();
            const QString low = range.low().toString();
            const QString high = range.high().toString();
            ranges << (low == high ? low : low + QStringLiteral("-") + high);
        }
        if (ranges.isEmpty())
            continue;
        text += htmlDefinition(tr("%n GPU thread(s): %1", nullptr, count).arg(ranges.join(QStringLiteral(", "))));
    }
    return text;
}

IdentifierMenu *KyrMainGUI::createIdentifierSubmenu(QMenu *parent, const QString &identifier,
                                                    const QString &fileName)
{
    auto *submenu = new IdentifierSubmenu(parent, identifier, fileName);
    submenu->setProjectFilesIndex(projectFilesIndex());
    return submenu;
}
