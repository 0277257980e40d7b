#include "common/productpaths.h"
#include "config/morvanetool.h"
#include "config/namedicon.h"
#include "sampletool.h"
#include "testmain.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Tools answering as the debugger and the profiler do for the names that
// select them.
SampleTool sampleTool(const QString &id, const QString &product, const QStringList &names)
{
    return SampleTool(id)
        .acceptingNames(names)
        .withProduct(product, product.section(' ', -1))
        .withHelpCollection("kyrhelp.qhc")
        .withWork("use", "using", "Using")
        .withMainGUIReady(false);
}

void writeIcon(const QString &directory, int size, const QString &name)
{
    QDir().mkpath(directory + QStringLiteral("/%1x%1").arg(size));
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(directory + QStringLiteral("/%1x%1/%2.png").arg(size).arg(name)));
}

} // namespace

class TestMorvaneTool : public QObject
{
    Q_OBJECT
private slots:
    void registrationAndLookup();
    void baseAnswers();
    void versionBanner();
    void namedIcon();
};

void TestMorvaneTool::registrationAndLookup()
{
    QVERIFY(MorvaneTool::allTools().isEmpty());
    QVERIFY(MorvaneTool::toolNames().isEmpty());
    QVERIFY(!MorvaneTool::findTool("kyr"));
    QVERIFY(!MorvaneTool::current());

    static SampleTool debugger = sampleTool("kyr", "Tavik Kyr", {"debugger", "debug", "kyr"});
    static SampleTool profiler = sampleTool("orq", "Tavik Orq", {"profiler", "prof", "orq"});
    // A later tool that accepts a name already taken never wins it.
    static SampleTool shadow = sampleTool("kyr2", "Tavik Kyr", {"kyr"});
    MorvaneTool::registerTool(&debugger);
    MorvaneTool::registerTool(&profiler);
    MorvaneTool::registerTool(&shadow);

    QCOMPARE(MorvaneTool::toolNames(), QStringList({"kyr", "orq", "kyr2"}));
    QCOMPARE(MorvaneTool::allTools(), (QList<MorvaneTool *>{&debugger, &profiler, &shadow}));
    QCOMPARE(MorvaneTool::findTool("prof"), static_cast<MorvaneTool *>(&profiler));
    QCOMPARE(MorvaneTool::findTool("debug"), static_cast<MorvaneTool *>(&debugger));
    QCOMPARE(MorvaneTool::findTool("kyr"), static_cast<MorvaneTool *>(&debugger));
    QVERIFY(!MorvaneTool::findTool("Debugger"));
    QVERIFY(!MorvaneTool::findTool("orq "));
    QVERIFY(!MorvaneTool::findTool(QString()));

    // The copy handed out does not change the list.
    QList<MorvaneTool *> copy = MorvaneTool::allTools();
    copy.clear();
    QCOMPARE(MorvaneTool::allTools().size(), 3);

    MorvaneTool::setCurrent(MorvaneTool::findTool("orq"));
    QCOMPARE(MorvaneTool::current(), static_cast<MorvaneTool *>(&profiler));
    MorvaneTool::setCurrent(&debugger);
    QCOMPARE(MorvaneTool::current(), static_cast<MorvaneTool *>(&debugger));
    MorvaneTool::setCurrent(nullptr);
    QVERIFY(!MorvaneTool::current());
}

void TestMorvaneTool::baseAnswers()
{
    SampleTool tool = sampleTool("kyr", "Tavik Kyr", {"kyr"});
    QVERIFY(tool.icon().isNull());
    QVERIFY(tool.pixmap().isNull());
    QVERIFY(tool.supportName().isEmpty());
    QVERIFY(tool.startPageHelpPage().isEmpty());
    QVERIFY(!tool.isDebugger());
    QVERIFY(!tool.isProfiler());
    QVERIFY(!tool.colour().isValid());
}

void TestMorvaneTool::versionBanner()
{
    SampleTool tool = sampleTool("kyr", "Tavik Kyr", {"kyr"});
    qunsetenv("ORQ_VERSION");
    qunsetenv("MORVANE_VERSION");

    qputenv("KYR_VERSION", "7.5");
    QCOMPARE(tool.versionBanner(), QString("Tavik Corveth 7.5 - Tavik Kyr\n"));

    // A place marker inside a value stays as it is.
    qputenv("KYR_VERSION", "7.5-%3");
    QCOMPARE(tool.versionBanner(), QString("Tavik Corveth 7.5-%3 - Tavik Kyr\n"));
    SampleTool marked = sampleTool("x", "Tavik %1 Orq", {"x"});
    QCOMPARE(marked.versionBanner(), QString("Tavik Corveth 7.5-%3 - Tavik %1 Orq\n"));
    qunsetenv("KYR_VERSION");
}

void TestMorvaneTool::namedIcon()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ProductPaths::instance()->setAllDirectories(dir.path());
    QCOMPARE(ProductPaths::instance()->iconsDirectory(), dir.path());

    // A null name stays empty, even with files present.
    writeIcon(dir.path(), 16, QString());
    NamedIcon unnamed;
    QVERIFY(unnamed.icon().isNull());

    // Nothing there yet: empty, and searched again on the next call.
    NamedIcon icon("morvane-kyr");
    QCOMPARE(icon.name(), QString("morvane-kyr"));
    QVERIFY(icon.icon().isNull());

    writeIcon(dir.path(), 16, "morvane-kyr");
    writeIcon(dir.path(), 48, "morvane-kyr");
    writeIcon(dir.path(), 20, "morvane-kyr"); // not a size that is looked for
    QList<QSize> sizes = icon.icon().availableSizes();
    std::sort(sizes.begin(), sizes.end(), [](const QSize &a, const QSize &b) { return a.width() < b.width(); });
    QCOMPARE(sizes, (QList<QSize>{QSize(16, 16), QSize(48, 48)}));

    // Once loaded it is kept.
    writeIcon(dir.path(), 256, "morvane-kyr");
    QCOMPARE(icon.icon().availableSizes().size(), 2);
}

CORVETH_TEST_MAIN(TestMorvaneTool)
#include "tst_morvanetool.moc"
