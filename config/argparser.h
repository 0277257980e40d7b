#pragma once
// The parser of the options common to both tools and the process-wide
// parser. The start-up installs the current tool's parser once; every other
// part of the program reads options through ArgParser::instance().
#include "baseargparser.h"

class ArgParser : public BaseArgParser
{
    Q_OBJECT
public:
    // arguments: the whole command line, program path first.
    ArgParser(const QStringList &arguments, int mode, QObject *parent = nullptr);
    ~ArgParser() override;

    // The process-wide parser; null until one is installed. setInstance
    // deletes the previously installed parser.
    static ArgParser *instance();
    static void setInstance(ArgParser *parser);

    QStringList arguments() const { return m_arguments; }

    // Runs apply, validate and finish once each, in this order; errors are
    // read from the parser's error state afterwards.
    void postProcess();

    // True when the command line only asked for information already
    // printed while parsing, so that nothing is to be started.
    virtual bool isInformationOnly() const;
    virtual bool isGpuAutoDetect() const;
    virtual bool isTraceChanges() const;
    virtual bool isAttach() const;
    virtual QString sessionFile() const;
    // Why the nodes option cannot be used with that MPI implementation.
    virtual QString nodesOptionMessage(const QString &mpiName) const;
    virtual bool isInteractive() const = 0;
    virtual bool isNonInteractive() const;
    // Parses the stored argument list (without the program path).
    virtual void apply();
    // Checks option values and combinations; true when an error is recorded.
    virtual bool validate();
    // Late checks that only warn.
    virtual void finish();

private:
    QStringList m_arguments;
};
