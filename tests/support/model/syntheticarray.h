#pragma once

// A synthetic distributed array answered by the scripted launch side, for
// the array viewer's tests: on each of the job's ranks a local array `a`
// of `localRows` × `columns` elements whose rank r holds the rows
// r·localRows … (r+1)·localRows − 1 of the global a[i][j] = 100·i + j.
//
// It answers the array viewer's commands from the command's own
// parameters, the way the backend does:
// - "get array definition": the local array with one distributed dimension
//   in front (lower bound 0, no upper bound);
// - "evaluate array expression": the cells asked for (a table window in
//   table coordinates when axes are given, else the whole slice by
//   subscripts), one answer per rank holding that rank's cells; a filter of
//   the form "$value OP N" (OP one of >, <, ==, >=, <=, !=) keeps only the
//   passing elements and reports the visible rows and columns; "binary"
//   gives base64 runs of doubles ("convert to double") or 32-bit ints, in
//   the byte order `bigEndian` says; a staggered request (independent
//   bound expressions, each an integer here) is answered with the evaluated
//   bounds, and a window without cells still says which indices it shows;
// - "evaluate array expression statistics": each rank's statistics;
// - "get type": `typeName`.
// The ranks of `failingRanks` answer the commands named in
// `failingCommands` with the backend's error reply instead, in their place
// among the ranks' answers.
// Commands of other names pass through to the fixtures' rules.

#include "scriptedlaunchside.h"

#include "common/processset.h"
#include "protocol/replies/arrayexpression.h"

#include <QString>
#include <QStringList>

#include <functional>

class SyntheticArrayBackend
{
public:
    explicit SyntheticArrayBackend(ScriptedLSystem2Impl *far);
    ~SyntheticArrayBackend();

    // The value of the element of global row i and column j.
    static double valueAt(qint64 i, qint64 j) { return 100.0 * double(i) + double(j); }

    qint64 localRows = 1;
    qint64 columns = 50;
    QString typeName = QStringLiteral("int");
    bool bigEndian = false;
    ProcessSet failingRanks;
    QStringList failingCommands{QStringLiteral("evaluate array expression")};
    // How an answer travels; the far system object's playText unless set
    // (a test whose main window has started hands replies to the system
    // model itself).
    std::function<void(const QString &)> deliver;
    // While false, answers are kept in `held` and sent by release().
    bool answering = true;
    QStringList held;
    void release();

    // The slice a command asks for, read from its parameters, with the
    // bounds of staggered dimensions evaluated.
    static ArrayExpression requestOf(const QString &command);

private:
    void answer(const SentText &sent);
    void send(const QString &text);
    QString definitionReply(const SentText &sent) const;
    QString arrayReply(const SentText &sent, int rank, int position) const;
    QString statisticsReply(const SentText &sent, int rank, int position) const;
    static QString errorReply(const SentText &sent, int rank);

    ScriptedLSystem2Impl *m_far = nullptr;
    std::function<void(const SentText &)> m_previous;
};
