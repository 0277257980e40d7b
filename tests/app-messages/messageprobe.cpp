// Logs one message through the program's message handler and reports what
// happened on standard output:
//   messageprobe [--console] [--gui] [--thread] TYPE TEXT [CATEGORY]
// TYPE is debug, warning, critical or fatal. Without CATEGORY the message
// goes through Qt's logging with the handler installed; with it the handler
// is called with that category. A listener prints "listener:TYPE:TEXT";
// with --gui a widget application answers each message box and prints
// "box:TITLE:parent=0|1:TEXT"; "returned" is printed when the handler
// returns. --thread logs from a second thread.
#include "app/messagehandler.h"
#include "common/messagelisteners.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <memory>

static void echoListener(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    // The offscreen platform's own remark when a box is shown.
    if (text.startsWith(QLatin1String("This plugin does not support")))
        return;
    std::printf("listener:%s:%s\n", MessageListeners::messageTypeName(type), text.toLocal8Bit().constData());
    std::fflush(stdout);
}

static QtMsgType typeNamed(const char *name)
{
    if (!std::strcmp(name, "warning"))
        return QtWarningMsg;
    if (!std::strcmp(name, "critical"))
        return QtCriticalMsg;
    if (!std::strcmp(name, "fatal"))
        return QtFatalMsg;
    return QtDebugMsg;
}

static void logMessage(QtMsgType type, const QByteArray &text, const QByteArray &category, bool hasCategory)
{
    if (hasCategory) {
        QMessageLogContext context(__FILE__, __LINE__, "logMessage", category.constData());
        qtMessageHandler(type, context, QString::fromLocal8Bit(text));
        return;
    }
    switch (type) {
    case QtWarningMsg:
        qWarning("%s", text.constData());
        break;
    case QtCriticalMsg:
        qCritical("%s", text.constData());
        break;
    case QtFatalMsg:
        qFatal("%s", text.constData());
        break;
    default:
        qDebug("%s", text.constData());
        break;
    }
}

int main(int argc, char **argv)
{
    installMessageHandler();
    bool console = false, gui = false, thread = false;
    int next = 1;
    for (; next < argc && !std::strncmp(argv[next], "--", 2); ++next) {
        console |= !std::strcmp(argv[next], "--console");
        gui |= !std::strcmp(argv[next], "--gui");
        thread |= !std::strcmp(argv[next], "--thread");
    }
    if (argc - next < 2)
        return 2;
    const QtMsgType type = typeNamed(argv[next]);
    const QByteArray text = argv[next + 1];
    const bool hasCategory = argc - next > 2;
    const QByteArray category = hasCategory ? QByteArray(argv[next + 2]) : QByteArray();

    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<QWidget> window;
    if (gui) {
        app.reset(new QApplication(argc, argv));
        if (qEnvironmentVariableIsSet("PROBE_MAIN_WINDOW")) {
            window.reset(new QWidget);
            setMessageBoxParent(window.get());
        }
        auto *answer = new QTimer(app.get());
        QObject::connect(answer, &QTimer::timeout, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                std::printf("box:%s:parent=%d:%s\n", box->windowTitle().toLocal8Bit().constData(),
                            box->parentWidget() ? 1 : 0, box->text().toLocal8Bit().constData());
                std::fflush(stdout);
                box->accept();
                // A box queued from another thread comes up in the event
                // loop below; once it is answered the probe is done.
                if (QCoreApplication::instance()->property("quitAfterBox").toBool())
                    QCoreApplication::quit();
            }
        });
        answer->start(10);
    } else {
        app.reset(new QCoreApplication(argc, argv));
    }
    setConsoleErrorFlag(console);
    MessageListeners::instance()->addListener(&echoListener);

    if (thread) {
        std::unique_ptr<QThread> worker(
            QThread::create([&] { logMessage(type, text, category, hasCategory); }));
        worker->start();
        worker->wait();
    } else {
        logMessage(type, text, category, hasCategory);
    }
    std::printf("returned\n");
    std::fflush(stdout);
    if (gui && thread) {
        app->setProperty("quitAfterBox", true);
        QTimer::singleShot(60000, app.get(), [] {
            std::printf("no box\n");
            QCoreApplication::exit(3);
        });
        return app->exec();
    }
    return 0;
}
