#pragma once

// The page the profiler window shows in place of its views while a profile
// file is read or written and while the merged trees of the profile are
// built: the console lines of the work, four progress bars (the file, the
// source-file search, and the two stages of the tree build) and Cancel.

#include <QWidget>

#include <memory>

class ConsoleProgressBar;
class MultiSamplePSVModelProgress;
class ProgressObject;
class ProgressWidget;
class QPushButton;
class QTextEdit;

class LoadOrqFilePage : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(LoadOrqFilePage)

public:
    // `console`: mirror the bars on standard output (an unattended export
    // on a terminal), as ConsoleProgressBar lines.
    LoadOrqFilePage(QWidget *parent, bool console);
    ~LoadOrqFilePage() override;

    bool cancelled() const { return mCancelled; }
    QString consoleText() const;

public slots:
    void setLoadFileProgress(ProgressObject *progress);
    void setSearchForSourcesProgress(ProgressObject *progress);
    void setMultiSamplePSVModelProgress(MultiSamplePSVModelProgress *progress);
    // Task 0 lists the source directories, task 1 searches for files;
    // other tasks are not shown. Cancel cancels a task whose progress is a
    // started task's (TaskProgress).
    void setProjectFilesIndexProgress(int task, ProgressObject *progress);
    void cancelButtonClicked();

signals:
    void requestCancelLoadOrqFile();
    void abortedAndErrorDisplayed();

private:
    void followConsoleText(ProgressObject *progress);

    QTextEdit *mConsoleText = nullptr;
    ProgressWidget *mFileProgress = nullptr;
    ProgressWidget *mSourcesProgress = nullptr;
    ProgressWidget *mAggregateProgress = nullptr;
    ProgressWidget *mCalculateProgress = nullptr;
    QPushButton *mCancelButton = nullptr;
    bool mCancelled = false;
    std::unique_ptr<ConsoleProgressBar> mFileConsole;
    std::unique_ptr<ConsoleProgressBar> mSourcesConsole;
    std::unique_ptr<ConsoleProgressBar> mAggregateConsole;
    std::unique_ptr<ConsoleProgressBar> mCalculateConsole;
};
