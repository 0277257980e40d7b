#include "libs/util/qpipe.h"

#include "libs/util/timestamp.h"
#include "platform/namedpipe.h"

#include <QFile>
#include <QPointer>
#include <QSignalBlocker>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {
const int kReadBlockSize = 4096;
const int kFirstRetryInterval = 200;
const int kSecondRetryInterval = 500;
const int kThirdRetryInterval = 2000;
const int kSlowerAfter = 10;
const int kSlowestAfter = 100;
const int kGiveUpAfter = 1000;
} // namespace

// ---------------------------------------------------------------- reader

class QPipeReaderPrivate
{
public:
    explicit QPipeReaderPrivate(QPipeReader *q) : q(q) {}
    ~QPipeReaderPrivate() { delete notifier; }

    void makeNotifier();
    bool readStep(bool drainOnly);

    QPipeReader *q;
    KyrRingBuffer buffer{4096};
    QSocketNotifier *notifier = nullptr;
    QFile *logFile = nullptr;
    int handle = -1;
    bool endOfInput = false;
    bool openedFromHandle = false;
    bool enabled = true;
    // Linux: the FIFO node this device made, removed again on close.
    QByteArray createdNode;
};

void QPipeReaderPrivate::makeNotifier()
{
    delete notifier;
    notifier = new QSocketNotifier(handle, QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, q, [this] { q->_q_canRead(); });
    notifier->setEnabled(enabled);
}

bool QPipeReaderPrivate::readStep(bool drainOnly)
{
    // A closed reader has nothing to read and nothing to announce.
    if (handle < 0)
        return false;
    QPointer<QPipeReader> guard(q);
    qint64 total = 0;
    for (;;) {
        qint64 readSize = kReadBlockSize;
        if (openedFromHandle) {
            const qint64 available = NamedPipe::bytesAvailable(handle);
            readSize = available > 0 ? qMin<qint64>(available, INT_MAX / 2) : 0;
            if (readSize == 0) {
                if (drainOnly)
                    return false;
                // Nothing is waiting and the descriptor is not readable:
                // the step ran early, which is not the end of input.
                if (!NamedPipe::isReadable(handle))
                    break;
                // Readable with no byte counted: end of file, or a device
                // that does not count its bytes. A real read tells which.
                readSize = kReadBlockSize;
            }
        }

        char *target = buffer.reserve(int(readSize));
        qint64 n = NamedPipe::read(handle, target, readSize);
        if (n < 0) {
            const int error = errno;
            if (error == EAGAIN || error == EWOULDBLOCK) {
                buffer.chop(int(readSize));
                break;
            }
            if (error == EBADF) {
                n = 0;
            } else {
                buffer.chop(int(readSize));
                q->setErrorString(QPipeReader::tr("read error"));
                if (notifier)
                    notifier->setEnabled(false);
                emit q->readError();
                return false;
            }
        }
        buffer.chop(int(readSize - n));
        if (n == 0) {
            // A FIFO read before any writer has connected also gives 0
            // bytes; only a hang-up after a writer has gone ends the input.
            if (!openedFromHandle && handle >= 0 && !NamedPipe::isHungUp(handle))
                break;
            endOfInput = true;
            if (notifier)
                notifier->setEnabled(false);
            emit q->eof();
            if (!guard)
                return total > 0;
            break;
        }
        if (logFile) {
            logFile->write(target, n);
            logFile->flush();
        }
        total += n;
        if (openedFromHandle)
            break;
    }
    if (!drainOnly && guard)
        emit q->readyRead();
    return total > 0;
}

QPipeReader::QPipeReader(QObject *parent)
    : QIODevice(parent), d(new QPipeReaderPrivate(this))
{
}

QPipeReader::~QPipeReader()
{
    delete d;
}

bool QPipeReader::open(const QString &name, QIODevice::OpenMode mode)
{
    if (isOpen()) {
        qWarning("QPipeReader::open: Pipe already open");
        return false;
    }
    if (mode & QIODevice::WriteOnly) {
        qWarning("QPipeReader::open: Pipe must be opened read-only");
        return false;
    }
    if (name.isEmpty()) {
        qWarning("QPipeReader::open: No filename specified");
        return false;
    }
    const QByteArray encoded = QFile::encodeName(name);
    bool created = false;
    const int handle = NamedPipe::createInbound(encoded, &created);
    if (handle < 0)
        return false;
    d->handle = handle;
    d->openedFromHandle = false;
    d->endOfInput = false;
    d->createdNode = created ? encoded : QByteArray();
    d->makeNotifier();
    QIODevice::open(mode);
    return true;
}

bool QPipeReader::open(int handle, QIODevice::OpenMode mode)
{
    if (isOpen()) {
        qWarning("QPipeReader::open: Pipe already open");
        return false;
    }
    if (mode & QIODevice::WriteOnly) {
        qWarning("QPipeReader::open: Pipe must be opened read-only");
        return false;
    }
    d->handle = handle;
    d->openedFromHandle = true;
    d->endOfInput = false;
    d->createdNode.clear();
    if (handle >= 0)
        d->makeNotifier();
    QIODevice::open(mode);
    return true;
}

