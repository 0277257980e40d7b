#pragma once

#include <QByteArray>
#include <QtGlobal>

// Pipes by name and by file descriptor. Every call reports failure as -1
// (or false) with errno set: EINTR is retried inside, ENXIO means that no
// reader has opened the other end yet, EAGAIN that the call would block,
// EBADF a bad descriptor and EPIPE that the reading side has gone.
namespace NamedPipe {

// Makes the FIFO `name` when it does not exist (mode 0600) and opens its
// reading end without blocking. `createdNode` tells whether this call made
// the node. A path that exists but is not a FIFO fails with EEXIST.
int createInbound(const QByteArray &name, bool *createdNode);

// Makes the FIFO `name` when needed and opens its writing end without
// blocking; fails with ENXIO while no reader has the FIFO open.
int createOutbound(const QByteArray &name, bool *createdNode);

// Removes a FIFO node made by one of the calls above.
void removeNode(const QByteArray &name);

qint64 read(int fd, char *data, qint64 maxSize);

// Writes without raising SIGPIPE when the reading side has gone (EPIPE).
qint64 write(int fd, const char *data, qint64 size);

// Bytes that can be read at once (0 when unknown), or -1 on failure.
qint64 bytesAvailable(int fd);

// Whether a read would return at once: data, end of file or an error.
bool isReadable(int fd);

// Whether every writer of a pipe read through `fd` has gone after one had
// connected.
bool isHungUp(int fd);

int close(int fd);

} // namespace NamedPipe
