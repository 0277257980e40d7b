#pragma once

// The panel shown while a program is profiled and its samples collected:
// the program, running processes, start and stop times, run and collection
// times, the sample count, and the controls that stop the program now or
// after a chosen time. It knows nothing of the session: the main GUI
// drives it through its slots and takes stop requests from stopProfiling().

#include "profiler/gui/widgets/samplingrangetexts.h"

#include <QDateTime>
#include <QFrame>
#include <QString>
#include <QTimer>

#include <memory>

// Where the widget reads the time. The default reads the system clocks;
// tests hand in one they move themselves.
class RuntimeControlClock
{
public:
    virtual ~RuntimeControlClock();
    virtual QDateTime now() const;
    // A monotonic count of milliseconds (for the collection time).
    virtual qint64 elapsedMilliseconds() const;
};

class RuntimeControlWidget : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY(RuntimeControlWidget)

public:
    struct Form;

    // `texts` words the sampling window (the configuration summary's
    // samplingRangeText and samplingRangeTextRunning).
    RuntimeControlWidget(QWidget *parent, const QString &programPath, int numProcesses, int delaySeconds,
                         int stopAfterSeconds, SamplingRangeTexts texts = SamplingRangeTexts());
    ~RuntimeControlWidget() override;

    void setClock(std::unique_ptr<RuntimeControlClock> clock);
    // 0 not running, 1 profiling, 2 analysing, 3 collecting samples,
    // 4 collection complete.
    int state() const { return mState; }

signals:
    void stopProfiling();

public slots:
    void profilingStarted();
    void profilingStopped();
    void profilingProgressChanged(int numRunningProcs);
    void analysisProgressChanged(int numWaitingToStartAnalysis, int analysisProgress);
    void gatherSamplesStarted(int numSamples, int numSamplesRecorded);
    void gatherSamplesProgressChanged(int progress);
    void gatherComplete();
    void warnNoMpiWrapper();
    void programTerminated();
    void setTimeDelayedStop(int delay);

private slots:
    void update();
    void stopButtonClicked();
    void cancelTimeDelayedStop();

private:
    void refreshSamplingRange();
    void showPage(int index);
    qint64 collectionSeconds() const;
    QString processWord(bool plural) const;

    std::unique_ptr<Form> ui;
    QDateTime startTime;
    QTimer tick{this};
    QDateTime stopTime;
    qint64 mCollectionStartMs = -1; // -1 until sample analysis begins
    int numProcesses = 0;
    int mState = 0;
    int delaySeconds = 0;
    int stopAfterSeconds = 0;
    // An expired timed stop is asked for once in a run, however many ticks
    // follow before the program stops.
    bool mTimedStopRequested = false;
    SamplingRangeTexts mTexts;
    std::unique_ptr<RuntimeControlClock> mClock = std::make_unique<RuntimeControlClock>();
};
