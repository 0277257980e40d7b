// The start-up time-out: when the debuggers do not all connect and
// initialise in time, the user is shown what is missing and chooses to
// keep waiting or to abort the start-up.

#include "debugger/model/vsystem2.h"

#include "common/envswitches.h"
#include "common/productinfo.h"
#include "config/argparser.h"
#include "config/morvanetool.h"
#include "debugger/model/lsystem2.h"
#include "debugger/model/slotguard.h"
#include "debugger/model/modelhooks.h"
#include "libs/util/qshutdown.h"
#include "portal/portal.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {

bool noTimeout()
{
    return envSwitchEnabled("NO_TIMEOUT");
}

// The texts every case shares.
struct TimeoutWords
{
    // Some of the texts built from this name the product as MorvaneTool reports it at present,
    // with ProductInfo's name handed over as the argument.
    QString product = MorvaneTool::currentProductName(QString::fromLatin1(ProductInfo::productName));
    QString contact = QString::fromLatin1(ProductInfo::supportTeam);
    QString launcher;
    QString where;
    QString waitLine;
    QString remainLine;
    QString portLine;
};

} // namespace

int VSystem2::expressLaunchMpirunTimeoutMs()
{
    // The variable holds minutes and the result is in milliseconds: unset, the default of 5 gives
    // 5 * 60000 = 300000.
    return envInt(envSwitchName("EXPRESS_LAUNCH_MPIRUN_TIMEOUT"), 5) * 60000;
}

void VSystem2::restartStartupTimeout(int ms, const QString &header)
{
    // Logged before the switch is looked at, so the log also shows a restart that NO_TIMEOUT then
    // holds back.
    writeToLog(header, QStringLiteral("Restart startup timeout %1 ms (NO_TIMEOUT=%2)").arg(ms).arg(noTimeout() ? 1 : 0));
    // Starting a running QTimer begins its interval afresh. With the switch on, a timer that
    // already runs is left as it is.
    if (!noTimeout())
        m_startupTimer->start(ms);
}

bool VSystem2::isStartupTimerRunning() const
{
    return m_startupTimer && m_startupTimer->isActive();
}

int VSystem2::startupTimerInterval() const
{
    // The interval last set, which a stopped timer still reports; 0 stands for no timer.
    return m_startupTimer ? m_startupTimer->interval() : 0;
}

void VSystem2::cancelStartupTimeout()
{
    if (m_startupTimer)
        m_startupTimer->stop();
    // Ends the exec() in timeout() with the Accepted result and no clicked button. That is not
    // Abort, so timeout() treats it as a wish to wait and does not cancel the start-up.
    if (m_timeoutBox)
        m_timeoutBox->accept();
}

QString VSystem2::httpProxyWarning()
{
    Portal *portal = Portal::instance();
    if (!portal || portal->getEnvironmentVariable(QStringLiteral("http_proxy")).isEmpty())
        return QString();
    return tr("The http_proxy environment variable is set, this may be interfering with %1's startup. Try removing "
              "the http_proxy environment variable and start again.")
        .arg(MorvaneTool::currentProductName(QString::fromLatin1(ProductInfo::productName)));
}

