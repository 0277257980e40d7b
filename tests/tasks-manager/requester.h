/*
 * Appends each finished task's outcome to a list for its kind, so tests can wait on the combined
 * count, then check entries.
 */
#pragma once

// A requester of background tasks: it records what the manager calls on it
// by slot name.

#include <QObject>
#include <QStringList>
#include <QVariant>

class Requester : public QObject
{
    Q_OBJECT

public:
    struct ProcessResult
    {
        QStringList output;
        int exitcode;
        // Independent of exitcode: a command that exits with 3 still arrives with true.
        bool success;
    };
    struct ThreadResult
    {
        QVariant output;
        bool success;
    };
    QList<ProcessResult> processResults;
    QList<ThreadResult> threadResults;
    QVariantList partials;

    // Partials are left out: three partials and one finish count as 1.
    int results() const { return processResults.size() + threadResults.size(); }

public slots:
    // Tests name this slot in a string, so the compiler misses a rename.
    void processDone(const QStringList &output, int exitcode, bool success)
    {
        processResults.append({output, exitcode, success});
    }
    void threadDone(const QVariant &output, bool success) { threadResults.append({output, success}); }
    void partial(const QVariant &result) { partials.append(result); }
};
