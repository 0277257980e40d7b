#pragma once

// The steps of a session's shutdown as a check list: a tick for each step
// done, a mark on the step under way, and Terminate, which the far side
// enables when the job's launcher does not exit by itself. Without a
// launcher the third row (waiting for it) and Terminate are hidden.

#include <QDialog>
#include <QPixmap>
#include <QString>

class QLabel;
class QPushButton;

class ShutdownProgressDialog : public QDialog
{
    Q_OBJECT

public:
    using QDialog::done;
    static constexpr int StepCount = 4;

    explicit ShutdownProgressDialog(QWidget *parent = nullptr);
    ~ShutdownProgressDialog() override;

    void setLauncherName(const QString &name);
    // Rows before `step` get the tick, row `step` the current-step mark;
    // later rows keep their icon.
    void showStepsCompleted(int step);

    // What the rows show, for the views that follow the dialog.
    bool isStepTicked(int row) const;
    bool isStepCurrent(int row) const;
    QPushButton *terminateButton() const { return mTerminateButton; }
    QString launcherText() const;

signals:
    void terminate();

public slots:
    void setTerminateEnabled(bool enabled);
    void terminateClicked();
    void done();

private:
    enum class Mark { Empty, Current, Ticked };
    void setMark(int row, Mark mark);

    QPixmap mTick;
    QPixmap mCurrent;
    QPixmap mEmpty;
    QLabel *mIcons[StepCount] = {};
    Mark mMarks[StepCount] = {Mark::Empty, Mark::Empty, Mark::Empty, Mark::Empty};
    QLabel *mLauncherLabel = nullptr;
    QPushButton *mTerminateButton = nullptr;
};
