#pragma once

// The handler that shows nothing: it keeps the last message as texts and a
// process set. The system model reaches it through
// StringExceptionHandlerInterface (qobject_cast of the handler) to turn
// queued backend exceptions into texts and to walk the code lists.

#include "common/errors/exceptionhandler.h"

#include <QtPlugin>

class StringExceptionHandlerInterface
{
public:
    virtual ~StringExceptionHandlerInterface() = default;

    // "critical", "warning" or empty.
    virtual QString typeText() const = 0;
    virtual QString message() const = 0;
    virtual QString details() const = 0;
    virtual ProcessRankSet processes() const = 0;
    virtual void handleException(Exception *e) = 0;
    virtual bool isReportPriorityCode(int code) const = 0;
    virtual bool isCriticalCode(int code) const = 0;
    virtual QList<int> primaryCriticalCodes() const = 0;
    virtual QList<int> secondaryCriticalCodes() const = 0;
    virtual QList<int> reportPriorityCodes() const = 0;
};

Q_DECLARE_INTERFACE(StringExceptionHandlerInterface, "StringExceptionHandlerInterface")

class StringExceptionHandler : public ExceptionHandler, public StringExceptionHandlerInterface
{
    Q_OBJECT
    Q_INTERFACES(StringExceptionHandlerInterface)

public:
    explicit StringExceptionHandler(bool interactive);
    ~StringExceptionHandler() override;

    void showError(const Exception &e, const ExceptionUiInfo &info) override;

    QString typeText() const override { return m_typeText; }
    QString message() const override { return m_message; }
    QString details() const override { return m_details; }
    ProcessRankSet processes() const override { return m_processes; }
    void handleException(Exception *e) override { ExceptionHandler::handleException(e); }
    bool isReportPriorityCode(int code) const override { return ExceptionHandler::isReportPriorityCode(code); }
    bool isCriticalCode(int code) const override { return ExceptionHandler::isCriticalCode(code); }
    QList<int> primaryCriticalCodes() const override { return ExceptionHandler::primaryCriticalCodes(); }
    QList<int> secondaryCriticalCodes() const override { return ExceptionHandler::secondaryCriticalCodes(); }
    QList<int> reportPriorityCodes() const override { return ExceptionHandler::reportPriorityCodes(); }

private:
    QString m_typeText;
    QString m_message;
    QString m_details;
    ProcessRankSet m_processes;
};
