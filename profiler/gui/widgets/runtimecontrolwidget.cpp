#include "profiler/gui/widgets/runtimecontrolwidget.h"

#include "config/morvanetool.h"
#include "config/sharedhelpers.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "gui/elidedlabel.h"
#include "gui/messageboxes.h"
#include "profiler/data/profile/durationtexts.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

enum State { NotRunning = 0, Profiling = 1, Analysing = 2, CollectingSamples = 3, CollectionComplete = 4 };
enum Page { PageStopNow = 0, PageTimedStop = 1, PageSamples = 2, PageFinishing = 3, PageEmpty = 4, PageStarting = 5 };

template <typename T>
T *named(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

QWidget *page(QStackedWidget *stack, const char *name)
{
    auto *widget = named(new QWidget(stack), name);
    stack->addWidget(widget);
    return widget;
}

} // namespace

RuntimeControlClock::~RuntimeControlClock() = default;

QDateTime RuntimeControlClock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 RuntimeControlClock::elapsedMilliseconds() const
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

struct RuntimeControlWidget::Form
{
    ElidedLabel *labelProgramName = nullptr;
    ElidedLabel *labelNumProcs = nullptr;
    ElidedLabel *labelNumSamples = nullptr;
    ElidedLabel *labelStartTime = nullptr;
    ElidedLabel *labelRuntime = nullptr;
    QLabel *labelDelayedStart = nullptr;
    ElidedLabel *labelStopTime = nullptr;
    ElidedLabel *labelElapsedMergeTime = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    QPushButton *buttonStop = nullptr;
    QRadioButton *radioStopNow = nullptr;
    QRadioButton *radioTimedStop = nullptr;
    QSpinBox *spinTimeDelay = nullptr;
    QComboBox *comboTimeUnits = nullptr;
    QPushButton *buttonCancelTimedStop = nullptr;
    QProgressBar *progressTimedStop = nullptr;
    QLabel *labelTimeRemaining = nullptr;
    QProgressBar *progressSamples = nullptr;
    QLabel *labelGatheringSamples = nullptr;
    QLabel *labelFinishing = nullptr;
    QLabel *labelFinishing_2 = nullptr;

