// Installs the message handler logic of MessageListeners, registers one
// listener that echoes to standard output, logs argv[2] with the type named
// by argv[1] (debug, warning, critical, fatal) and prints "returned".
#include "messagelisteners.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

static void echoListener(QtMsgType, const QMessageLogContext &, const QString &text)
{
    std::printf("listener:%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    qInstallMessageHandler(&MessageListeners::messageHandler);
    MessageListeners::instance()->addListener(&echoListener);
    const char *type = argv[1];
    const char *text = argv[2];
    if (!std::strcmp(type, "warning"))
        qWarning("%s", text);
    else if (!std::strcmp(type, "critical"))
        qCritical("%s", text);
    else if (!std::strcmp(type, "fatal"))
        qFatal("%s", text);
    else
        qDebug("%s", text);
    std::printf("returned\n");
    return 0;
}
