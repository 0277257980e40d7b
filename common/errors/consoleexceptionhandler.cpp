/*
 * Turns an exception and its prepared message into text on standard error. showError() hands over
 * to the static printError(), which has consoleText() build the whole text before a single write,
 * and no state is kept between messages.
 */
#include "common/errors/consoleexceptionhandler.h"

#include <QCoreApplication>

#include <cstdio>

ConsoleExceptionHandler::ConsoleExceptionHandler()
    : ExceptionHandler(false, nullptr)
{
}

ConsoleExceptionHandler::~ConsoleExceptionHandler() = default;

void ConsoleExceptionHandler::showError(const Exception &e, const ExceptionUiInfo &info)
{
    printError(e, info);
}

QString ConsoleExceptionHandler::consoleText(const Exception &e, const ExceptionUiInfo &info)
{
    QString label;
    switch (info.type) {
    case CriticalType:
        label = QCoreApplication::translate("ExceptionHandler", "Fatal Error");
        break;
    case WarningType:
        label = QCoreApplication::translate("ExceptionHandler", "Warning");
        break;
    case ConsiderationType:
        label = QCoreApplication::translate("ExceptionHandler", "Consideration");
        break;
    // Other types, NoMessageType among them, leave the label empty, so the text starts with the
    // ranks or with the message itself.
    default:
        break;
    }

    const ProcessRankSet ranks = e.processes();
    QString text;
    if (!ranks.isEmpty())
        text = QStringLiteral("[%1]: ").arg(ranks.toString());
    if (!label.isEmpty())
        text += label + QStringLiteral(": ");
    text += info.message + QLatin1Char('\n');
    if (!info.details.isEmpty())
        text += info.details + QLatin1Char('\n');
    return text;
}

void ConsoleExceptionHandler::printError(const Exception &e, const ExceptionUiInfo &info)
{
    const QByteArray bytes = consoleText(e, info).toLocal8Bit();
    // The bytes are written by length and not as a format string, so a percent sign in a message
    // prints as it is.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

#include "moc_consoleexceptionhandler.cpp"
