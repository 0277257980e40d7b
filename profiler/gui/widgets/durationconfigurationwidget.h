#pragma once

// The run dialog's form for a sampling window: sampling may start only
// after a delay, and the program may be stopped after a time. The two
// times are kept consistent (the start lies before the stop) and every
// change is reported with configurationChanged(). A time of 0 means "not
// set" on every interface here.

#include "profiler/gui/widgets/samplingrangetexts.h"

#include <QWidget>

#include <memory>

class DurationConfigurationWidget : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(DurationConfigurationWidget)

public:
    struct Form;

    // `runningText` writes the one-line summary (the configuration
    // summary's samplingRangeTextRunning).
    explicit DurationConfigurationWidget(SamplingRangeTextFunction runningText, QWidget *parent = nullptr);
    ~DurationConfigurationWidget() override;

    void setStartChecked(bool checked);
    void setStopChecked(bool checked);
    void setStartSeconds(int seconds);
    void setStopSeconds(int seconds);
    bool isStartChecked() const;
    bool isStopChecked() const;
    // The spin box's value while its box is checked, else 0.
    int startSeconds() const;
    int stopSeconds() const;
    // "Sampling from 10s to 20s" and its variants, without emphasis.
    QString summaryText() const;

signals:
    void configurationChanged();

public slots:
    void onStartTimeCheckBoxStateChanged(int state);
    void onStopTimeCheckBoxStateChanged(int state);
    void onStartTimeSpinBoxValueChanged(int value);
    void onStopTimeSpinBoxValueChanged(int value);

private:
    enum Change { ValueSet, Check, Uncheck, BoxChecked, BoxUnchecked };

    void updateStart(Change change, int seconds);
    void updateStop(Change change, int seconds);

    std::unique_ptr<Form> m_form;
    SamplingRangeTextFunction m_runningText = nullptr;
};
