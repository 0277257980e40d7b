#pragma once

// A backend for threads stepped or played together: one process with the
// two threads of threads-two.xml (debugger ids 1 and 2, shown as threads 1
// and 4), over the scripted launch side.

#include "scriptedlaunchside.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QSet>
#include <QString>

namespace ThreadsBackendFixtures {

inline QString filled(const QString &fixture, int uid, const QString &nodes)
{
    QString text = ScriptedLSystem2Impl::fixtureText(fixture);
    return text.replace(QLatin1String("{uid}"), QString::number(uid))
        .replace(QLatin1String("{nodes}"), nodes)
        .replace(QLatin1String("{fixtures}"), QLatin1String(CORVETH_FIXTURES_DIR));
}

} // namespace ThreadsBackendFixtures

// A run of a thread is answered with `stopFixture` unless that run is
// listed as slow: then the answer is held until the
// front end pauses, and comes as an interrupt. A thread list names the
// thread last made current as the current one.
class ThreadsBackend
{
public:
    explicit ThreadsBackend(ScriptedLSystem2Impl *far) : m_far(far)
    {
        far->onSent = [this](const SentText &sent) { answer(sent); };
    }
    ~ThreadsBackend() { m_far->onSent = nullptr; }

    QString stopFixture = QStringLiteral("stop-stepped.xml");
    // When set, the breakpoint a stop reports (the fixture's own otherwise).
    int stopBreakpoint = -1;
    // (thread id, its run counted from 1) that do not answer by themselves.
    QSet<QPair<int, int>> slowRuns;
    // The thread ids in the order they were run.
    QList<int> runs;

private:
    void answer(const SentText &sent)
    {
        const QHash<QString, QString> parameters = ScriptedLSystem2Impl::parametersOf(sent.text);
        if (sent.name == QLatin1String("set thread")) {
            m_current = parameters.value(QStringLiteral("thread id")).toInt();
        } else if (sent.name == QLatin1String("step over") || sent.name == QLatin1String("play")) {
            runs << m_current;
            if (slowRuns.contains({m_current, int(runs.count(m_current))}))
                m_held = sent.uid;
            else
                m_far->playText(stopText(sent.uid, sent.nodes));
        } else if (sent.name == QLatin1String("pause") && m_held >= 0) {
            m_far->playText(ThreadsBackendFixtures::filled(QStringLiteral("stop-interrupted.xml"), m_held, sent.nodes));
            m_held = -1;
        } else if (sent.name == QLatin1String("get threads")) {
            QString threads = ThreadsBackendFixtures::filled(QStringLiteral("threads-two.xml"), sent.uid, sent.nodes);
            threads.replace(QLatin1String("active=\"0\""),
                            QStringLiteral("active=\"%1\"").arg(m_current == 2 ? 1 : 0));
            m_far->playText(threads);
        }
    }

    QString stopText(int uid, const QString &nodes) const
    {
        QString text = ThreadsBackendFixtures::filled(stopFixture, uid, nodes);
        if (stopBreakpoint >= 0)
            text.replace(QRegularExpression(QStringLiteral("(<parameter name=\"breakpoints\" [^>]*>)[^<]*<")),
                         QStringLiteral("\\1%1<").arg(stopBreakpoint));
        return text;
    }

    ScriptedLSystem2Impl *m_far = nullptr;
    int m_current = 1;
    int m_held = -1;
};

