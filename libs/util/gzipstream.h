#pragma once

// gzip compression and decompression in pieces, as devices: a document of
// any size is written through the compressor and read through the inflater
// without ever being held whole. The bytes are the same as those of
// gzip::gzip and gzip::ungzip (kyrgzip.h) on the whole text.

#include "libs/util/kyrutil_global.h"

#include <QByteArray>
#include <QIODevice>

#include <memory>

struct z_stream_s;

// A write-only device that compresses what is written to it and writes the
// gzip stream to `target` (not owned; open for writing) in pieces. finish()
// ends the stream; a device closed or destroyed without it leaves the
// stream unfinished.
class KYR_UTIL_EXPORT GzipOutputDevice : public QIODevice
{
    Q_OBJECT

public:
    explicit GzipOutputDevice(QIODevice *target, QObject *parent = nullptr);
    ~GzipOutputDevice() override;

    // Only WriteOnly; false when the compressor cannot start.
    bool open(OpenMode mode) override;
    bool isSequential() const override { return true; }

    // Compresses what is left and writes the end of the stream. False when
    // any piece failed to compress or to reach the target.
    bool finish();
    // True after a failure; targetFailed() when the target refused a write.
    bool failed() const { return m_failed; }
    bool targetFailed() const { return m_targetFailed; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool compress(int flush);

    QIODevice *m_target = nullptr;
    std::unique_ptr<z_stream_s> m_stream;
    QByteArray m_pending;
    QByteArray m_output;
    bool m_started = false;
    bool m_finished = false;
    bool m_failed = false;
    bool m_targetFailed = false;
};

// A read-only sequential device that gives the contents of the first gzip
// member read from `source` (not owned; open for reading), inflated in
// pieces as they are read. Bytes after the member are not read. A
// truncated or corrupt stream, a bad checksum or contents longer than
// `maxOutput` (when 0 or more) make failed() true and the next read -1
// (cutShort() tells a truncated one); the end of the member is only
// reached, and so the checksum only checked, by reading to the end.
class KYR_UTIL_EXPORT GzipInputDevice : public QIODevice
{
    Q_OBJECT

public:
    explicit GzipInputDevice(QIODevice *source, qint64 maxOutput = -1, QObject *parent = nullptr);
    ~GzipInputDevice() override;

    // Only ReadOnly (buffered or not); false when the inflater cannot start.
    bool open(OpenMode mode) override;
    bool isSequential() const override { return true; }
    bool atEnd() const override;
    qint64 bytesAvailable() const override;

    bool failed() const { return m_failed; }
    // True when the failure is the source's end before the member's: the
    // stream is sound as far as it goes, but cut short.
    bool cutShort() const { return m_cutShort; }
    // The compressed bytes the inflater has used so far.
    qint64 consumedInput() const;
    // True once the whole member was read and its checksum matched.
    bool finished() const { return m_ended; }
    // Reads to the end of the member, dropping the contents; true when it
    // ended soundly.
    bool readToEnd();

    // The size of the contents that the trailer of `file` (random access,
    // open for reading, a gzip member from its start) states, modulo 2^32
    // as gzip keeps it; -1 when the file does not start with a gzip header,
    // or when what the trailer says cannot be the contents' size given the
    // file's size (a file cut short or damaged at its end, followed by
    // other bytes, or more than 4 GiB packed). A size that passes is still
    // a claim: contents of 4 GiB or more state theirs modulo 2^32, and
    // bytes after the member may pass for a trailer. Reads the header and
    // the last four bytes; the file's position is kept.
    static qint64 statedContentsSize(QIODevice *file);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool refill();
    qint64 fail();

    QIODevice *m_source = nullptr;
    qint64 m_maxOutput = -1;
    qint64 m_produced = 0;
    std::unique_ptr<z_stream_s> m_stream;
    QByteArray m_input;
    bool m_started = false;
    bool m_sourceDone = false;
    bool m_sourceEnded = false;
    bool m_ended = false;
    bool m_failed = false;
    bool m_cutShort = false;
};
