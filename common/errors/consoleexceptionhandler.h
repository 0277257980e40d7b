#pragma once

// Prints each message as a line on standard error: "[ranks]: Label: text",
// the rank part only when the exception names processes, the label only for
// fatal errors, warnings and considerations; the details follow on a line
// of their own. printError() is also what the GUI handler uses to mirror
// its messages to the console.

#include "common/errors/exceptionhandler.h"

class ConsoleExceptionHandler : public ExceptionHandler
{
    Q_OBJECT

public:
    ConsoleExceptionHandler();
    ~ConsoleExceptionHandler() override;

    void showError(const Exception &e, const ExceptionUiInfo &info) override;

    // Writes one message to standard error in the local 8-bit encoding and
    // flushes it.
    static void printError(const Exception &e, const ExceptionUiInfo &info);
    // The line(s) printError writes.
    static QString consoleText(const Exception &e, const ExceptionUiInfo &info);
};
