#pragma once

// "set cuda thread": a process's answer to a request to focus one GPU
// thread. Stream form: the attributes "valid_proc", "changed_on_current_proc",
// "kernel" and "error" on the response element, then <idx bx=.. tz=../>.
//
// The answers of all processes merge into one: an answer that changed the
// current process wins, then one that found the thread; when no process
// has it, the first kernel name, error text and thread are kept.

#include "protocol/replies/gputhreadidx.h"
#include "protocol/replies/responseadaptor.h"

class SetGpuThreadResponse : public ResponseAdaptor<SetGpuThreadResponse>
{
public:
    enum { NoProcess = -6 };

    SetGpuThreadResponse();
    ~SetGpuThreadResponse() override;

    // A process on which the thread exists, or NoProcess.
    int validProcess() const { return m_validProcess; }
    bool changedOnCurrentProcess() const { return m_changedOnCurrentProcess; }
    QString kernel() const { return m_kernel; }
    const GpuThreadIdx &thread() const { return m_thread; }
    QString error() const { return m_error; }

    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    void writeBody(QXmlStreamWriter &writer) const override;
    bool mergeTyped(const Command *command, SetGpuThreadResponse *other) override;

private:
    int m_validProcess = NoProcess;
    bool m_changedOnCurrentProcess = false;
    QString m_kernel;
    GpuThreadIdx m_thread;
    QString m_error;
};
