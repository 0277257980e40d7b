#include "profiler/gui/stacks/multisamplepsvmodelprogresswidget.h"

#include "common/tasks/gui/progresswidget.h"
#include "common/tasks/progressobject.h"
#include "config/morvanetool.h"
#include "gui/guiworkpace.h"
#include "gui/offlinewatchdog.h"
#include "gui/windowgrowth.h"
#include "gui/windowsystemcatchup.h"
#include "profiler/data/profile/merged/multisamplepsvmodelprogress.h"
#include "profiler/gui/widgets/consoleprogressbar.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

constexpr int showDelayMs = 500;
// How long a show waits for the window system to put the window on the
// screen: a round trip to the window manager takes milliseconds; a window
// system that never shows it (the window on a desktop not in view) costs
// this once.
constexpr int exposureWaitMs = 1000;

// Ends `loop` once `window` is on the screen (exposed).
class ExposureWatch : public QObject
{
public:
    ExposureWatch(QWindow *window, QEventLoop *loop) : m_window(window), m_loop(loop)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The window is exposed before the event reaches it; the event
        // then paints it, before the loop returns.
        if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed())
            m_loop->quit();
        return false;
    }

private:
    QWindow *m_window;
    QEventLoop *m_loop;
};

} // namespace

MultiSamplePSVModelProgressWidget::MultiSamplePSVModelProgressWidget(MultiSamplePSVModelProgress *progress,
                                                                     QWidget *parent, bool consoleEcho)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MultiSamplePSVModelProgressWidget"));
    // An unattended run must not take this window for one waiting on a user.
    OfflineWatchdog::exclude(this);

    ProgressObject *adding = progress ? progress->samplesProgress() : nullptr;
    ProgressObject *restructuring = progress ? progress->calculatingProgress() : nullptr;
    m_firstRow = std::make_unique<ProgressWidget>(adding, this);
    m_secondRow = std::make_unique<ProgressWidget>(restructuring, this);
    m_viewsRow = std::make_unique<ProgressWidget>(progress ? progress->viewsProgress() : nullptr, this);
    m_firstEcho = std::make_unique<ConsoleProgressBar>(consoleEcho);
    m_firstEcho->watch(adding);
    m_secondEcho = std::make_unique<ConsoleProgressBar>(consoleEcho);
    m_secondEcho->watch(restructuring);

    m_cancelButton = new QPushButton(tr("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("MultiSamplePSVModelProgressWidget::cancelButton"));
    if (progress) {
        connect(m_cancelButton, &QPushButton::clicked, progress, &MultiSamplePSVModelProgress::cancel);
        connect(m_cancelButton, &QPushButton::clicked, m_cancelButton, [button = m_cancelButton] {
            button->setEnabled(false);
        });
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_firstRow.get());
    layout->addWidget(m_secondRow.get());
    layout->addWidget(m_viewsRow.get());
    layout->addLayout(buttons);
    layout->addStretch(5);

    setWindowTitle(MorvaneTool::currentProductName());
    setWindowModality(Qt::ApplicationModal);
    // A title and nothing to close, minimise or maximise it with.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);

    m_showTimer.setInterval(showDelayMs);
    m_showTimer.setSingleShot(true);
    // Never before the half second is up.
    m_showTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_showTimer, &QTimer::timeout, this, &MultiSamplePSVModelProgressWidget::showPainted);

    if (progress)
        connect(progress, &MultiSamplePSVModelProgress::guiUpdateStepped, this,
                &MultiSamplePSVModelProgressWidget::showIfDue);
    if (progress)
        connect(progress, &QObject::destroyed, this, &MultiSamplePSVModelProgressWidget::deleteLater);
    else
        deleteLater();
}

MultiSamplePSVModelProgressWidget::~MultiSamplePSVModelProgressWidget()
{
    // The rows first, then the echoes; the timer goes last.
    m_firstRow.reset();
    m_secondRow.reset();
    m_viewsRow.reset();
    m_firstEcho.reset();
    m_secondEcho.reset();
}

void MultiSamplePSVModelProgressWidget::startTimer()
{
    m_sinceStart.start();
    m_showTimer.start();
}

void MultiSamplePSVModelProgressWidget::showIfDue()
{
    if (!isVisible()) {
        if (!m_showTimer.isActive() || !m_sinceStart.isValid() || m_sinceStart.elapsed() < showDelayMs)
            return;
        m_showTimer.stop();
        if (!showPainted())
            return;
    }
    // The window system's answer to the show (its exposure) and the rows'
    // repaints come between the stages and the steps of their work only;
    // where the update runs the events itself, with the user's input to
    // this window, it does so after.
    if (!GuiWorkPace::isPaced())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool MultiSamplePSVModelProgressWidget::showPainted()
{
    // The rows' texts were set while the window was not shown: sized from
    // what its layouts kept of them, it would show too narrow and grow as
    // soon as it is on the screen, the new part unpainted. It keeps the
    // centre it was placed at.
    layOutWhileHidden(this);
    const QPoint centre = geometry().center();
    adjustSize();
    move(centre.x() - width() / 2, centre.y() - height() / 2);
    show();
    // Until the window system answers the show with the window's exposure,
    // the window manager's frame would stand on the screen empty, for as
    // long as the work on the GUI thread runs no events. The wait runs the
    // events but the user's input.
    const QPointer<MultiSamplePSVModelProgressWidget> self(this);
    QWindow *window = windowHandle();
    if (window && !window->isExposed()) {
        QEventLoop loop;
        ExposureWatch watch(window, &loop);
        QTimer::singleShot(exposureWaitMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!self)
            return false;
    }
    repaint();
    // And what the window system said of the window meanwhile (the window
    // manager's placing, its requests to be told of the next paint, a
    // second exposure) is answered, and the paint has reached the screen,
    // before the work goes on: the reader of its events may hand them over
    // late on a busy machine.
    WindowSystemCatchUp::catchUp(QEventLoop::ExcludeUserInputEvents);
    return bool(self);
}

void MultiSamplePSVModelProgressWidget::deleteLater()
{
    m_showTimer.stop();
    // The build is over: the window leaves the screen now, not when its
    // deletion comes round (a nested event loop may hold that off), and
    // with it the modality that would keep other windows from taking
    // their turn meanwhile.
    hide();
    QObject::deleteLater();
}

void MultiSamplePSVModelProgressWidget::closeEvent(QCloseEvent *event)
{
    // The window goes with its progress object only (it lives only while
    // the build runs, which its Cancel ends early).
    event->ignore();
}
