#pragma once

#include "libs/util/kyrutil_global.h"

#include <QObject>
#include <QRunnable>

// Work that runs once, later, on the thread of its object, and then deletes
// itself (unless the QRunnable auto-delete flag is cleared). Subclasses
// implement QRunnable::run().
class KYR_UTIL_EXPORT QQueuedRunnable : public QObject, public QRunnable
{
    Q_OBJECT

public:
    explicit QQueuedRunnable(QObject *parent = nullptr);
    ~QQueuedRunnable() override;

    // Runs the work after `msec` milliseconds, or as soon as the object's
    // event loop runs when `msec` is 0.
    void enqueue(int msec);

private slots:
    void runAndDelete();
};
