// Builds the configuration from a command line the way the start-up does,
// so that a test can watch a missing named file end the process.
//
//   config-locate-helper interactive|batch [options...]
//
// Prints "located" and the two paths when the configuration was built.

#include <QApplication>
#include <QDir>

#include <cstdio>

#include "common/productpaths.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "portal/portal.h"
#include "portal/portalservices.h"

namespace {

class HelperParser : public ArgParser
{
public:
    HelperParser(const QStringList &arguments, bool interactive)
        : ArgParser(QStringList{QStringLiteral("corveth")} + arguments, 0), m_interactive(interactive)
    {
        parse(arguments);
    }
    bool isInteractive() const override { return m_interactive; }

private:
    bool m_interactive;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    if (arguments.isEmpty())
        return 2;
    const bool interactive = arguments.takeFirst() == QLatin1String("interactive");
    registerPortalServices();
    Portal::localPortal(true);
    ProductPaths::instance()->setUserConfigDirectory(QDir::home().filePath(QStringLiteral(".morvane")));
    auto *parser = new HelperParser(arguments, interactive);
    ArgParser::setInstance(parser);
    // The start-up keeps the "system-config" value in the local portal.
    Portal::instance()->systemConfig = parser->systemConfigFile();
    KyrConfig config(parser);
    std::printf("located %s %s\n", qPrintable(config.userDescriptor().path),
                qPrintable(config.systemDescriptor().path));
    return 0;
}
