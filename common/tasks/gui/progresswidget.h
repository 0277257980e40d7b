#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class ProgressObject;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QStackedWidget;

// One row of progress: a finished (tick) or aborted (cross) mark, a bold
// please-wait text, a status text and a progress bar, following a
// ProgressObject that it holds only weakly.
class ProgressWidget : public QWidget
{
    Q_OBJECT

public:
    ProgressWidget(ProgressObject *progress, QWidget *parent = nullptr);
    // A widget whose please-wait line is the owner's text; its status text
    // elides on the left.
    ProgressWidget(const QString &pleaseWaitText, QWidget *parent = nullptr);
    ~ProgressWidget() override;

    void setProgressObject(ProgressObject *progress);
    // A null text lets the please-wait line follow the object again.
    void setFixedPleaseWaitText(const QString &text);
    void clear();
    // Processes pending events except user input; a nested call does nothing.
    void processPendingEvents();

    ProgressObject *progressObject() const { return m_progress.data(); }

signals:
    void abortedAndErrorDisplayed();

public slots:
    void updateProgress(bool processEventLoop = true);
    void updateRunningStatus(bool processEventLoop = true);
    void updateProgressBar(int value, bool processEventLoop = true);
    void updateStatusText(const QString &text, bool processEventLoop = true);
    void updatePleaseWaitText(const QString &text, bool processEventLoop = true);
    void updateAborted(bool processEventLoop = true);

private:
    struct Form;
    void setupForm();

    std::unique_ptr<Form> m_form;
    QPointer<ProgressObject> m_progress;
    bool m_processingEvents = false;
    bool m_fixedPleaseWaitText = false;
};
