#include "profiler/gui/source/orqcodeeditor.h"

#include "gui/maingui.h"

OrqCodeEditor::OrqCodeEditor(QObject *mainGUI, const QString &path, const QString &debugPath, int mode,
                             const QString &correspondingFile, QWidget *container, bool listed,
                             version_control::Manager *versionControlManager)
    : CodeEditor(mainGUI, mode == 0, container, QStringLiteral("OrqCodeEditor(%1)").arg(path).toLatin1().constData(),
                 listed, versionControlManager),
      mMode(mode), mVersionControlManager(versionControlManager)
{
    open(path, debugPath);
    setPairedFile(correspondingFile);
}

OrqCodeEditor::~OrqCodeEditor() = default;

CodeEditor *OrqCodeEditor::clone(QWidget *parent)
{
    return new OrqCodeEditor(owner(), getLocalPath(), getDebugPath(), mMode, getPairedFile(), parent, savedInSession(),
                             mVersionControlManager);
}

void OrqCodeEditor::jumpToIdentifier(const QString &identifier)
{
    if (MainGUI *gui = mainGUI(); gui && isSource() && !identifier.isEmpty())
        gui->jumpToIdentifier(identifier);
}

void OrqCodeEditor::setRelativeSampleCursor(int sampleIndex)
{
    Q_UNUSED(sampleIndex);
}

void OrqCodeEditor::profilerDataChanged(ProfilerDataSelection *selection, bool foldUnannotated)
{
    Q_UNUSED(selection);
    Q_UNUSED(foldUnannotated);
}

void OrqCodeEditor::torsampTableSelectionChanged(const QString &tableName)
{
    Q_UNUSED(tableName);
}
