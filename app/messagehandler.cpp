#include "app/messagehandler.h"

#include "common/envswitches.h"
#include "common/messagelisteners.h"
#include "common/productpaths.h"
#include "common/timinglog.h"
#include "gui/messageboxes.h"
#include "libs/util/backtrace.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

std::atomic<bool> g_consoleError{false};
QPointer<QWidget> g_messageBoxParent;

const char kProductName[] = "Tavik Corveth";


bool startsWith(const QString &text, const char *prefix)
{
    return text.startsWith(QLatin1String(prefix));
}

bool contains(const QString &text, const char *part)
{
    return text.contains(QLatin1String(part));
}

// Qt failures that leave the program unable to run at all: they end it with
// exit code 1 before any window exists, so they are printed, never shown.
void endOnStartupFailure(const QString &text)
{
    if (contains(text, "QTextStream: No device")) {
        qDebug("%s", qPrintable(Backtrace::backtrace()));
        std::exit(1);
    }
    if (startsWith(text, "Could not find the Qt platform plugin")) {
        qDebug("Unable to find the Qt Plugins.  This is located at '%s'.\nMessage returned: '%s'",
               ProductPaths::instance()->libexecDirectory().toUtf8().constData(), text.toUtf8().constData());
        std::exit(1);
    }
    if (startsWith(text, "could not connect to display")) {
        qDebug("Unable to connect to display.");
        std::exit(1);
    }
    if (startsWith(text, "Could not load the Qt platform plugin")) {
        qDebug("Unable to load Qt QPA plugin.");
        qDebug("Message returned: '%s'", text.toUtf8().constData());
        std::exit(1);
    }
}

// One write of the whole line, past the C library's stream and its lock:
// the crash handling reports here while the crashed thread, stopped at any
// point, may hold that lock for good.
void echoToStandardError(const QMessageLogContext &context, const QString &text)
{
    QByteArray line;
    if (context.category && std::strcmp(context.category, "default") != 0)
        line = QByteArray(context.category) + ": ";
    line += text.toLocal8Bit();
    line += '\n';
    const char *data = line.constData();
    qsizetype left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        left -= written;
    }
}

// Critical and fatal messages in GUI mode. A box is a widget: it can only be
// built on the application's thread of a widget application. A critical
// message from another thread is shown there once the event loop gets to
// it; otherwise (no widget application, or a fatal message that is about to
// end the process from another thread) the text goes to standard error so
// that it is not lost.
void showMessageBox(QtMsgType type, const QMessageLogContext &context, const QString &shown)
{
    const QString title = type == QtFatalMsg ? QStringLiteral("Fatal Error") : QStringLiteral("Error");
    QCoreApplication *app = QCoreApplication::instance();
    const bool widgets = qobject_cast<QApplication *>(app) != nullptr;
    if (widgets && QThread::currentThread() == app->thread()) {
        criticalBox(g_messageBoxParent.data(), title, shown, QString());
        return;
    }
    if (widgets && type != QtFatalMsg) {
        QMetaObject::invokeMethod(
            app, [title, shown]() { criticalBox(g_messageBoxParent.data(), title, shown, QString()); },
            Qt::QueuedConnection);
        return;
    }
    echoToStandardError(context, shown);
}

} // namespace

void setConsoleErrorFlag(bool enabled)
{
    g_consoleError.store(enabled);
}

bool consoleErrorFlag()
{
    return g_consoleError.load();
}

void setMessageBoxParent(QWidget *parent)
{
    g_messageBoxParent = parent;
}

QWidget *messageBoxParent()
{
    return g_messageBoxParent.data();
}

bool isNoiseMessage(QtMsgType type, const QString &text, bool consoleError)
{
    if (type == QtDebugMsg)
        return startsWith(text, "QFileSystemWatcher: skipping native engine, using only polling engine");
    if (type != QtWarningMsg)
        return false;
    if (startsWith(text, "QFileSystemWatcher: failed to add paths:") || startsWith(text, "~QX11PixmapData()"))
        return true;
    // The offscreen platform, on which a run without a display draws its
    // window (an unattended run, a batch job), has no window system to pass
    // a window's size hints or stacking to, and says so each time a window
    // would: nothing the user could act on.
    if (startsWith(text, "This plugin does not support")
        && QGuiApplication::platformName() == QLatin1String("offscreen"))
        return true;
    if (startsWith(text, "QSocketNotifier:") || startsWith(text, "QServerSocket:"))
        return !envSwitchEnabled("SHOW_QSOCKET_WARNINGS");
    if (startsWith(text, "QProcess: Destroyed while process is still running"))
        return !envSwitchEnabled("SHOW_QPROCESS_WARNINGS");
    const bool badAlloc = contains(text, "X Error: ") && contains(text, "BadAlloc");
    if (badAlloc
        && (contains(text, "X_OpenFont") || contains(text, "XInputExtension")
            || contains(text, "Major opcode: 45 (X_OpenFont)")))
        return !envSwitchEnabled("SHOW_X11_WARNINGS");
    if (!badAlloc && consoleError && contains(text, "XKeyboard extension not present"))
        return !envSwitchEnabled("SHOW_X11_WARNINGS");
    return false;
}

QString messageHint(const QMessageLogContext &context, const QString &text)
{
    if (context.category && std::strcmp(context.category, "qt.qpa.xcb") == 0
        && startsWith(text, "X server does not support")) {
        return QStringLiteral("\n\n%1: It appears that your X11 server is incompatible with %1.\n"
                              "%1: Please refer to the \"GUI cannot connect to an X Server\" section in the %1 "
                              "user guide for more information.")
            .arg(QLatin1String(kProductName));
    }
    return QString();
}

void qtMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    endOnStartupFailure(text);
    const bool consoleError = g_consoleError.load();
    if (isNoiseMessage(type, text, consoleError))
        return;
    const QString hint = messageHint(context, text);
    // The timing log's records go to standard error in every mode.
    if (consoleError || TimingLog::isPrintingRecord())
        echoToStandardError(context, hint.isEmpty() ? text : text + hint);
    MessageListeners::instance()->notify(type, context, text);
    if (!consoleError && (type == QtCriticalMsg || type == QtFatalMsg))
        showMessageBox(type, context, hint.isEmpty() ? text : text + hint);
    if (text == QLatin1String("QThread: Destroyed while thread is still running")
        || MessageListeners::isFatalQtWarning(text))
        std::abort();
    if (type == QtFatalMsg) {
        if (startsWith(text, "ASSERT"))
            std::abort();
        std::exit(1);
    }
}

void installMessageHandler()
{
    // Installed first so that whatever the identity lookup reports (before
    // the application object exists) goes through the handler too.
    qInstallMessageHandler(&qtMessageHandler);
    MessageListeners::instance()->setUpProgramIdentity();
}
