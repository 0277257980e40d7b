/*
 * Pumps the event loop and holds back calls until no pump is left. A depth counter tracks nesting,
 * so an inner pump that ends leaves the list alone and the outermost one hands it over. The calls
 * then wait in Qt's event queue for a later turn of the loop.
 */
#include "common/processeventsfor.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

namespace {

struct DeferredCall
{
    QPointer<QObject> object;
    QByteArray member;
};

int s_pumpDepth = 0;
QList<DeferredCall> s_deferred;

void queueCall(QObject *object, const QByteArray &member)
{
    if (!object)
        return;
    QMetaObject::invokeMethod(object, member.constData(), Qt::QueuedConnection);
}

} // namespace

void processEventsFor(int milliseconds, QEventLoop::ProcessEventsFlags flags)
{
    ++s_pumpDepth;
    if (milliseconds > 0) {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec(flags);
    } else {
        QCoreApplication::processEvents(flags);
    }
    --s_pumpDepth;

    if (s_pumpDepth == 0 && !s_deferred.isEmpty()) {
        // The list is copied and emptied before anything is queued, so the loop walks a list that
        // nothing else changes.
        const QList<DeferredCall> calls = s_deferred;
        s_deferred.clear();
        for (const DeferredCall &call : calls)
            queueCall(call.object.data(), call.member);
    }
}

bool isProcessingEventsFor()
{
    return s_pumpDepth > 0;
}

void deferUntilEventsProcessed(QObject *object, const char *member)
{
    if (!object || !member)
        return;
    if (s_pumpDepth == 0) {
        queueCall(object, QByteArray(member));
        return;
    }
    s_deferred.append(DeferredCall{QPointer<QObject>(object), QByteArray(member)});
}
