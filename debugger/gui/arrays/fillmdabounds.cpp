/*
 * Waits for one array definition and hands it to the checker, or hands over an empty one when the
 * timer runs out first. The running timer marks the request as open, and m_delivered tells the
 * destructor whether the checker still has to hear that the request ended.
 */
#include "debugger/gui/arrays/fillmdabounds.h"

#include "debugger/gui/arrays/arrayexpressioneditoractor.h"
#include "protocol/replies/arraydefinition.h"
#include "protocol/replies/arraydefinitionresponse.h"

#include <QTimer>

FillMDABounds::FillMDABounds(ArrayExpressionEditorActor *actor, const QString &boundsExpression, int timeoutMs)
    : ActorAction(actor), m_timeoutTimer(new QTimer), m_boundsExpression(boundsExpression)
{
    // The time-out counts from construction, not from the sending of a command.
    connect(m_timeoutTimer.get(), &QTimer::timeout, this, &FillMDABounds::timeout);
    m_timeoutTimer->setSingleShot(true);
    m_timeoutTimer->start(timeoutMs);
}

FillMDABounds::~FillMDABounds()
{
    m_timeoutTimer->stop();
    // The time-out may be what deletes this action: the timer goes once
    // its signal has returned.
    m_timeoutTimer.release()->deleteLater();
    if (!m_delivered) {
        if (ArrayExpressionEditorActor *editorActor = checker())
            editorActor->definitionRequestEnded(this);
    }
}

ArrayExpressionEditorActor *FillMDABounds::checker() const
{
    // Null when the actor is not an ArrayExpressionEditorActor, so callers test the result.
    return dynamic_cast<ArrayExpressionEditorActor *>(actor());
}

bool FillMDABounds::isWaiting() const
{
    return m_timeoutTimer && m_timeoutTimer->isActive();
}

int FillMDABounds::timeoutInterval() const
{
    return m_timeoutTimer ? m_timeoutTimer->interval() : 0;
}

void FillMDABounds::handleResponse(Command *command, Response *response)
{
    ActorAction::handleResponse(command, response);
    auto *definition = dynamic_cast<ArrayDefinitionResponse *>(response);
    // A response of another type leaves the timer running, so a proper answer can still arrive or
    // the time-out still fires.
    if (!definition) {
        qWarning("FillMDABounds::execute : unrecognised response %p.", static_cast<void *>(response));
        return;
    }
    // After the time-out an answer changes nothing.
    if (!m_timeoutTimer->isActive())
        return;
    m_timeoutTimer->stop();
    // Set before fillBounds, so that a deletion during that call would not also report
    // definitionRequestEnded.
    m_delivered = true;
    if (ArrayExpressionEditorActor *editorActor = checker())
        editorActor->fillBounds(m_boundsExpression, definition->definition());
}

void FillMDABounds::timeout()
{
    m_delivered = true;
    ArrayExpressionEditorActor *editorActor = checker();
    if (!editorActor)
        return;
    editorActor->fillBounds(m_boundsExpression, ArrayDefinition());
    // This cancels (and may delete) this action too: nothing after it.
    editorActor->cancel();
}
