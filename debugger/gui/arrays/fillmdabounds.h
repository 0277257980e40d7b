#pragma once

// The array expression checker's request for the dimensions and bounds of
// an array: the answer (an "array definition" reply) goes to the checker's
// fillBounds once; after the time-out the checker gets an empty
// definition instead, its requests are cancelled and a late answer is
// ignored.

#include "gui/actoraction.h"

#include <QString>

#include <memory>

class ArrayExpressionEditorActor;
class QTimer;

class FillMDABounds : public ActorAction
{
    Q_OBJECT

public:
    static constexpr int DefaultTimeoutMs = 5000;

    FillMDABounds(ArrayExpressionEditorActor *actor, const QString &boundsExpression,
                  int timeoutMs = DefaultTimeoutMs);
    ~FillMDABounds() override;

    const QString &boundsExpression() const { return m_boundsExpression; }
    bool isWaiting() const;
    int timeoutInterval() const;
    // The checker was given bounds (answer or time-out).
    bool hasDelivered() const { return m_delivered; }

    void handleResponse(Command *command, Response *response) override;

public slots:
    void timeout();

private:
    Q_DISABLE_COPY(FillMDABounds)

    ArrayExpressionEditorActor *checker() const;

    std::unique_ptr<QTimer> m_timeoutTimer;
    QString m_boundsExpression;
    bool m_delivered = false;
};
