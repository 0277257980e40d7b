#pragma once
// The parser of the tools that run with a graphical interface: the options
// that steer the interactive session (reverse connect, starting at once, a
// single session, plug-ins, the job queue, quiet output, source
// directories) and the checks they need.
#include <QStringList>

#include "config/argparser.h"

class InteractiveToolArgParser : public ArgParser
{
    Q_OBJECT
public:
    InteractiveToolArgParser(const QStringList &arguments, int mode, QObject *parent = nullptr);
    ~InteractiveToolArgParser() override;

    // Records "%1 cannot be specified when using %2 (Reverse Connect)"; %1 is
    // the option as typed when echoAsTyped is true, else the name unchanged.
    void checkReverseConnectConflict(const QString &name, bool echoAsTyped);

    QString configFile() const { return value(QStringLiteral("config")); }
    // The plug-in names of every plugins value, in order.
    QStringList plugins() const { return m_plugins; }
    QStringList sourceDirectories() const { return valueList(QStringLiteral("source-dirs")); }
    // Gives the parser of a tool the run switches to the source directories
    // of the one before it: the command line's hold for the whole run.
    void keepSourceDirectories(const InteractiveToolArgParser *before);
    bool isConnectRequested() const { return isSet(QStringLiteral("connect")); }
    bool isStart() const { return isSet(QStringLiteral("start")); }
    bool isOnce() const { return isSet(QStringLiteral("once")); }
    bool isQueue() const { return isSet(QStringLiteral("queue")); }
    bool isNoQueue() const { return isSet(QStringLiteral("no-queue")); }
    bool isSilent() const { return isSet(QStringLiteral("silent")); }

    // ArgParser's steps, then the plug-in list and the source directories.
    void apply() override;
    bool validate() override;
    void finish() override;
    QString nodesOptionMessage(const QString &mpiName) const override;

private:
    QStringList m_plugins;
};
