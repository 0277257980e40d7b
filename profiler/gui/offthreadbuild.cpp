#include "profiler/gui/offthreadbuild.h"

#include "common/tasks/gui/progresswidget.h"
#include "gui/windowsystemcatchup.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>

#include <exception>
#include <system_error>

namespace {

// What the user does to a widget with the mouse, the keyboard, a pen, a
// finger or the window's close button.
bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

} // namespace

OffThreadBuild::OffThreadBuild(QList<QPointer<QWidget>> inputReceivers)
    : m_inputReceivers(std::move(inputReceivers))
{
}

OffThreadBuild::~OffThreadBuild()
{
    waitForJob();
}

void OffThreadBuild::run(const std::function<void()> &job)
{
    QEventLoop loop;
    std::exception_ptr thrown;
    try {
        m_worker = std::thread([&job, &thrown, &loop] {
            try {
                job();
            } catch (...) {
                thrown = std::current_exception();
            }
            // Queued: the loop may not run yet, and it ends on its own thread.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    } catch (const std::system_error &) {
        job();
        return;
    }
    QCoreApplication *application = QCoreApplication::instance();
    if (application)
        application->installEventFilter(this);
    // The progress rows' own runs of the events, without the user's input,
    // would keep a click back until the job is over.
    const ProgressWidget::EventLoopRuns loopRuns;
    loop.exec();
    // What the user did before the job ended counts: a Cancel the window
    // system has not handed over yet cancels it.
    if (application) {
        WindowSystemCatchUp::catchUp();
        application->removeEventFilter(this);
    }
    // The thread's end makes all it built visible here.
    waitForJob();
    if (thrown)
        std::rethrow_exception(thrown);
}

void OffThreadBuild::runEvents()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    application->installEventFilter(this);
    {
        const ProgressWidget::EventLoopRuns loopRuns;
        WindowSystemCatchUp::runEvents();
    }
    application->removeEventFilter(this);
}

void OffThreadBuild::waitForJob()
{
    if (m_worker.joinable())
        m_worker.join();
}

bool OffThreadBuild::reachesReceiver(const QWidget *widget) const
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        for (const QPointer<QWidget> &receiver : m_inputReceivers)
            if (receiver && receiver == w)
                return true;
    return false;
}

bool OffThreadBuild::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (!isUserInput(type))
        return false;
    // A shortcut goes to its action or shortcut object, never a receiver.
    if (type == QEvent::Shortcut)
        return true;
    // Only what the user did: the program's own close of a window, say,
    // still works. A window's input reaches its widgets through this filter
    // again.
    const bool fromUser = event->spontaneous() || type == QEvent::ShortcutOverride;
    if (!fromUser || !watched->isWidgetType())
        return false;
    if (reachesReceiver(static_cast<QWidget *>(watched)))
        return false;
    if (type == QEvent::Close)
        event->ignore();
    else if (type == QEvent::ShortcutOverride)
        event->accept(); // taken here, so no shortcut fires either
    return true;
}
