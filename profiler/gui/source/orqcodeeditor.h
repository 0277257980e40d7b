#pragma once

// The profiler's source view of one file. Its plain form shows the file
// with the code viewer's highlighting; the sampled time per line is drawn
// by the per-line profile views.

#include "gui/sourceviews/codeeditor.h"

class ProfilerDataSelection;

namespace version_control {
class Manager;
}

class OrqCodeEditor : public CodeEditor
{
    Q_OBJECT
    Q_DISABLE_COPY(OrqCodeEditor)

public:
    // mode: 0 a source file. correspondingFile: its header or source pair.
    OrqCodeEditor(QObject *mainGUI, const QString &path, const QString &debugPath, int mode,
                  const QString &correspondingFile, QWidget *container, bool listed,
                  version_control::Manager *versionControlManager);
    ~OrqCodeEditor() override;

    CodeEditor *clone(QWidget *parent) override;
    void jumpToIdentifier(const QString &identifier) override;

public slots:
    void setRelativeSampleCursor(int sampleIndex);
    void profilerDataChanged(ProfilerDataSelection *selection, bool foldUnannotated);
    void torsampTableSelectionChanged(const QString &tableName);

private:
    int mMode = 0;
    version_control::Manager *mVersionControlManager = nullptr;
};
