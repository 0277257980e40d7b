#pragma once

// The string exception handler as the system model reaches it: the model
// sits below the error reporting in the build and declares the operations
// it needs (SessionExceptionHandler); this adapter serves them from any
// object that offers StringExceptionHandlerInterface. The GUI's model hooks
// hand one out for the handler they give the session.

#include "common/errors/stringexceptionhandler.h"
#include "debugger/model/modelhooks.h"

#include <QPointer>

#include <memory>

class StringExceptionHandlerAccess : public SessionExceptionHandler
{
public:
    // Null when `handler` offers no StringExceptionHandlerInterface.
    static std::shared_ptr<SessionExceptionHandler> forHandler(QObject *handler);

    QString typeText() const override;
    QString message() const override;
    QString details() const override;
    ProcessRankSet processes() const override;
    void handleException(Exception *e) override;
    bool isReportPriorityCode(int code) const override;
    bool isCriticalCode(int code) const override;
    QList<int> primaryCriticalCodes() const override;
    QList<int> secondaryCriticalCodes() const override;
    QList<int> reportPriorityCodes() const override;

private:
    explicit StringExceptionHandlerAccess(QObject *handler);
    // Null once the handler is gone; every answer is then empty or false.
    StringExceptionHandlerInterface *handler() const;

    QPointer<QObject> m_object;
};
