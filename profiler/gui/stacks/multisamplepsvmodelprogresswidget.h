#pragma once

// The small modal window that follows one build of a selection's merged
// trees: a row for adding the sample windows and one for restructuring the
// tree, echoed to the terminal during an unattended export when asked, a
// row for the views' update that follows the build (the rows the views
// record and open again), and Cancel, which cancels the build (the
// selection keeps its previous views) or, once the views take the new
// trees, ends their opening of the rows that were open (the chosen row
// stays chosen). It shows itself only when the rebuild is still running
// half a second after startTimer(): from its timer while the trees are
// built on their thread, and at each stage of the views' update and each
// step of its work, which runs on the GUI thread; either way it is painted
// as it first appears, never an empty frame. It cannot be closed from its
// title bar and deletes itself when the progress object goes.

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <memory>

class ConsoleProgressBar;
class MultiSamplePSVModelProgress;
class ProgressWidget;
class QPushButton;

class MultiSamplePSVModelProgressWidget : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(MultiSamplePSVModelProgressWidget)

public:
    // consoleEcho: also print both stages to standard output.
    MultiSamplePSVModelProgressWidget(MultiSamplePSVModelProgress *progress, QWidget *parent, bool consoleEcho);
    ~MultiSamplePSVModelProgressWidget() override;

    ProgressWidget *firstRow() const { return m_firstRow.get(); }
    ProgressWidget *secondRow() const { return m_secondRow.get(); }
    ProgressWidget *viewsRow() const { return m_viewsRow.get(); }
    QPushButton *cancelButton() const { return m_cancelButton; }
    bool isShowPending() const { return m_showTimer.isActive(); }

public slots:
    // Shows the window once the build has run for 500 ms.
    void startTimer();
    // Stops a pending show, hides the window and schedules its deletion.
    void deleteLater();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Shown and painted now when the half second is up while the views are
    // updated, whose stages run no events in between.
    void showIfDue();
    // Shows the window and returns once it is on the screen and painted (or
    // the window system has not shown it within a second); false when the
    // window went meanwhile.
    bool showPainted();

    QTimer m_showTimer;
    QElapsedTimer m_sinceStart;
    std::unique_ptr<ProgressWidget> m_firstRow;
    std::unique_ptr<ProgressWidget> m_secondRow;
    std::unique_ptr<ProgressWidget> m_viewsRow;
    std::unique_ptr<ConsoleProgressBar> m_firstEcho;
    std::unique_ptr<ConsoleProgressBar> m_secondEcho;
    QPushButton *m_cancelButton = nullptr;
};
