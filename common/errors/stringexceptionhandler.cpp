/*
 * Stores each reported error as plain texts and a process set instead of displaying it, and every
 * new error overwrites the one before.
 */
#include "common/errors/stringexceptionhandler.h"

#include <QCoreApplication>

StringExceptionHandler::StringExceptionHandler(bool interactive)
    : ExceptionHandler(interactive, nullptr)
{
}

StringExceptionHandler::~StringExceptionHandler() = default;

void StringExceptionHandler::showError(const Exception &e, const ExceptionUiInfo &info)
{
    // Any other type clears the word, so none is left over from an earlier error.
    if (info.type == CriticalType)
        m_typeText = QCoreApplication::translate("ExceptionHandler", "critical");
    else if (info.type == WarningType)
        m_typeText = QCoreApplication::translate("ExceptionHandler", "warning");
    else
        m_typeText.clear();
    m_processes = e.processes();
    m_message = info.message;
    m_details = info.details;
}

#include "moc_stringexceptionhandler.cpp"