void QPipeReader::close()
{
    emit aboutToClose();
    if (d->handle >= 0) {
        delete d->notifier;
        d->notifier = nullptr;
        NamedPipe::close(d->handle);
        d->handle = -1;
    }
    if (!d->createdNode.isEmpty()) {
        NamedPipe::removeNode(d->createdNode);
        d->createdNode.clear();
    }
    d->endOfInput = false;
    d->buffer.clear();
    delete d->notifier;
    d->notifier = nullptr;
    // The base class would announce the close a second time.
    const QSignalBlocker blocker(this);
    QIODevice::close();
}

bool QPipeReader::isSequential() const
{
    return true;
}

bool QPipeReader::atEnd() const
{
    return QIODevice::atEnd() && (!isOpen() || d->buffer.isEmpty());
}

qint64 QPipeReader::bytesAvailable() const
{
    return QIODevice::bytesAvailable() + d->buffer.size();
}

bool QPipeReader::canReadLine() const
{
    return d->buffer.canReadLine() || QIODevice::canReadLine();
}

qint64 QPipeReader::readData(char *data, qint64 maxSize)
{
    const qint64 n = d->buffer.readData(data, maxSize);
    if (n == 0 && d->endOfInput)
        return -1;
    return n;
}

qint64 QPipeReader::writeData(const char *, qint64)
{
    return -1;
}

bool QPipeReader::drain()
{
    return d->readStep(true);
}

void QPipeReader::setEnabled(bool enabled)
{
    d->enabled = enabled;
    if (d->notifier)
        d->notifier->setEnabled(enabled && !d->endOfInput);
    if (enabled)
        d->readStep(false);
}

bool QPipeReader::isEnabled() const
{
    return d->enabled;
}

bool QPipeReader::isEof() const
{
    return d->endOfInput;
}

int QPipeReader::fd() const
{
    return d->handle;
}

KyrRingBuffer &QPipeReader::buffer()
{
    return d->buffer;
}

const KyrRingBuffer &QPipeReader::buffer() const
{
    return d->buffer;
}

void QPipeReader::setLogFile(QFile *file)
{
    d->logFile = file;
}

QFile *QPipeReader::logFile() const
{
    return d->logFile;
}

bool QPipeReader::_q_canRead()
{
    return d->readStep(false);
}

// ---------------------------------------------------------------- writer

class QPipeWriterPrivate
{
public:
    explicit QPipeWriterPrivate(QPipeWriter *q) : q(q) {}
    ~QPipeWriterPrivate()
    {
        delete notifier;
        delete retryTimer;
    }

    void makeNotifier();
    void stopRetrying();
    bool writeStep();
    void closeForReal();

    QPipeWriter *q;
    KyrRingBuffer buffer{4096};
    QSocketNotifier *notifier = nullptr;
    QByteArray pipeName;
    QTimer *retryTimer = nullptr;
    QFile *logFile = nullptr;
    int retryCount = 0;
    int handle = -1;
    bool endOfOutput = false;
    bool closePending = false;
    bool nodeCreated = false;
};

void QPipeWriterPrivate::makeNotifier()
{
    delete notifier;
    notifier = new QSocketNotifier(handle, QSocketNotifier::Write);
    QObject::connect(notifier, &QSocketNotifier::activated, q, [this] { q->_q_canWrite(); });
    notifier->setEnabled(!buffer.isEmpty());
}

void QPipeWriterPrivate::stopRetrying()
{
    if (retryTimer) {
        retryTimer->stop();
        retryTimer->deleteLater();
        retryTimer = nullptr;
    }
}

void QPipeWriterPrivate::closeForReal()
{
    delete notifier;
    notifier = nullptr;
    if (handle >= 0) {
        NamedPipe::close(handle);
        handle = -1;
    }
    if (nodeCreated) {
        NamedPipe::removeNode(pipeName);
        nodeCreated = false;
    }
    endOfOutput = false;
    closePending = false;
    buffer.clear();
}

bool QPipeWriterPrivate::writeStep()
{
    if (notifier)
        notifier->setEnabled(false);
    if (buffer.isEmpty()) {
        // A close that waited for the pipe to be created ends here when
        // nothing was left to write.
        if (closePending && handle >= 0)
            closeForReal();
        return false;
    }
    if (handle < 0)
        return false;

    const int block = buffer.nextDataBlockSize();
    qint64 written = NamedPipe::write(handle, buffer.readPointer(), block);
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        written = NamedPipe::write(handle, buffer.readPointer(), 1);
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            written = 0;
    }
    if (written >= 0) {
        QPointer<QPipeWriter> guard(q);
        buffer.free(int(written));
        emit q->bytesWritten(written);
        if (!guard)
            return true;
        if (notifier && !buffer.isEmpty())
            notifier->setEnabled(true);
        else if (buffer.isEmpty() && closePending)
            closeForReal();
        return true;
    }
    if (errno == EPIPE) {
        endOfOutput = true;
        emit q->eof();
    } else {
        q->setErrorString(QPipeWriter::tr("write error"));
        emit q->writeError();
    }
    return false;
}

