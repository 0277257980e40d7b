// Prints the directories that ProductPaths derives for the installation
// directory given as the argument, one a line, from wherever it is run.
#include "common/productpaths.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    ProductPaths *p = ProductPaths::instance();
    p->setInstallationDirectory(QString::fromLocal8Bit(argv[1]));
    const QString lines[] = {p->installationDirectory(), p->binDirectory(), p->dataDirectory(),
                             p->libexecDirectory(), p->resourceDirectory(), p->iconsDirectory(),
                             p->metricsDirectory()};
    for (const QString &line : lines)
        std::printf("%s\n", line.toLocal8Bit().constData());
    return 0;
}
