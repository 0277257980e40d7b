#pragma once

#include "libs/util/kyrringbuffer.h"
#include "libs/util/kyrutil_global.h"

#include <QIODevice>

class QFile;
class QPipeReaderPrivate;
class QPipeWriterPrivate;

// A sequential read-only device over the reading end of a pipe: a FIFO it
// opens by name, or a descriptor it takes over (such as standard input).
// Data arrives through a readiness notifier on the event loop; a read of
// 0 bytes from a pipe whose writers have gone is the end of input.
class KYR_UTIL_EXPORT QPipeReader : public QIODevice
{
    Q_OBJECT

public:
    explicit QPipeReader(QObject *parent = nullptr);
    // Frees the buffer and notifier; the descriptor is not closed.
    ~QPipeReader() override;

    // QIODevice's open(mode) stays: it opens the device without a pipe.
    using QIODevice::open;
    bool open(const QString &name, QIODevice::OpenMode mode);
    bool open(int handle, QIODevice::OpenMode mode);
    void close() override;

    bool isSequential() const override;
    bool atEnd() const override;
    qint64 bytesAvailable() const override;
    bool canReadLine() const override;

    // Reads what is there without emitting readyRead(); returns whether any
    // byte was read.
    bool drain();

    void setEnabled(bool enabled);
    bool isEnabled() const;
    bool isEof() const;
    int fd() const;
    KyrRingBuffer &buffer();
    const KyrRingBuffer &buffer() const;
    void setLogFile(QFile *file);
    QFile *logFile() const;

signals:
    void eof();
    void readError();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private slots:
    bool _q_canRead();

private:
    friend class QPipeReaderPrivate;
    QPipeReaderPrivate *d;
};

// A sequential write-only device over the writing end of a pipe. Writes go
// to a buffer; the buffered data goes out one contiguous block per write
// step, run when the pipe is writable, by flush(), and when a FIFO opened
// by name finds its reader.
class KYR_UTIL_EXPORT QPipeWriter : public QIODevice
{
    Q_OBJECT

public:
    explicit QPipeWriter(QObject *parent = nullptr);
    // Flushes once, then frees the buffer, notifier and retry timer; the
    // descriptor is not closed.
    ~QPipeWriter() override;

    // QIODevice's open(mode) stays: it opens the device without a pipe.
    using QIODevice::open;
    bool open(const QString &name, QIODevice::OpenMode mode);
    bool open(int handle, QIODevice::OpenMode mode);
    void close() override;

    bool isSequential() const override;
    qint64 bytesToWrite() const override;

    // Writes the next contiguous block of buffered data when a descriptor
    // is open; returns whether the write step succeeded.
    bool flush();

    bool isEof() const;
    int fd() const;
    void setLogFile(QFile *file);
    QFile *logFile() const;

signals:
    void eof();
    void writeError();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private slots:
    bool _q_canWrite();
    void _q_tryOpen();

private:
    friend class QPipeWriterPrivate;
    QPipeWriterPrivate *d;
};
