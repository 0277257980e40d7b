#include "argparser.h"

#include <QCoreApplication>

namespace {
ArgParser *s_instance = nullptr;
}

ArgParser::ArgParser(const QStringList &arguments, int mode, QObject *parent)
    : BaseArgParser(mode, parent), m_arguments(arguments)
{
}

ArgParser::~ArgParser()
{
    if (s_instance == this)
        s_instance = nullptr;
}

ArgParser *ArgParser::instance()
{
    return s_instance;
}

void ArgParser::setInstance(ArgParser *parser)
{
    if (parser == s_instance)
        return;
    ArgParser *previous = s_instance;
    s_instance = parser;
    delete previous;
}

void ArgParser::postProcess()
{
    apply();
    validate();
    finish();
}

bool ArgParser::isInformationOnly() const
{
    return false;
}

bool ArgParser::isGpuAutoDetect() const
{
    return false;
}

bool ArgParser::isTraceChanges() const
{
    return false;
}

bool ArgParser::isAttach() const
{
    return false;
}

QString ArgParser::sessionFile() const
{
    return QString();
}

QString ArgParser::nodesOptionMessage(const QString &mpiName) const
{
    return QCoreApplication::translate("ArgParser", "%1 is not supported with '%2'")
        .arg(optionText(QStringLiteral("nodes")), mpiName);
}

bool ArgParser::isNonInteractive() const
{
    return !isInteractive();
}

void ArgParser::apply()
{
    parse(m_arguments.mid(1));
}

bool ArgParser::validate()
{
    return hasError();
}

void ArgParser::finish()
{
}
