#include "libs/util/kyrgzip.h"

#include <QDir>
#include <QFileInfo>

#include <limits>

#include <zlib.h>

namespace {

// The output grows in steps of this many bytes.
constexpr int OutputStep = 131072;

// Window bits 15 plus 16: a 32 KiB window with the gzip header and trailer
// (and, for inflate, only the gzip format).
constexpr int GzipWindowBits = 31;

// Room a byte array can be grown to in one step without passing its limit.
bool canGrow(int capacity)
{
    return capacity <= std::numeric_limits<int>::max() - OutputStep - 4096;
}

enum class Direction { Deflate, Inflate };

// `limit`: the most output bytes allowed (negative: no bound beyond what a
// byte array holds).
QByteArray run(z_stream &stream, const QByteArray &data, Direction direction, qint64 limit = -1)
{
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());

    QByteArray output;
    int capacity = 0;
    int produced = 0;
    int result = Z_OK;
    do {
        if (!canGrow(capacity)) {
            result = Z_MEM_ERROR;
            break;
        }
        // A bounded run grows to one byte past the bound at most: output
        // that fills that byte has passed the bound.
        if (limit >= 0 && capacity > limit) {
            result = Z_BUF_ERROR;
            break;
        }
        capacity += OutputStep;
        if (limit >= 0 && capacity > limit)
            capacity = int(limit + 1);
        output.resize(capacity);
        stream.next_out = reinterpret_cast<Bytef *>(output.data() + produced);
        stream.avail_out = static_cast<uInt>(capacity - produced);
        result = direction == Direction::Deflate ? deflate(&stream, Z_FINISH)
                                                 : inflate(&stream, Z_FINISH);
        if (result == Z_STREAM_ERROR)
            break;
        produced = capacity - static_cast<int>(stream.avail_out);
    } while (stream.avail_out == 0 && result != Z_STREAM_END);

    if (result != Z_STREAM_END || (limit >= 0 && produced > limit))
        return QByteArray();
    output.resize(produced);
    return output;
}

} // namespace

QByteArray gzip::gzip(const QByteArray &data)
{
    z_stream stream = {};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, GzipWindowBits, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        deflateEnd(&stream);
        return QByteArray();
    }
    QByteArray output = run(stream, data, Direction::Deflate);
    deflateEnd(&stream);
    return output;
}

QByteArray gzip::ungzip(const QByteArray &data, qint64 maxOutput)
{
    z_stream stream = {};
    if (inflateInit2(&stream, GzipWindowBits) != Z_OK) {
        inflateEnd(&stream);
        return QByteArray();
    }
    QByteArray output = run(stream, data, Direction::Inflate, maxOutput);
    inflateEnd(&stream);
    return output;
}

bool mkdirp(const QString &path)
{
    if (path.isEmpty())
        return false;

    // "a/b/" names the directory "a/b": drop trailing separators (but keep
    // a lone root).
    QString target = path;
    while (target.size() > 1 && target.endsWith(QLatin1Char('/')))
        target.chop(1);

    const QFileInfo info(target);
    if (info.exists())
        return true;

    const QString parent = info.path();
    if (parent == target)
        return false; // a root or "." that does not exist: nowhere to go up to
    if (!mkdirp(parent))
        return false;

    if (QDir(parent).mkdir(info.fileName()))
        return true;
    // Someone else may have made it meanwhile.
    return QFileInfo(target).isDir();
}
