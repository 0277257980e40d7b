// Path texts from the far side and from files: PathString's readers and
// the comparisons built on them. The input holds up to two texts separated
// by a zero byte. Cleaning a clean path must give it back unchanged.

#include "fuzzsupport.h"
#include "libs/util/pathstring.h"

#include <cstdlib>

namespace {

void usePath(const QString &text, const QString &other)
{
    const PathString path(text);
    path.fileName();
    path.path();
    path.suffix();
    path.completeBaseName();
    path.isRoot();
    path.isAbsolute();
    path.filePath(other);
    const QStringList parts = path.splitPath();
    PathString::joinPath(parts);
    PathString::joinPath(parts, 1, parts.size() / 2);
    PathString::fileNameOf(text);
    PathString(text, other).filePath();
    PathString::fileNamesEqual(text, other);

    const QString clean = PathString::cleanPath(text);
    if (PathString::cleanPath(clean) != clean)
        std::abort();
    if (!PathString::fileNamesEqual(text, text))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    const int zero = bytes.indexOf('\0');
    const QString first = QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
    const QString second = zero < 0 ? QString() : QString::fromUtf8(bytes.mid(zero + 1));
    usePath(first, second);
    usePath(second, first);
    InternStringCache cache;
    usePath(first, second);
    return 0;
}
