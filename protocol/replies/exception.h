#pragma once

// The backend's "exception" reply and the error object the program throws.
//
// One class serves both, so that an error from the far side and one raised
// here travel the same road: it is thrown as a pointer to a heap-allocated
// object (catchable as Exception*, Response*, SaxHandler* or
// ExceptionBase*; the catcher owns it), queued by the system model and
// turned into a user message by the error reporting.
//
// The reply is read and written in the document form: "parameter" elements
// "messages", "trace", "source", "run_output", "manualLaunch" and
// "location list". Its data-stream form is that of ExceptionBase.

#include "protocol/exceptionbase.h"
#include "protocol/replies/response.h"

class Exception : public Response, public ExceptionBase
{
public:
    Exception();
    explicit Exception(const ExceptionBase &error);
    Exception(const QString &codePath, const QStringList &messages);
    Exception(int code, const QString &message, const ExceptionBase *cause = nullptr,
              const char *file = nullptr, int line = 0);
    Exception(const Exception &other) = default;
    ~Exception() override;

    // Merges when the code paths and sources are equal and both or neither
    // have processes; then the headers merge.
    bool merge(const Command *command, Response *other) override;
    QDomDocument *toDocument() const override;
    bool fromDocument(QDomElement element) override;
};
