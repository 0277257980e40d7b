// ld.so.conf files: the input as the top file, read with
// ElfDependencies::configuredDirectories. Its folder holds two included
// files ("a.conf", "b.conf"), so that relative "include" patterns find
// something. Inputs whose includes
// would leave the scratch folder (absolute or upward patterns) are not run.

#include "fuzzsupport.h"
#include "portal/elfdependencies.h"

#include <QDir>
#include <QRegularExpression>

namespace {

bool includesOutside(const QByteArray &bytes)
{
    static const QRegularExpression include(QStringLiteral("^\\s*include\\s+(\\S.*)$"),
                                            QRegularExpression::MultilineOption);
    const QString text = QString::fromLocal8Bit(bytes);
    auto it = include.globalMatch(text);
    while (it.hasNext()) {
        const QString pattern = it.next().captured(1);
        if (pattern.contains(QLatin1String("..")) || !QDir::isRelativePath(pattern.trimmed()))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv);
    QDir().mkpath(FuzzSupport::scratchPath(QStringLiteral("ld")));
    FuzzSupport::writeScratchFile(QStringLiteral("ld/a.conf"), "/opt/a/lib\ninclude b.conf\n");
    FuzzSupport::writeScratchFile(QStringLiteral("ld/b.conf"), "# b\n/opt/b/lib # trailing\n\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    if (bytes.contains('\0') || includesOutside(bytes))
        return 0;
    const QString path = FuzzSupport::writeScratchFile(QStringLiteral("ld/top.conf"), bytes);
    ElfDependencies::configuredDirectories(path);
    return 0;
}
