// Runs the metric options of a command line as the start-up does and
// reports the outcome:
//   metricprobe [--list-metrics] [--enable-metrics=IDS] [--disable-metrics=IDS]
// The installation is the directory named by PROBE_INSTALL, the user's
// configuration directory the one named by PROBE_CONFIG (when set). Prints
// "go on" when the start-up would go on, else exits with the exit code the
// options gave. Usage errors appear as "usage error: TEXT" on standard
// error; fatal messages go through the program's message handler.
#include "app/messagehandler.h"
#include "app/metricoptions.h"
#include "app/services.h"
#include "common/productpaths.h"
#include "config/argparser.h"
#include "config/morvanetool.h"
#include "portal/portal.h"
#include "remote/frontendlocalportal.h"
#include "sampletool.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// The profiler, with usage errors on standard error.
class ProbeTool : public SampleTool
{
public:
    ProbeTool() : SampleTool("probe")
    {
        withProduct("Tavik Orq", "Orq").withCommand("orq").withWork("profile", "profiling").withOfflineHelp("run offline");
    }
    void reportUsageError(const QString &text) override
    {
        std::fprintf(stderr, "usage error: %s\n", text.toLocal8Bit().constData());
    }
};

class ProbeParser : public ArgParser
{
public:
    explicit ProbeParser(const QStringList &arguments) : ArgParser(arguments, 0)
    {
        addFlag(1, "list-metrics", "list the metrics", 1, 0);
        addOption(1, "enable-metrics", "METRICS", "enable metrics", 2, 0);
        addOption(1, "disable-metrics", "METRICS", "disable metrics", 2, 0);
    }
    bool isInteractive() const override { return true; }
};

} // namespace

int main(int argc, char **argv)
{
    installMessageHandler();
    setConsoleErrorFlag(true);
    QCoreApplication app(argc, argv);
    // The front end's own local portal, as the start-up installs it.
    registerProgramServices();
    Portal::setLocalPortal(new FrontendLocalPortal);
    ProductPaths::instance()->setInstallationDirectory(qEnvironmentVariable("PROBE_INSTALL"));
    if (qEnvironmentVariableIsSet("PROBE_CONFIG"))
        ProductPaths::instance()->setUserConfigDirectory(qEnvironmentVariable("PROBE_CONFIG"));
    ProbeTool tool;
    MorvaneTool::registerTool(&tool);
    MorvaneTool::setCurrent(&tool);

    ProbeParser parser(app.arguments());
    parser.postProcess();
    if (parser.hasError()) {
        std::fprintf(stderr, "parse error: %s\n", parser.errorText().toLocal8Bit().constData());
        return 2;
    }
    int exitCode = -1;
    if (handleMetricOptions(parser, &exitCode)) {
        std::printf("go on\n");
        return 0;
    }
    return exitCode;
}
