#include "libs/util/tararchiver.h"

#include "libs/util/kyrgzip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

constexpr qint64 PieceSize = 4096;

// The marker that opens the 16-byte size record of a self-extracting stub;
// the 8 bytes after it receive the stub's size.
constexpr char StubMagic[] = "MAGICx_P";
constexpr int StubMagicLength = 8;
constexpr int StubRecordLength = 16;

// Writes all of `data` to `fd`, going on after short writes and
// interruptions. False on a write error.
bool writeAll(int fd, const char *data, qint64 length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, size_t(length));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0)
            return false;
        data += written;
        length -= written;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Tar::TarEntry

Tar::TarEntry Tar::TarEntry::createFromSource(const QString &source, const QString &prefix)
{
    TarEntry entry;
    entry.source = source;
    if (!prefix.isNull())
        entry.name = source.mid(prefix.size());
    return entry;
}

Tar::TarEntry Tar::TarEntry::createSymLink(const QString &name, const QString &target)
{
    TarEntry entry;
    entry.name = name;
    entry.linkTarget = target;
    return entry;
}

// ---------------------------------------------------------------------------
// Tar

Tar::Tar(QObject *parent)
    : QObject(parent)
{
    connect(this, &Tar::error, this, &Tar::noteError);
}

Tar::~Tar() = default;

void Tar::cancel()
{
    m_cancelled = true;
}

void Tar::noteError(const QString &error)
{
    m_errorText = error;
}

void Tar::reset()
{
    m_cancelled = false;
    m_errorText = QString();
}

bool Tar::copyFile(const QString &source, const QString &destination)
{
    emit status(tr("Copying \"%1\" to \"%2\"")
                    .arg(QFileInfo(source).fileName(), QFileInfo(destination).path()));

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        emit error(tr("Can't open \"%1\" for reading.").arg(source));
        return false;
    }
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        emit error(tr("Can't open \"%1\" for writing.").arg(destination));
        return false;
    }

    char buffer[PieceSize];
    for (;;) {
        const qint64 read = in.read(buffer, PieceSize);
        if (read < 0) {
            emit error(tr("Error reading from \"%1\".").arg(source));
            return false;
        }
        if (read == 0)
            break;
        if (out.write(buffer, read) < read) {
            emit error(tr("Error writing to \"%1\".").arg(destination));
            return false;
        }
    }
    // Writes are buffered: a full disk shows only when the rest goes out.
    if (!out.flush()) {
        emit error(tr("Error writing to \"%1\".").arg(destination));
        return false;
    }
    in.close();
    out.close();
    if (out.error() != QFileDevice::NoError) {
        emit error(tr("Error writing to \"%1\".").arg(destination));
        return false;
    }
    return true;
}

bool Tar::copyFiles(const QString &sourceDirectory, const QString &destinationDirectory, int total,
                    int *count)
{
    if (m_cancelled) {
        emit cancelled();
        return false;
    }

    emit status(tr("Creating directory \"%1\"").arg(destinationDirectory));
    if (!mkdirp(destinationDirectory)) {
        emit error(tr("Could not create directory \"%1\".").arg(destinationDirectory));
        return false;
    }

    int outermostCounter = 0;
    int *counter = count ? count : &outermostCounter;

    const QFileInfoList entries = QDir(sourceDirectory).entryInfoList();
    for (const QFileInfo &entry : entries) {
        if (m_cancelled) {
            emit cancelled();
            return false;
        }
        const QString name = entry.fileName();
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;

        const QString from = QDir(sourceDirectory).filePath(name);
        const QString to = QDir(destinationDirectory).filePath(name);
        if (entry.isDir()) {
            if (!copyFiles(from, to, total, counter))
                return false;
        } else {
            copyFile(from, to); // a failure has been signalled; go on
            ++*counter;
            if (total > 0)
                emit progress(*counter * 100 / total);
        }
    }
    return true;
}

bool Tar::copySelfExtractingHeader(int fd, const QString &stubPath)
{
    const qint64 stubSize = QFileInfo(stubPath).size();
    QFile stub(stubPath);
    if (!stub.open(QIODevice::ReadOnly)) {
        emit error(tr("Can't open \"%1\" for reading.").arg(stubPath));
        return false;
    }

    bool found = false;
    qint64 fileOffset = 0;
    char buffer[PieceSize];
    for (;;) {
        const qint64 read = stub.read(buffer, PieceSize);
        if (read < 0) {
            emit error(tr("Error reading from \"%1\".").arg(stubPath));
            return false;
        }
        if (read == 0)
            break;

        if (!found) {
            // Records start on 16-byte boundaries of the file and must lie
            // wholly within what was read.
            qint64 k = (StubRecordLength - fileOffset % StubRecordLength) % StubRecordLength;
            for (; k + StubRecordLength <= read; k += StubRecordLength) {
                if (std::memcmp(buffer + k, StubMagic, StubMagicLength) == 0) {
                    qToLittleEndian<qint64>(stubSize, buffer + k + StubMagicLength);
                    found = true;
                    break;
                }
            }
        }

        if (!writeAll(fd, buffer, read)) {
            emit error(tr("Error writing self-extracting header."));
            return false;
        }
        fileOffset += read;
    }

    if (!found) {
        emit error(tr("Self extracting magic data not found in \"%1\".").arg(stubPath));
        return false;
    }
    stub.close();
    return true;
}

bool Tar::isDanglingSymlink(const QFileInfo &info, const Tar::TarEntryList &entries)
{
    if (!info.isSymLink())
        return false;
    const QString target = info.symLinkTarget();
    if (info.isDir()) {
        for (const TarEntry &entry : entries) {
            if (entry.source.startsWith(target, Qt::CaseSensitive))
                return false;
        }
        return true;
    }
    for (const TarEntry &entry : entries) {
        if (entry.source == target)
            return false;
    }
    return true;
}

// Archive operations: not available in this build.

bool Tar::tar(const QString &archive, const Tar::TarEntryList &entries, bool,
              const QString &selfExtractor, int *)
{
    Q_UNUSED(archive);
    Q_UNUSED(entries);
    Q_UNUSED(selfExtractor);
    if (m_cancelled)
        emit cancelled();
    return false;
}

bool Tar::untar(const QString &archive, const QString &directory, int)
{
    Q_UNUSED(archive);
    Q_UNUSED(directory);
    if (m_cancelled)
        emit cancelled();
    return false;
}

int Tar::countFiles(const QString &path)
{
    Q_UNUSED(path);
    if (m_cancelled)
        emit cancelled();
    return -1;
}

int Tar::countFilesTar(const QString &archive)
{
    Q_UNUSED(archive);
    if (m_cancelled)
        emit cancelled();
    return -1;
}

QStringList Tar::findFiles(const QString &directory)
{
    Q_UNUSED(directory);
    if (m_cancelled)
        emit cancelled();
    return QStringList();
}

QStringList Tar::ldd(const QString &program, QStringList *missing)
{
    Q_UNUSED(program);
    Q_UNUSED(missing);
    return QStringList();
}

void Tar::copyDependencies(const QString &, const QString &)
{
}

#include "moc_tararchiver.cpp"