    void setupUi(QFrame *frame)
    {
        frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        frame->setWindowTitle(RuntimeControlWidget::tr("Frame"));
        auto *horizontalLayout_2 = named(new QHBoxLayout(frame), "horizontalLayout_2");
        horizontalLayout_2->addLayout(setupLabels(frame));
        horizontalLayout_2->addItem(new QSpacerItem(30, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        stackedWidget = named(new QStackedWidget(frame), "stackedWidget");
        stackedWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        stackedWidget->setMinimumWidth(260);
        setupStopPages();
        setupProgressPages();
        horizontalLayout_2->addWidget(stackedWidget);
        stackedWidget->setCurrentIndex(PageStarting);
    }

    QVBoxLayout *setupLabels(QFrame *frame)
    {
        auto *verticalLayout_3 = named(new QVBoxLayout(), "verticalLayout_3");
        verticalLayout_3->setSpacing(5);
        verticalLayout_3->setContentsMargins(0, 0, 10, 0);
        labelProgramName = named(new ElidedLabel(RuntimeControlWidget::tr("</long/program/name/and/path>"), frame),
                                 "labelProgramName");
        verticalLayout_3->addWidget(labelProgramName);
        auto *gridLayout = named(new QGridLayout(), "gridLayout");
        gridLayout->setHorizontalSpacing(40);
        gridLayout->setVerticalSpacing(5);
        labelNumProcs = named(new ElidedLabel(RuntimeControlWidget::tr("128 processes"), frame), "labelNumProcs");
        labelNumSamples = named(new ElidedLabel(RuntimeControlWidget::tr("1024 samples"), frame), "labelNumSamples");
        labelStartTime =
            named(new ElidedLabel(RuntimeControlWidget::tr("Started on 14:32, 26 Jan "), frame), "labelStartTime");
        labelRuntime = named(new ElidedLabel(RuntimeControlWidget::tr("Runtime: 14 m"), frame), "labelRuntime");
        labelDelayedStart =
            named(new QLabel(RuntimeControlWidget::tr("Sampling starts at 0s"), frame), "labelDelayedStart");
        labelStopTime =
            named(new ElidedLabel(RuntimeControlWidget::tr("Ended on 14:46, 26 Jan"), frame), "labelStopTime");
        labelElapsedMergeTime =
            named(new ElidedLabel(RuntimeControlWidget::tr("Merge time: 36s"), frame), "labelElapsedMergeTime");
        labelElapsedMergeTime->setTextFormat(Qt::RichText);
        gridLayout->addWidget(labelNumProcs, 0, 0);
        gridLayout->addWidget(labelNumSamples, 0, 1);
        gridLayout->addWidget(labelStartTime, 1, 0);
        gridLayout->addWidget(labelRuntime, 1, 1);
        gridLayout->addWidget(labelDelayedStart, 2, 0);
        gridLayout->addWidget(labelStopTime, 3, 0);
        gridLayout->addWidget(labelElapsedMergeTime, 3, 1);
        verticalLayout_3->addLayout(gridLayout);
        return verticalLayout_3;
    }

    void setupStopPages()
    {
        QWidget *pageStopNow = page(stackedWidget, "pageStopNow");
        auto *verticalLayout_2 = named(new QVBoxLayout(pageStopNow), "verticalLayout_2");
        verticalLayout_2->setSpacing(2);
        verticalLayout_2->setContentsMargins(0, 0, 0, 0);
        buttonStop = named(new QPushButton(RuntimeControlWidget::tr("Stop and Analyze"), pageStopNow), "buttonStop");
        radioStopNow = named(new QRadioButton(RuntimeControlWidget::tr("Now"), pageStopNow), "radioStopNow");
        radioStopNow->setChecked(true);
        auto *horizontalLayout = named(new QHBoxLayout(), "horizontalLayout");
        radioTimedStop = named(new QRadioButton(RuntimeControlWidget::tr("After"), pageStopNow), "radioTimedStop");
        spinTimeDelay = named(new QSpinBox(pageStopNow), "spinTimeDelay");
        spinTimeDelay->setMaximum(99999999);
        spinTimeDelay->setValue(5);
        comboTimeUnits = named(new QComboBox(pageStopNow), "comboTimeUnits");
        comboTimeUnits->addItems({RuntimeControlWidget::tr("Seconds"), RuntimeControlWidget::tr("Minutes"),
                                  RuntimeControlWidget::tr("Hours")});
        comboTimeUnits->setCurrentIndex(1);
        horizontalLayout->addWidget(radioTimedStop);
        horizontalLayout->addWidget(spinTimeDelay);
        horizontalLayout->addWidget(comboTimeUnits);
        verticalLayout_2->addWidget(buttonStop);
        verticalLayout_2->addWidget(radioStopNow);
        verticalLayout_2->addLayout(horizontalLayout);

        QWidget *pageTimedStop = page(stackedWidget, "pageTimedStop");
        auto *verticalLayout = named(new QVBoxLayout(pageTimedStop), "verticalLayout");
        verticalLayout->setSpacing(2);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        buttonCancelTimedStop = named(new QPushButton(RuntimeControlWidget::tr("Cancel timed stop"), pageTimedStop),
                                      "buttonCancelTimedStop");
        progressTimedStop = named(new QProgressBar(pageTimedStop), "progressTimedStop");
        progressTimedStop->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        labelTimeRemaining =
            named(new QLabel(RuntimeControlWidget::tr("5 minutes remaining"), pageTimedStop), "labelTimeRemaining");
        verticalLayout->addWidget(buttonCancelTimedStop);
        verticalLayout->addWidget(progressTimedStop);
        verticalLayout->addWidget(labelTimeRemaining);
    }

    void setupProgressPages()
    {
        QWidget *pageSamples = page(stackedWidget, "pageSamples");
        auto *verticalLayout_4 = named(new QVBoxLayout(pageSamples), "verticalLayout_4");
        verticalLayout_4->setContentsMargins(0, 0, 0, 0);
        progressSamples = named(new QProgressBar(pageSamples), "progressSamples");
        labelGatheringSamples = named(new QLabel(RuntimeControlWidget::tr("Collecting data, please wait..."), pageSamples),
                                      "labelGatheringSamples");
        verticalLayout_4->addWidget(progressSamples);
        verticalLayout_4->addWidget(labelGatheringSamples);

        QWidget *pageFinishing = page(stackedWidget, "pageFinishing");
        auto *verticalLayout_5 = named(new QVBoxLayout(pageFinishing), "verticalLayout_5");
        verticalLayout_5->setContentsMargins(0, 0, 0, 0);
        labelFinishing = named(new QLabel(RuntimeControlWidget::tr("Finishing job..."), pageFinishing), "labelFinishing");
        verticalLayout_5->addWidget(labelFinishing);

        page(stackedWidget, "pageEmpty");

        QWidget *starting = page(stackedWidget, "page");
        auto *horizontalLayout_3 = named(new QHBoxLayout(starting), "horizontalLayout_3");
        labelFinishing_2 = named(new QLabel(RuntimeControlWidget::tr("Starting job..."), starting), "labelFinishing_2");
        horizontalLayout_3->addWidget(labelFinishing_2);
    }
};

RuntimeControlWidget::RuntimeControlWidget(QWidget *parent, const QString &programPath, int numProcesses,
                                           int delaySeconds, int stopAfterSeconds, SamplingRangeTexts texts)
    : QFrame(parent)
    , ui(std::make_unique<Form>())
    , numProcesses(numProcesses)
    , delaySeconds(delaySeconds)
    , stopAfterSeconds(stopAfterSeconds)
    , mTexts(texts)
{
    ui->setupUi(this);
    showPage(PageEmpty);
    ui->radioStopNow->click();
    ui->labelProgramName->setElideMode(Qt::ElideMiddle);
    ui->labelProgramName->setText(programPath);
    ui->labelNumSamples->clear();
    ui->labelRuntime->clear();
    ui->labelStopTime->clear();
    ui->labelElapsedMergeTime->clear();
    connect(ui->buttonStop, &QPushButton::clicked, this, &RuntimeControlWidget::stopButtonClicked);
    connect(ui->buttonCancelTimedStop, &QPushButton::clicked, this, &RuntimeControlWidget::cancelTimeDelayedStop);
    connect(ui->spinTimeDelay, QOverload<int>::of(&QSpinBox::valueChanged), ui->radioTimedStop, &QRadioButton::click);
    connect(ui->comboTimeUnits, QOverload<int>::of(&QComboBox::currentIndexChanged), ui->radioTimedStop,
            &QRadioButton::click);
    tick.setInterval(250);
    connect(&tick, &QTimer::timeout, this, &RuntimeControlWidget::update);
}

RuntimeControlWidget::~RuntimeControlWidget() = default;

void RuntimeControlWidget::setClock(std::unique_ptr<RuntimeControlClock> clock)
{
    if (clock)
        mClock = std::move(clock);
}

void RuntimeControlWidget::showPage(int index)
{
    ui->stackedWidget->setCurrentIndex(index);
}

QString RuntimeControlWidget::processWord(bool plural) const
{
    return Nomenclature::processesTerm(false, plural, false, true);
}

qint64 RuntimeControlWidget::collectionSeconds() const
{
    if (mCollectionStartMs < 0)
        return -1;
    return (mClock->elapsedMilliseconds() - mCollectionStartMs) / 1000;
}

void RuntimeControlWidget::profilingStarted()
{
    mState = Profiling;
    mTimedStopRequested = false;
    startTime = mClock->now();
    ui->labelStartTime->setText(tr("Started on ", "time") + startTime.toString(Qt::TextDate));
    profilingProgressChanged(numProcesses);
    showPage(PageStopNow);
    ui->labelDelayedStart->setVisible(delaySeconds != 0);
    if (stopAfterSeconds != 0) {
        ui->buttonCancelTimedStop->setText(tr("Stop and Analyse"));
        ui->buttonCancelTimedStop->setEnabled(true);
        ui->comboTimeUnits->setEnabled(false);
        ui->spinTimeDelay->setEnabled(false);
        setTimeDelayedStop(stopAfterSeconds);
    }
    refreshSamplingRange();
    tick.start();
}

void RuntimeControlWidget::profilingProgressChanged(int numRunningProcs)
{
    ui->labelNumProcs->setText(
        tr("%1 / %2 %3 running").arg(QString::number(numRunningProcs), QString::number(numProcesses), processWord(true)));
}

void RuntimeControlWidget::stopButtonClicked()
{
    if (ui->radioStopNow->isChecked()) {
        ui->buttonStop->setEnabled(false);
        ui->buttonStop->setText(tr("Stopping..."));
        ui->radioStopNow->setEnabled(false);
        ui->comboTimeUnits->setEnabled(false);
        ui->radioTimedStop->setEnabled(false);
        ui->spinTimeDelay->setEnabled(false);
        emit stopProfiling();
    } else if (ui->radioTimedStop->isChecked()) {
        int delay = ui->spinTimeDelay->value();
        const QString unit = ui->comboTimeUnits->currentText().toLower();
        if (unit == tr("minutes"))
            delay *= 60;
        else if (unit == tr("hours"))
            delay *= 3600;
        setTimeDelayedStop(delay);
    } else {
        qWarning("RuntimeControlWidget::stopButtonClicked(): No known radio button selected; how did you do that?");
    }
}

void RuntimeControlWidget::setTimeDelayedStop(int delay)
{
    stopTime = mClock->now().addSecs(delay);
    ui->progressTimedStop->setMinimum(0);
    ui->progressTimedStop->setValue(0);
    ui->progressTimedStop->setMaximum(delay);
    ui->labelTimeRemaining->setText(tr("%1 remaining").arg(formatSeconds(delay)));
    showPage(PageTimedStop);
    refreshSamplingRange();
}

void RuntimeControlWidget::cancelTimeDelayedStop()
{
    if (stopAfterSeconds != 0) {
        // The button reads "Stop and Analyse" and the now-radio is still
        // selected, so this stops at once.
        stopButtonClicked();
    } else {
        stopTime = QDateTime();
        if (mState == Profiling)
            showPage(PageStopNow);
    }
    refreshSamplingRange();
}

void RuntimeControlWidget::update()
{
    if (mState == Profiling) {
        const QDateTime now = mClock->now();
        ui->labelStopTime->setText(tr("Elapsed time: %0").arg(formatSeconds(startTime.secsTo(now))));
        if (stopTime.isValid()) {
            const qint64 remaining = qMax<qint64>(0, now.secsTo(stopTime));
            ui->progressTimedStop->setValue(int(ui->progressTimedStop->maximum() - remaining));
            ui->labelTimeRemaining->setText(tr("%1 remaining").arg(formatSeconds(remaining)));
            if (remaining == 0) {
                ui->buttonCancelTimedStop->setEnabled(false);
                ui->buttonCancelTimedStop->setText(tr("Stopping..."));
                // A configured stop time is carried out by the session's own
                // stop offset; only the user's timed stop is asked for here.
                if (stopAfterSeconds == 0 && !mTimedStopRequested) {
                    mTimedStopRequested = true;
                    emit stopProfiling();
                }
            }
        }
    } else if (mState == Analysing || mState == CollectingSamples) {
        ui->labelElapsedMergeTime->setText(tr("Collection time: %0").arg(formatSeconds(qMax<qint64>(0, collectionSeconds()))));
    }
}

void RuntimeControlWidget::profilingStopped()
{
    mState = NotRunning;
    const QDateTime now = mClock->now();
    const qint64 runtime = startTime.secsTo(now);
    QString text = tr("Runtime: ") + formatSeconds(runtime);
    if (runtime > 59)
        text += tr(" (%0)").arg(formatHoursMinutesSeconds(runtime));
    ui->labelRuntime->setText(text);
    ui->labelStopTime->setText(tr("Stopped on ", "time") + now.toString(Qt::TextDate));
    ui->progressSamples->setValue(0);
    ui->labelGatheringSamples->setText(tr("Preparing collection of samples..."));
    showPage(PageSamples);
    tick.stop();
    refreshSamplingRange();
}

void RuntimeControlWidget::analysisProgressChanged(int numWaitingToStartAnalysis, int analysisProgress)
{
    if (mCollectionStartMs < 0 && mState == NotRunning) {
        mCollectionStartMs = mClock->elapsedMilliseconds();
        mState = Analysing;
        ui->labelGatheringSamples->setText(tr("Loading samples and libraries..."));
        ui->progressSamples->setRange(0, 0);
    }
    if (mState != Analysing)
        return;
    if (numWaitingToStartAnalysis != 0) {
        ui->labelNumSamples->setText(tr("Waiting on data from ")
                                     + pluralText(numWaitingToStartAnalysis, tr("%1 ") + processWord(false),
                                                  tr("%1 ") + processWord(true)));
    } else {
        ui->labelNumSamples->clear();
        ui->labelGatheringSamples->setText(tr("Analysing program..."));
        ui->progressSamples->setMaximum(100);
        ui->progressSamples->setValue(analysisProgress);
    }
}

void RuntimeControlWidget::gatherSamplesStarted(int numSamples, int numSamplesRecorded)
{
    mState = CollectingSamples;
    ui->labelGatheringSamples->setText(tr("Collecting and merging samples..."));
    ui->labelNumSamples->setText(pluralText(numSamplesRecorded, tr("%0 sample"), tr("%0 samples")));
    showPage(PageSamples);
    ui->progressSamples->setRange(0, numSamples);
    ui->progressSamples->setValue(0);
    tick.start();
}

void RuntimeControlWidget::gatherSamplesProgressChanged(int progress)
{
    ui->progressSamples->setValue(progress);
}

void RuntimeControlWidget::gatherComplete()
{
    mState = CollectionComplete;
    ui->labelGatheringSamples->clear();
    showPage(PageFinishing);
    const qint64 seconds = collectionSeconds();
    ui->labelElapsedMergeTime->setText(seconds < 0 ? QString() : tr("Collection time: %0").arg(formatSeconds(seconds)));
    ui->labelNumProcs->setText(
        pluralText(numProcesses, tr("%1 ") + processWord(false), tr("%1 ") + processWord(true)));
    tick.stop();
}

void RuntimeControlWidget::programTerminated()
{
    switch (mState) {
    case Profiling:
        profilingStopped();
        showPage(PageEmpty);
        ui->labelElapsedMergeTime->setText(tr("Error while running"));
        break;
    case Analysing:
    case CollectingSamples:
        gatherComplete();
        showPage(PageEmpty);
        ui->labelElapsedMergeTime->setText(tr("Error collecting data"));
        break;
    case CollectionComplete:
        showPage(PageEmpty);
        break;
    default:
        break;
    }
}

void RuntimeControlWidget::warnNoMpiWrapper()
{
    warningBox(this, MorvaneTool::currentProductName(),
               tr("The MPI wrapper library was not loaded. MPI performance may be significantly impaired."));
}

void RuntimeControlWidget::refreshSamplingRange()
{
    const qint64 untilStop = stopTime.isValid() ? qMax<qint64>(0, startTime.secsTo(stopTime)) : 0;
    const SamplingRangeTextFunction text = mState == Profiling ? mTexts.running : mTexts.past;
    if (!text)
        return;
    ui->labelDelayedStart->setText(
        text(delaySeconds != 0, unsigned(delaySeconds), untilStop > 0, unsigned(untilStop), false));
}
