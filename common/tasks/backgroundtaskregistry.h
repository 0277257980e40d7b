#pragma once

// Creates thread tasks by class name. Every task class is listed in the
// registry's constructor, which also keeps the classes linked in.

#include <QDebug>
#include <QMap>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

class BackgroundTask;

class BackgroundTaskRegistry
{
public:
    static BackgroundTaskRegistry *instance();

    // A new object of the named class (no parent, on the calling thread), or
    // null.
    BackgroundTask *create(const QString &className);
    // The registered class names, in ascending order.
    QStringList registeredTasks() const;

    // Registers a task class; a class that does not derive from
    // BackgroundTask is refused with a warning, one already known is kept.
    template <typename T>
    void registerTask()
    {
        QMutexLocker locker(&mMutex);
        T temporary;
        const QMetaObject *meta = temporary.metaObject();
        const QString name = QString::fromLatin1(meta->className());
        if (mClasses.contains(name))
            return;
        for (const QMetaObject *m = meta; m; m = m->superClass()) {
            if (qstrcmp(m->className(), "BackgroundTask") == 0) {
                mClasses.insert(name, meta);
                return;
            }
        }
        qWarning() << Q_FUNC_INFO << "Failed to register" << name << "(" << meta->className()
                   << ") as it does not inherit BackgroundTask";
    }

private:
    BackgroundTaskRegistry();

    mutable QMutex mMutex;
    QMap<QString, const QMetaObject *> mClasses;
};
