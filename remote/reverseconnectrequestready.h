#pragma once

// The answer a host daemon keeps to a reverse-connect request: the target the
// requesting side is to connect to, the request ready file that holds the
// answer, and its status (0: complete).
//
// This build writes and reads no request ready file, so fileName stays
// empty and removeFile() touches nothing; copying, assigning or destroying a
// record never deletes a file.

#include "launch/values/connectiontarget.h"

#include <QString>

class ReverseConnectRequestReady
{
public:
    ReverseConnectRequestReady() = default;

    ConnectionTarget &target() { return m_target; }
    const ConnectionTarget &target() const { return m_target; }
    QString fileName() const { return m_fileName; }
    int state() const { return m_state; }

    // Deletes the file named by fileName, if any; failures are ignored and
    // the record is unchanged.
    void removeFile();

private:
    QString m_fileName;
    ConnectionTarget m_target;
    int m_state = 0;
};
