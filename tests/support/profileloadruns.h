#pragma once

// Loading a profile file through ProfilerData::loadFromFile with the
// global pool at a given number of threads, keeping everything a user or a
// log sees of the load: whether it loaded, the reason it did not, the
// profile written back, the console texts and what was told Qt. Two loads
// of one file, one of them with a pool of one thread (which reads in one
// pass) and one with several (which reads the windows apart), must see the
// same. Header-only: the tests that use it link the profiler's libraries.

#include "common/tasks/progressobject.h"
#include "profiler/data/profile/profilefilewriter.h"
#include "profiler/data/profile/profilerdata.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QThreadPool>

#include <algorithm>

namespace ProfileLoadRuns {

// What a load came to, with the messages it gave.
struct Loaded
{
    bool ok = false;
    QString reason;
    QByteArray document;
    QStringList messages;
    QStringList console;
};

namespace Detail {

inline QMutex capturing;
inline QStringList *captured = nullptr;

inline void captureMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    const QMutexLocker lock(&capturing);
    if (captured)
        captured->append(text);
}

// The texts on one line, their line feeds shown as "\n".
inline QString oneLine(const QStringList &texts)
{
    return texts.join(QLatin1String(" | ")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

} // namespace Detail

// Loads the file with the global pool at `threads` threads; the pool's
// size is given back after.
inline Loaded loadWithThreads(const QString &path, int threads)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int before = pool->maxThreadCount();
    pool->setMaxThreadCount(threads);
    Loaded loaded;
    ProgressObject progress(QStringLiteral("windows.orq"), QString());
    QObject::connect(&progress, &ProgressObject::newConsoleText, [&loaded](const QString &text) { loaded.console << text; });
    {
        const QMutexLocker lock(&Detail::capturing);
        Detail::captured = &loaded.messages;
    }
    const QtMessageHandler previous = qInstallMessageHandler(Detail::captureMessage);
    const auto profile = ProfilerData::loadFromFile(path, &progress);
    qInstallMessageHandler(previous);
    {
        const QMutexLocker lock(&Detail::capturing);
        Detail::captured = nullptr;
    }
    pool->setMaxThreadCount(before);
    loaded.ok = profile != nullptr;
    loaded.reason = progress.abortReason;
    if (profile)
        loaded.document = ProfileFileWriter::document(*profile);
    return loaded;
}

// What differs between two loads, one line each; empty when they agree.
inline QStringList differences(const Loaded &a, const Loaded &b)
{
    QStringList lines;
    if (a.ok != b.ok)
        lines << QStringLiteral("loaded: %1 and %2").arg(a.ok).arg(b.ok);
    if (a.reason != b.reason)
        lines << QStringLiteral("reason: \"%1\" and \"%2\"").arg(Detail::oneLine({a.reason}), Detail::oneLine({b.reason}));
    if (a.messages != b.messages)
        lines << QStringLiteral("messages: [%1] and [%2]").arg(Detail::oneLine(a.messages), Detail::oneLine(b.messages));
    if (a.console != b.console)
        lines << QStringLiteral("console: [%1] and [%2]").arg(Detail::oneLine(a.console), Detail::oneLine(b.console));
    if (a.document != b.document) {
        int at = 0;
        while (at < a.document.size() && at < b.document.size() && a.document.at(at) == b.document.at(at))
            ++at;
        const int from = std::max(0, at - 40);
        lines << QStringLiteral("documents written back differ from byte %1: \"%2\" and \"%3\"")
                     .arg(at)
                     .arg(Detail::oneLine({QString::fromUtf8(a.document.mid(from, 80))}),
                          Detail::oneLine({QString::fromUtf8(b.document.mid(from, 80))}));
    }
    return lines;
}

} // namespace ProfileLoadRuns
