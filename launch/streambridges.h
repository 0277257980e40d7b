#pragma once

// The bridges between a directly launched job's launcher and the user: the
// output bridge passes what the launcher writes to the launch context as
// job output; the input bridge forwards this process's standard input to
// the launcher and closes the launcher's input when it ends.

#include "launch/launchpart.h"

#include <QObject>
#include <QPointer>
#include <QProcess>

#include <memory>

class QPipeReader;
class QTextDecoder;

namespace launch {
namespace internal {

class OutputBridge : public QObject, public LaunchPart
{
    Q_OBJECT

public:
    // Passes on at once what the source wrote before the bridge existed.
    // The bridge has no parent: the system object that makes it owns it.
    // `unused` is kept for the callers' form (always -1).
    OutputBridge(LaunchContextImpl *context, QProcess *source, int unused = -1);
    ~OutputBridge() override;

private slots:
    void sourceHasData();

private:
    QPointer<QProcess> m_source; // not owned
    std::unique_ptr<QTextDecoder> m_outputDecoder;
    std::unique_ptr<QTextDecoder> m_errorDecoder;
};

class InputBridge : public QObject
{
    Q_OBJECT

public:
    // Reads this process's standard input; idle when it cannot be opened as
    // a pipe. `handle` is the descriptor to read (standard input by default).
    explicit InputBridge(QIODevice *target, int handle = 0);
    ~InputBridge() override;

    bool isForwarding() const { return m_forwarding; }

private slots:
    void copyFromStdinToProcess();
    void stdinEof();

private:
    QPointer<QIODevice> m_target; // not owned
    QPipeReader *m_stdinReader = nullptr; // child of this bridge
    bool m_forwarding = false;
};

} // namespace internal
} // namespace launch
