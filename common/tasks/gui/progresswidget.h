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
//
// The row's widgets sit in an inner widget of their own, so that a new text
// lays out this row alone: the layout around the row is asked again only
// when the row's size hints change (a status text of the same width, the
// usual report, changes no hint of the row).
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
    // Processes pending events except user input; a nested call does
    // nothing, and neither does a call while an EventLoopRuns lives.
    void processPendingEvents();

    // While one lives, the GUI thread waits for a job on another thread in
    // an event loop of its own, which repaints the rows and takes the
    // user's input: a row then runs no events itself, as such a run would
    // hold the input back until after the job. Scopes nest. GUI thread only.
    class EventLoopRuns
    {
    public:
        EventLoopRuns();
        ~EventLoopRuns();
        Q_DISABLE_COPY(EventLoopRuns)
    };

    ProgressObject *progressObject() const { return m_progress.data(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

signals:
    void abortedAndErrorDisplayed();

public slots:
    void updateProgress(bool processEventLoop = true);
    void updateRunningStatus(bool processEventLoop = true);
    void updateProgressBar(int value, bool processEventLoop = true);
    void updateStatusText(const QString &text, bool processEventLoop = true);
    void updatePleaseWaitText(const QString &text, bool processEventLoop = true);
    void updateAborted(bool processEventLoop = true);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Form;
    // What the layout around the row reads of it.
    struct Hints
    {
        QSize size;
        QSize minimum;
        bool heightForWidth = false;
        bool operator==(const Hints &other) const
        {
            return size == other.size && minimum == other.minimum && heightForWidth == other.heightForWidth;
        }
    };
    void setupForm();
    // Shows the object's please-wait texts as they change.
    void followPleaseWaitText();
    Hints bodyHints() const;
    void rowLaidOut();

    std::unique_ptr<Form> m_form;
    QPointer<ProgressObject> m_progress;
    bool m_processingEvents = false;
    bool m_fixedPleaseWaitText = false;
    QMetaObject::Connection m_pleaseWaitConnection;
    // The hints as last read (by the layout around the row) and as they
    // were when the row was last laid out: the layout around is asked again
    // when the row's hints differ from either.
    mutable Hints m_readHints;
    Hints m_laidOutHints;
};