QPipeWriter::QPipeWriter(QObject *parent)
    : QIODevice(parent), d(new QPipeWriterPrivate(this))
{
}

QPipeWriter::~QPipeWriter()
{
    flush();
    delete d;
}

bool QPipeWriter::open(const QString &name, QIODevice::OpenMode mode)
{
    if (isOpen()) {
        qWarning("QPipeWriter::open: Pipe already open");
        return false;
    }
    if (mode & QIODevice::ReadOnly) {
        qWarning("QPipeWriter::open: Pipe must be opened write-only");
        return false;
    }
    if (name.isEmpty()) {
        qWarning("QPipeWriter::open: No filename specified");
        return false;
    }
    const QByteArray encoded = QFile::encodeName(name);
    bool created = false;
    const int handle = NamedPipe::createOutbound(encoded, &created);
    const int error = errno;
    d->pipeName = encoded;
    d->nodeCreated = created;
    if (handle >= 0) {
        d->handle = handle;
        d->endOfOutput = false;
        d->closePending = false;
        d->makeNotifier();
        QIODevice::open(mode);
        return true;
    }
    if (error == ENXIO) {
        // No reader yet: accept writes into the buffer and keep trying.
        d->endOfOutput = false;
        d->closePending = false;
        d->retryCount = 0;
        d->stopRetrying();
        d->retryTimer = new QTimer;
        connect(d->retryTimer, &QTimer::timeout, this, &QPipeWriter::_q_tryOpen);
        d->retryTimer->start(kFirstRetryInterval);
        QIODevice::open(mode);
        return true;
    }
    if (created) {
        NamedPipe::removeNode(encoded);
        d->nodeCreated = false;
    }
    return false;
}

bool QPipeWriter::open(int handle, QIODevice::OpenMode mode)
{
    if (isOpen()) {
        qWarning("QPipeWriter::open: Pipe already open");
        return false;
    }
    if (mode & QIODevice::ReadOnly) {
        qWarning("QPipeWriter::open: Pipe must be opened write-only");
        return false;
    }
    d->handle = handle;
    d->endOfOutput = false;
    d->closePending = false;
    d->nodeCreated = false;
    if (handle >= 0)
        d->makeNotifier();
    if (!QIODevice::open(mode))
        qWarning("QPipeWriter::open: QIODevice::open(OpenMode) returned false");
    return true;
}

void QPipeWriter::_q_tryOpen()
{
    bool created = false;
    const int handle = NamedPipe::createOutbound(d->pipeName, &created);
    const int error = errno;
    d->nodeCreated = d->nodeCreated || created;
    if (handle >= 0) {
        d->stopRetrying();
        d->handle = handle;
        d->makeNotifier();
        d->writeStep();
        return;
    }
    if (error == ENXIO) {
        ++d->retryCount;
        if (d->retryCount >= kGiveUpAfter) {
            d->stopRetrying();
        } else if (d->retryCount >= kSlowestAfter) {
            d->retryTimer->setInterval(kThirdRetryInterval);
        } else if (d->retryCount >= kSlowerAfter) {
            d->retryTimer->setInterval(kSecondRetryInterval);
        }
        return;
    }
    d->stopRetrying();
}

void QPipeWriter::close()
{
    emit aboutToClose();
    if (d->handle >= 0) {
        if (d->buffer.isEmpty())
            d->closeForReal();
        else
            d->closePending = true;
    } else if (d->retryTimer) {
        d->closePending = true;
    }
    const QSignalBlocker blocker(this);
    QIODevice::close();
}

bool QPipeWriter::isSequential() const
{
    return true;
}

qint64 QPipeWriter::bytesToWrite() const
{
    return d->buffer.size();
}

bool QPipeWriter::flush()
{
    if (d->handle < 0)
        return false;
    return d->writeStep();
}

bool QPipeWriter::isEof() const
{
    return d->endOfOutput;
}

int QPipeWriter::fd() const
{
    return d->handle;
}

void QPipeWriter::setLogFile(QFile *file)
{
    d->logFile = file;
}

QFile *QPipeWriter::logFile() const
{
    return d->logFile;
}

qint64 QPipeWriter::readData(char *, qint64)
{
    return -1;
}

qint64 QPipeWriter::writeData(const char *data, qint64 size)
{
    if (size < 0)
        return -1;
    if (d->logFile) {
        d->logFile->write("[");
        d->logFile->write(Timestamp::timestamp());
        d->logFile->write("]");
        d->logFile->write(data, size);
        d->logFile->flush();
    }
    if (size == 1) {
        d->buffer.putChar(*data);
    } else {
        qint64 done = 0;
        while (done < size) {
            const int piece = int(qMin<qint64>(size - done, INT_MAX / 2));
            std::memcpy(d->buffer.reserve(piece), data + done, size_t(piece));
            done += piece;
        }
    }
    if (d->notifier && !d->endOfOutput)
        d->notifier->setEnabled(true);
    return size;
}

bool QPipeWriter::_q_canWrite()
{
    return d->writeStep();
}

#include "moc_qpipe.cpp"
