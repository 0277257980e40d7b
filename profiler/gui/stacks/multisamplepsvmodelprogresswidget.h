#pragma once

// A small window that follows one build of the merged trees (collecting
// the windows' samples, then calculating) when no loading page is shown.
// It deletes itself when the build ends.

#include <QPointer>
#include <QWidget>

class MultiSamplePSVModelProgress;
class ProgressWidget;

class MultiSamplePSVModelProgressWidget : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(MultiSamplePSVModelProgressWidget)

public:
    MultiSamplePSVModelProgressWidget(MultiSamplePSVModelProgress *progress, QWidget *parent, bool console);
    ~MultiSamplePSVModelProgressWidget() override;

    // Shows the window when the build is still running after a moment.
    void startTimer();

private:
    QPointer<MultiSamplePSVModelProgress> m_progress;
    ProgressWidget *m_samples = nullptr;
    ProgressWidget *m_calculating = nullptr;
};
