/*
 * Turns each reported exception into a box and, for a critical one, a delayed session restart.
 * showError() and showErrorWithDetails() complete a copy of the record, so that it has both a
 * plain and an HTML message, and hand it to showRecord(). That method settles console output
 * first, then the restart, then the box, so an early return can skip a later stage but not undo an
 * earlier one. m_dialogs holds guarded pointers: a box destroyed elsewhere reads as null.
 */
#include "common/errors/gui/guiexceptionhandler.h"

#include "common/envswitches.h"
#include "common/errors/consoleexceptionhandler.h"
#include "common/errors/gui/parallelmessagebox.h"
#include "common/texthelpers.h"
#include "config/morvanetool.h"
#include "debugger/model/vsystem2.h"
#include "gui/mainwindow.h"
#include "gui/offlinesupport.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

namespace {

// Shared by every GUI handler.
int s_handlingDepth = 0;
// One handler's clear() resets this for all of them.
bool s_exceptionReported = false;

const int RestartDelayMs = 2000;

} // namespace

GuiExceptionHandler::GuiExceptionHandler(bool interactive, QWidget *parent)
    : ExceptionHandler(interactive, parent), m_parentWidget(parent)
{
}

GuiExceptionHandler::~GuiExceptionHandler() = default;

bool GuiExceptionHandler::isHandlingException()
{
    return s_handlingDepth > 0;
}

bool GuiExceptionHandler::wasExceptionReported()
{
    return s_exceptionReported;
}

void GuiExceptionHandler::handleException(Exception *e)
{
    // Only the outermost report signals. With one report nested in another the depth runs 0, 1, 2,
    // 1, 0, and listeners get a single active(true) and a single active(false).
    if (s_handlingDepth == 0)
        emit active(true);
    s_exceptionReported = true;
    ++s_handlingDepth;
    ExceptionHandler::handleException(e);
    --s_handlingDepth;
    if (s_handlingDepth == 0)
        emit active(false);
}

void GuiExceptionHandler::clear()
{
    m_dialogs.clear();
    m_restartPending = false;
    s_exceptionReported = false;
}

void GuiExceptionHandler::removeDialog(QString key)
{
    // A box forgotten by clear() may be deleted after a new box took its
    // key: its farewell must not drop the new one.
    const QObject *box = sender();
    const auto it = m_dialogs.constFind(key);
    if (it == m_dialogs.constEnd())
        return;
    // A direct call has no sender and drops the key whatever it holds. An entry whose box is
    // already gone is dropped too.
    if (!box || it.value().isNull() || it.value().data() == box)
        m_dialogs.remove(key);
}

void GuiExceptionHandler::delayedRestartSession()
{
    // Critical errors at 0, 500 and 1900 ms give one restart, at 2000 ms, if clear() does not come
    // between.
    if (m_restartPending)
        return;
    m_restartPending = true;
    QTimer::singleShot(RestartDelayMs, Qt::PreciseTimer, this, &GuiExceptionHandler::restartSessionNow);
}

void GuiExceptionHandler::restartSessionNow()
{
    emit restartSession();
    // Reset after the signal, so a critical error raised by a directly connected receiver does not
    // schedule another restart.
    m_restartPending = false;
}

ParallelMessageBox *GuiExceptionHandler::dialog(const QString &key) const
{
    return m_dialogs.value(key).data();
}

void GuiExceptionHandler::showError(const Exception &e, const ExceptionUiInfo &info)
{
    ExceptionUiInfo copy = info;
    // fill() shows only htmlMessage, while showRecord() takes the key from message, so both must
    // be set.
    copy.htmlMessage = copy.message;
    showRecord(e, copy);
}

void GuiExceptionHandler::showErrorWithDetails(const Exception &e, const ExceptionUiInfo &info)
{
    ExceptionUiInfo copy = info;
    // Without this plain text showRecord() could find an empty message and show no box.
    copy.message = htmlParagraphsToText(copy.htmlMessage);
    showRecord(e, copy);
}

QList<ParallelMessageBox *> GuiExceptionHandler::openDialogs() const
{
    QList<ParallelMessageBox *> boxes;
    for (const QPointer<ParallelMessageBox> &box : m_dialogs) {
        if (box)
            boxes << box.data();
    }
    return boxes;
}

