// Command lines: the input's zero-separated words (at most 64) as the
// arguments of the debugger's parser (first byte even) or the profiler's
// (odd), parsed and post-processed as the start-up does; express launches
// are recognised through a far launch service that a test portal plays.

#include "fuzzsupport.h"
#include "app/kyrargparser.h"
#include "config/morvanetool.h"
#include "portal/sessionlaunch.h"
#include "profiler/orqargparser.h"
#include "sampletool.h"
#include "testportal.h"

#include <memory>

namespace {

// Turns each fuzz input into one command line and runs it through a parser, in a process whose
// tools and portal are set up once. The initialiser builds them, offers the class below under the
// name in SessionLaunch::farClassName, and makes the test portal the remote one. Each input then
// selects the current tool before its parser is built, so the choice left by the previous input
// does not carry over.
class FakeLaunchImpl : public ObjectLooker
{
    Q_OBJECT
public slots:
    ExpressLaunchDetectionResult detectExpressLaunch(const QString &, const QString &mpirunCommand, bool,
                                                     const QString &, const QString &, const QStringList &)
    {
        // The match is exact: "mpirun" gives 2, while "/usr/bin/mpirun" or an empty command gives
        // 1.
        return ExpressLaunchDetectionResult(mpirunCommand == "mpirun" ? 2 : 1, QString());
    }
};

struct Tools
{
    SampleTool debugger = SampleTool(QStringLiteral("debugger"))
                              .withProduct(QStringLiteral("Tavik Kyr"), QStringLiteral("Kyr"))
                              .withCommand(QStringLiteral("kyr"))
                              .withWork(QStringLiteral("debug"), QStringLiteral("debugging"));
    SampleTool profiler = SampleTool(QStringLiteral("orq"))
                              .withProduct(QStringLiteral("Tavik Orq"), QStringLiteral("Orq"))
                              .withCommand(QStringLiteral("orq"))
                              .withWork(QStringLiteral("profile"), QStringLiteral("profiling"));
    std::unique_ptr<TestPortal> portal = std::make_unique<TestPortal>();
    // The remote portal is unset first, because it was registered as a raw pointer to the object
    // that the member frees after this body.
    ~Tools()
    {
        Portal::setRemotePortal(nullptr, false);
        portal->deleteObjects();
    }
};

Tools *tools = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv, FuzzSupport::GuiApplication);
    // Built after initialise() and kept until exit, since the registered tools are pointers into
    // it.
    static Tools made;
    tools = &made;
    tools->portal->addClass<FakeLaunchImpl>(QString::fromLatin1(SessionLaunch::farClassName));
    tools->portal->callInitObjects();
    Portal::setRemotePortal(tools->portal.get(), false);
    MorvaneTool::registerTool(&tools->debugger);
    MorvaneTool::registerTool(&tools->profiler);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::Input input(data, size);
    const bool profiler = input.takeByte() & 1;
    QStringList arguments{QStringLiteral("/opt/corveth/libexec/corveth.bin")};
    // Empty words are kept: "a\0\0b" gives "a", "" and "b", and an empty rest still adds one empty
    // argument. The limit of 64 leaves out the program path, so the list holds at most 65 entries.
    const QList<QByteArray> words = input.rest().split('\0');
    for (int i = 0; i < words.size() && i < 64; ++i)
        arguments << QString::fromUtf8(words.at(i));
    if (profiler) {
        MorvaneTool::setCurrent(&tools->profiler);
        OrqArgParser parser(arguments, 0);
        parser.postProcess();
        parser.errorText();
    } else {
        MorvaneTool::setCurrent(&tools->debugger);
        KyrArgParser parser(arguments, 0);
        parser.postProcess();
        parser.errorText();
    }
    // Runs for both tools, on the same list including the program path. No result is compared, so
    // an input fails only through what happens inside the calls.
    ArgParser::toolNameFromArguments(arguments);
    return 0;
}

#include "fuzz_args.moc"
