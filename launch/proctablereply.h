#pragma once

// The "init succeeded" reply that the launch side builds itself when the
// backend has written the job's process table instead of reporting it: the
// table, its first executable, the starter flag and one empty process
// record, in the reply's document form.

#include "common/proctableentry.h"
#include "protocol/replies/initsucceededresponse.h"

namespace launch {
namespace internal {

class ProcTableInitSucceededResponse : public InitSucceededResponse
{
public:
    ProcTableInitSucceededResponse() = default;

    // Appends (pid, 0, the executable's file name, executable, host, no
    // address, index).
    void addProcTableEntry(int index, const QString &host, int pid, const QString &executable);
    const AttachList &procTable() const { return m_procTable; }
    void setExecutable(const QString &executable) { m_tableExecutable = executable; }
    void setIsMpiStarter(bool starter) { m_isMpiStarter = starter; }

    QDomDocument *toDocument() const override;

private:
    AttachList m_procTable;
    QString m_tableExecutable;
    bool m_isMpiStarter = false;
};

} // namespace internal
} // namespace launch