QString GuiExceptionHandler::messageKey(const QString &message)
{
    static const QRegularExpression doubleQuoted(QStringLiteral("\"[^\"]+\""));
    static const QRegularExpression singleQuoted(QStringLiteral("'[^']+'"));
    // Cannot open "a.c", followed by a line break and a hint, gives the key "Cannot open " with
    // its trailing space. An empty pair of quotes stays, since the patterns need a character
    // inside.
    QString key = message.section(QLatin1Char('\n'), 0, 0);
    key.remove(doubleQuoted);
    key.remove(singleQuoted);
    return key;
}

QWidget *GuiExceptionHandler::boxParent() const
{
    VSystem2 *system = VSystem2::instance();
    QWidget *widget = nullptr;
    if (system && system->isStartupComplete())
        widget = QApplication::activeWindow();
    else
        widget = MainWindow::instance();
    if (!widget)
        return m_parentWidget;
    // Climbs from a dialog or popup to the plain window below it. Qt deletes children with their
    // parent, so a box parented to a short-lived dialog would vanish with it.
    while (widget->windowType() != Qt::Window && widget->parentWidget())
        widget = widget->parentWidget()->window();
    return widget;
}

void GuiExceptionHandler::fill(ParallelMessageBox *box, const ExceptionUiInfo &info)
{
    const QMessageBox::Icon icon = info.type == CriticalType ? QMessageBox::Critical
        : info.type == WarningType                           ? QMessageBox::Warning
                                                             : QMessageBox::Information;
    // Must come before addExtraButton(): setMessage() puts back the OK button, which the extra
    // button replaces with Cancel.
    box->setMessage(info.htmlMessage, icon);
    if (!info.details.isEmpty())
        box->setDetails(info.details);
    if (!info.extraButtonText.isNull()) {
        box->addExtraButton(info.extraButtonText);
        if (info.extraButtonSignal)
            connect(box, SIGNAL(extraButtonClicked(QString)), this, info.extraButtonSignal);
    }
    box->setHelpLink(info.helpPage);
}

void GuiExceptionHandler::showRecord(const Exception &e, const ExceptionUiInfo &info)
{
    // In an unattended run a consideration does get a box, and closing that box logs it.
    const bool consoleOnly = info.type == ConsiderationType && !OfflineSupport::isOffline();
    if (envIsEnabled(envSwitchName("SHOW_CONSOLE_EXCEPTIONS")) || consoleOnly)
        ConsoleExceptionHandler::printError(e, info);
    if (consoleOnly)
        return;

    if (info.type == CriticalType) {
        VSystem2 *system = VSystem2::instance();
        const bool debuggerSource = e.isDebuggerError();
        // A manually launched job's own start-up error: the user deals with
        // the job, there is nothing to restart.
        if (system && (system->isManualLaunch() || system->isStartupComplete()) && debuggerSource
            && !e.hasProcesses() && e.manualLaunch()) {
            // Leaves before the box as well as before the restart.
            return;
        }
        MorvaneTool *tool = MorvaneTool::current();
        const bool debuggersOwnSession =
            tool && tool->isDebugger() && system && system->isStartupComplete() && debuggerSource;
        if (!debuggersOwnSession && !envIsEnabled(envSwitchName("NO_RESTART_ON_CRITICAL_ERROR")))
            delayedRestartSession();
    }

    // A restart scheduled above still goes ahead.
    if (info.message.isEmpty())
        return;

    const QString key = messageKey(info.message);
    ParallelMessageBox *box = m_dialogs.value(key).data();
    if (!box) {
        box = new ParallelMessageBox(boxParent());
        box->setKey(key);
        connect(box, &ParallelMessageBox::deleting, this, &GuiExceptionHandler::removeDialog);
        fill(box, info);
        connect(box, &ParallelMessageBox::launchAssistant, this, &ExceptionHandler::launchAssistant);
        m_dialogs.insert(key, box);
    } else if (!box->isVisible()) {
        // clear() also disconnects the receivers of extraButtonClicked, so fill() can connect
        // again without one click being delivered twice. A visible box is not refilled: it keeps
        // the first report's content and only its ranks or count grow.
        box->clear();
        fill(box, info);
    }

    ProcessSet ranks = e.processes();
    // The pseudo-ranks -6 to -1 name no process of the job.
    ranks.remove(-6, 0);
    // A first report with count 0 or 1 makes the count 1, which shows no prefix; a second makes it
    // 2 and the box says so.
    if (ranks.isEmpty())
        box->ref(e.count() < 2 ? 1 : e.count());
    else
        box->addProcessSet(ranks);

    // A box already on screen is not given the focus again, so repeats do not take the keyboard
    // from the user.
    if (!box->isVisible()) {
        box->show();
        box->setFocus(Qt::OtherFocusReason);
    }
}

#include "moc_guiexceptionhandler.cpp"
