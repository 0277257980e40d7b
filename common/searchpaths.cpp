#include "common/searchpaths.h"

#include "common/productpaths.h"

void removeToolLibraryDirectories(QStringList &paths)
{
    for (const QString &entry : qAsConst(paths)) {
        if (entry.contains(QLatin1String("/spool/alps/")) || entry.contains(QLatin1String("/alps/spool/")))
            return;
    }
    const ProductPaths *product = ProductPaths::instance();
    const QStringList own = { product->dataDirectory(), product->dataDirectory() + QStringLiteral("/orq"),
                              product->installationDirectory() + QStringLiteral("/orq/metrics") };
    for (const QString &directory : own)
        paths.removeAll(directory);
}

QString joinSearchPath(const QStringList &paths)
{
    QStringList unique;
    for (const QString &entry : paths) {
        if (!unique.contains(entry))
            unique << entry;
    }
    return unique.join(QLatin1Char(':'));
}
