#pragma once

// The dock "Time spent on selected lines": for the lines selected in the
// profiler's code editor, the split of their CPU time into executing
// instructions and calling functions, the mix of the instructions executed
// (from the profile's line metrics), and the GPU warp stall reasons, each
// a percentage table section. It stays disabled and hidden until a
// selection of lines first has time to show.

#include "gui/featuredockwidget.h"

#include <QPointer>
#include <QString>

class InstructionsPerLineDataModel;
class InstructionsPerLineWidget;
class ProfilerDataSelection;
class QLabel;

class LineInformationWidget : public FeatureDockWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(LineInformationWidget)

public:
    explicit LineInformationWidget(QWidget *parent);
    ~LineInformationWidget() override;

    // The metric ids of the instruction classes, in row order.
    static const QStringList &instructionMetricIds();

    InstructionsPerLineDataModel *breakdownModel() const { return m_breakdownModel; }
    InstructionsPerLineDataModel *instructionModel() const { return m_instructionModel; }
    InstructionsPerLineDataModel *stallModel() const { return m_stallModel; }
    InstructionsPerLineWidget *breakdownSection() const { return m_breakdownSection; }
    InstructionsPerLineWidget *instructionSection() const { return m_instructionSection; }
    InstructionsPerLineWidget *stallSection() const { return m_stallSection; }
    bool isRegionsNotIncludedMessageVisible() const;

public slots:
    void updateModel();
    void setLines(const QString &fileName, int startLine, int endLine);
    // No lines: the stack row chosen names none, as the panel says.
    void showRowWithoutSourceLine();
    void setProfile(ProfilerDataSelection *data);
    void setRegionsNotIncludedMessageVisible(bool visible);
    void syncColumnWidths();

private:
    bool updateCpuPart();
    bool updateGpuPart();
    void setLinesWindowTitle();
    bool oneLine() const { return m_startLine == m_endLine; }

    QLabel *m_regionsNote = nullptr;
    InstructionsPerLineDataModel *m_breakdownModel = nullptr;
    InstructionsPerLineWidget *m_breakdownSection = nullptr;
    InstructionsPerLineDataModel *m_instructionModel = nullptr;
    InstructionsPerLineWidget *m_instructionSection = nullptr;
    InstructionsPerLineDataModel *m_stallModel = nullptr;
    InstructionsPerLineWidget *m_stallSection = nullptr;
    QPointer<ProfilerDataSelection> m_selection;
    QString m_fileName;
    int m_startLine = 0;
    int m_endLine = 0;
    bool m_regionsNoteRequested = false;
    bool m_rowWithoutSourceLine = false;
};
