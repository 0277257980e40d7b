#pragma once

// The GPU thread selector: a one-line bar with the block and thread
// coordinates of the current process's current GPU thread in six spin
// boxes, bounded by the current kernel's launch dimensions. Spin boxes
// whose value differs from the current GPU thread show the changed look;
// Go (or Enter in a spin box) asks the backend for that GPU thread ("set
// gpu thread") and the merged answer ("set cuda thread") is logged, moves
// the focus to the process that has the thread, or is reported as error
// 1058, falling back to the previous GPU thread.
//
// The kernel progress view uses selectKernel and selectGpuThreadAtProgress.

#include "gui/actorbase.h"
#include "protocol/commands/commandargs.h"
#include "protocol/replies/gputhreadidx.h"

#include <QWidget>

class Action;
class Command;
class CustomSpinBox;
class ElidedLabel;
class QLabel;
class QPushButton;
class Response;
class ThreadsResponse;

class GpuThreadWidget : public QWidget, public ActorBase
{
    Q_OBJECT
    Q_DISABLE_COPY(GpuThreadWidget)

public:
    explicit GpuThreadWidget(QWidget *parent = nullptr);
    ~GpuThreadWidget() override;

    // Shows the GPU state of a threads reply (null changes nothing).
    void setThreads(ThreadsResponse *threads);
    void showThread(const GpuThreadIdx &index);
    GpuThreadIdx spinnerThread() const;
    // Asks for the GPU thread of the kernel (an unset index lets the
    // backend choose); true when the current process could switch at once.
    bool selectGpuThread(const QString &kernel, const GpuThreadIdx &index);
    // Asks for the GPU thread at a progress position (0..999) of the kernel.
    bool selectGpuThreadAtProgress(const QString &kernel, const DimensionMap &dimensions, int progress);
    bool selectKernel(const QString &kernel);
    Action *newSetGpuThreadAction();

    GpuThreadIdx currentThread() const { return mCurrentThread; }
    GpuThreadIdx previousThread() const { return mPreviousThread; }

public slots:
    void updateValueWatcher();
    void clear();
    void goButtonClicked();
    void checkSpinnersShowCurrentThread();
    void setGpuThreadResponseReceived(Command *command, Response *response);

signals:
    void threadChanged();
    void gpuThreadChanged();
    void launchAssistant(const QString &page);

private:
    void buildForm();
    void setMaxima(const GpuThreadIdx &dimensions);
    QString labelText(ThreadsResponse *threads) const;
    void logSelection(const GpuThreadIdx &thread, int rank);
    CustomSpinBox *spinner(int axis) const { return mSpinners[axis]; }

    ElidedLabel *mGpuThreadsLabel = nullptr;
    QLabel *mBlockLabel = nullptr;
    QLabel *mThreadLabel = nullptr;
    CustomSpinBox *mSpinners[6] = {};
    QPushButton *mChangeThreadButton = nullptr;
    QLabel *mInfoLabel = nullptr;
    bool mUpdatingSpinners = false;
    GpuThreadIdx mCurrentThread;
    GpuThreadIdx mPreviousThread;
};
