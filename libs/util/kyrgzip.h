#pragma once

#include "libs/util/kyrutil_global.h"

#include <QByteArray>
#include <QString>

namespace gzip {

// The gzip-format compression of the whole of `data`; an empty array on
// failure (an empty input still gives a valid, non-empty stream).
KYR_UTIL_EXPORT QByteArray gzip(const QByteArray &data);

// The contents of the first gzip member of `data`. An empty array on
// failure: truncated or corrupt input, a header that is not gzip, a bad
// checksum, or contents too large for one byte array. Bytes after the end
// of the first member are ignored. With a `maxOutput` of 0 or more, the
// contents may be at most that many bytes: a stream that would unpack to
// more fails as soon as its output passes the bound, so a small crafted
// input cannot make the caller allocate without limit.
KYR_UTIL_EXPORT QByteArray ungzip(const QByteArray &data, qint64 maxOutput = -1);

} // namespace gzip

// Creates `path` together with every missing parent. True when the path
// exists afterwards (as a directory or anything else).
KYR_UTIL_EXPORT bool mkdirp(const QString &path);