// Picks the paragraphs of the box from how far the connections have come. The cases are tested in
// order and the first that fits wins. An empty list means that no box is to be shown. The call has
// a side effect: it uses up m_failedClients.
QStringList VSystem2::timeoutMessageLines()
{
    ArgParser *parser = ArgParser::instance();
    // Without a parser the run counts as interactive unless it is offline.
    const bool interactive = !ModelHooks::instance()->isOffline() && (!parser || parser->isInteractive());
    TimeoutWords words;
    const QString command = mpiVersionInfo().mpirunCommand();
    // A command such as "/opt/mpi/bin/mpiexec" is shown as "mpiexec".
    words.launcher = command.isEmpty() ? QStringLiteral("mpirun") : QFileInfo(command).fileName();
    const QString details = userConnectionDetails();
    // The leading space belongs to the details, so that "%1%2 during startup" reads properly with
    // and without them.
    words.where = details.isEmpty() ? QString() : QLatin1Char(' ') + details;
    // No value and a port of 0 are treated alike: the text then names 4242.
    uint port = m_launchSystem->getUserPort().valueOr(0);
    if (port == 0)
        port = 4242;
    words.waitLine = interactive ? tr("You can continue waiting, or abort.")
                                 : tr("%1 Startup has timed out. Aborting.")
                                       .arg(QDateTime::currentDateTime().toString(Qt::TextDate));
    words.remainLine = tr("Some processes may remain after %1 and need to be manually killed.")
                           .arg(interactive ? tr("clicking Abort") : tr("aborting"));
    words.portLine = tr("Note: You must allow connections to port %1 from the nodes through your firewall.").arg(port);
    const QString promptTry = tr("Try starting the program at the command prompt then contact %1 for assistance.")
                                  .arg(words.contact);
    const QString launcherTry = tr("Try starting the job with %1 then contact %2 for assistance.")
                                    .arg(words.launcher, words.contact);

    const int connected = m_mastersByPath.size();
    // With the debugger starter one connection is not an MPI process. For a job of 8, 0
    // connections mean that not even the starter is there, 1 means the starter alone, and 3 mean
    // that two processes have arrived. Without the starter extra is 0, and the last case below
    // cannot occur.
    const int extra = usesDebuggerStarter() ? 1 : 0;
    const int expected = m_expectedConnections;
    const bool multi = expectedProcessCount() > 1;
    QStringList lines;
    // Tests for null, not for empty: a set but empty text still selects this case.
    if (!m_failedClients.isNull()) {
        lines << tr("One or more backend debugger clients (%1) failed to connect:")
                     .arg(QString::fromLatin1(ProductInfo::backendProgram))
              << m_failedClients << words.waitLine;
        // Forgotten once reported, so that the next time-out is judged by the connection counts
        // unless new failures are noted.
        m_failedClients = QString();
    } else if (expected > 0 && expected <= connected) {
        // Everything expected has connected, so the delay lies in the start of the program and no
        // advice on ports or firewalls is given.
        if (multi) {
            lines << tr("One or more MPI processes are taking a long time to start.") << words.waitLine
                  << tr("Check %1 is using the correct MPI implementation. Some MPI implementations may need to be "
                        "configured with --enable-debug (or similar) to work with %1.\n\nSee the \"Starting a "
                        "program\" section in the userguide for help with troubleshooting startup issues. If you "
                        "are still having trouble, contact %2 for assistance")
                         .arg(words.product, words.contact);
        } else {
            lines << tr("The target program is taking a long time to start.") << words.waitLine;
        }
    } else if (!multi) {
        lines << tr("The target program is not connecting to %1%2 during startup.").arg(words.product, words.where)
              << words.waitLine << promptTry << words.remainLine;
    } else if (connected > extra) {
        lines << tr("One or more MPI processes are taking a long time to connect to %1%2 during startup.")
                     .arg(words.product, words.where)
              << words.waitLine << launcherTry << words.remainLine;
    } else if (connected == extra) {
        // This MPI is marked as one not to warn about; timeout() then returns without a box.
        if (mpiVersionInfo().noSlowStartupWarning())
            return QStringList();
        lines << tr("The MPI processes are taking a long time to connect to %1%2 during startup.")
                     .arg(words.product, words.where)
              << words.waitLine << words.portLine << promptTry << words.remainLine;
        const QString proxy = httpProxyWarning();
        if (!proxy.isEmpty())
            lines << proxy;
    } else {
        lines << tr("%1 is taking a long time to connect to %2%3 during startup.")
                     .arg(words.launcher, words.product, words.where)
              << words.waitLine << words.portLine << launcherTry << words.remainLine;
    }
    lines << tr("You can disable this timeout by setting the %1NO_TIMEOUT environment variable before you launch %2.")
                 .arg(QString::fromLatin1(ProductInfo::environmentPrefix), QString::fromLatin1(ProductInfo::productName));
    return lines;
}

// Shows the box and acts on the answer. Waiting simply returns; aborting may set the exit code and
// then cancels the start-up.
void VSystem2::timeout()
{
    // Far calls may raise errors; none may escape into the event loop.
    runGuarded("VSystem2::timeout", [&] {
        const QStringList lines = timeoutMessageLines();
        if (lines.isEmpty())
            return;
        auto *box = new QMessageBox(QMessageBox::Warning, tr("Startup Timeout"), lines.join(QStringLiteral("\n\n")),
                                    QMessageBox::NoButton, ModelHooks::instance()->mainWindow(),
                                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
        // Owned here until it is answered: the box has no parent in tests and
        // before the main window exists.
        const std::unique_ptr<QMessageBox> owner(box->parent() ? nullptr : box);
        box->setObjectName(QStringLiteral("StartupTimeoutMessageBox"));
        box->addButton(tr("Wait"), QMessageBox::AcceptRole);
        QAbstractButton *abort = box->addButton(QMessageBox::Abort);
        // Published before exec(), whose nested event loop lets cancelStartupTimeout() run and
        // close the box while this call still waits.
        m_timeoutBox = box;
        // An unattended run aborts by itself, and its log keeps the box.
        ModelHooks::instance()->autoAnswerBox(box, QMessageBox::Abort,
                                              envInt(envSwitchName("OFFLINE_CONNECT_TIMEOUT"), 30000));
        const int result = box->exec();
        // Either sign counts as aborting: the result code or the button clicked.
        const bool aborted = result == QMessageBox::Abort || box->clickedButton() == abort;
        // Cleared before the box can be deleted, so that cancelStartupTimeout() does not reach a
        // dead box.
        m_timeoutBox = nullptr;
        // A box with a parent is not held by owner above, so it is released here; one without a
        // parent goes with owner.
        if (box->parent())
            box->deleteLater();
        if (!aborted)
            return;
        ModelHooks *hooks = ModelHooks::instance();
        // Set ahead of cancelStartup(), so that the code is in place whatever the cancelling leads
        // to.
        if (hooks->isOnce() || (hooks->isOffline() && hooks->isAutoActionEnabled(QStringLiteral("QUIT"))))
            QShutdownGroup::globalInstance()->setExitCode(1);
        cancelStartup();
    });
}
