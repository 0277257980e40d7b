#include "common/productinfo.h"
#include "common/productpaths.h"
#include "common/productversion.h"
#include "envguard.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class ProductVersionTest : public QObject
{
    Q_OBJECT

private slots:
    void versionWithProtocol_data();
    void versionWithProtocol();
    void versionSwitches();
    void releaseVersionFallsBack();
    void buildInformationForms();
    void byteOrders();
    void platformIdentity();
    void xeonPhiFromCpuInfo_data();
    void xeonPhiFromCpuInfo();
    void installationForArchitecture();
};

void ProductVersionTest::versionWithProtocol_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QString>("expected");

    QTest::newRow("patch dropped") << "4.2.7" << 1 << "4.2$1";
    QTest::newRow("zero patch kept") << "4.2.0" << 1 << "4.2.0$1";
    QTest::newRow("two parts") << "4.2" << 2 << "4.2$2";
    QTest::newRow("preview") << "4.2-preview3" << 8 << "4.2preview3$8";
    QTest::newRow("date part removed") << "4.2.7.20200101" << 1 << "4.2$1";
    QTest::newRow("build suffix") << "4.2.7-build5" << 1 << "4.2$1";
    QTest::newRow("single number preview") << "5-preview2" << 1 << "5preview2$1";
    QTest::newRow("letter first") << "dev-22" << 1 << "dev-22";
    QTest::newRow("unknown") << "<unknown>" << 8 << "<unknown>";
    QTest::newRow("empty") << "" << 1 << "$1";
    QTest::newRow("non-numeric patch kept") << "4.2.x" << 1 << "4.2.x$1";
    QTest::newRow("long part not a number") << "4.2.abcdef" << 1 << "4.2.abcdef$1";
    QTest::newRow("empty parts kept") << "4..7" << 1 << "4.$1";
    QTest::newRow("four parts untouched") << "4.2.7.1" << 1 << "4.2.7.1$1";
    QTest::newRow("preview is case-sensitive") << "4.2-Preview3" << 1 << "4.2$1";
}

void ProductVersionTest::versionWithProtocol()
{
    QFETCH(QString, version);
    QFETCH(int, protocol);
    QFETCH(QString, expected);
    QCOMPARE(makeVersionWithProtocol(version, protocol), expected);
}

void ProductVersionTest::versionSwitches()
{
    EnvGuard env;
    env.unsetSwitch("VERSION");
    env.unsetSwitch("RELEASE_VERSION");

    // An empty switch value is a value.
    env.set("KYR_VERSION", "");
    QCOMPARE(productVersion(), QString());
    QVERIFY(!productVersion().isNull());
    QCOMPARE(::versionWithProtocol(1), QStringLiteral("$1"));

    env.set("KYR_VERSION", "4.2.7");
    env.set("MORVANE_VERSION", "9.9.9");
    QCOMPARE(::versionWithProtocol(RemoteDaemonProtocol), QStringLiteral("4.2$8"));

    env.unset("KYR_VERSION");
    QCOMPARE(productVersion(), QStringLiteral("9.9.9"));

    env.unset("MORVANE_VERSION");
    const QString builtIn = QString::fromLatin1(ProductInfo::builtInVersion);
    QCOMPARE(productVersion(), builtIn.isEmpty() ? QStringLiteral("<unknown>") : builtIn);
}

void ProductVersionTest::releaseVersionFallsBack()
{
    EnvGuard env;
    env.unsetSwitch("VERSION");
    env.unsetSwitch("RELEASE_VERSION");
    env.set("ORQ_VERSION", "3.1.4");
    QCOMPARE(releaseVersion(), QStringLiteral("3.1.4"));
    env.set("ORQ_RELEASE_VERSION", "3.1");
    QCOMPARE(releaseVersion(), QStringLiteral("3.1"));
}

void ProductVersionTest::buildInformationForms()
{
    // The compiler's date form followed by the time.
    QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z][a-z]{2} [ 123]\\d \\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                 .match(QString::fromLatin1(ProductInfo::buildTimestamp))
                 .hasMatch(),
             ProductInfo::buildTimestamp);
    const QString version = QString::fromLatin1(ProductInfo::builtInVersion);
    QVERIFY2(version.isEmpty() || QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(version).hasMatch(),
             ProductInfo::builtInVersion);
    const QString commit = QString::fromLatin1(ProductInfo::commitId);
    QVERIFY2(commit.isEmpty() || QRegularExpression(QStringLiteral("^[0-9a-f]{40}$")).match(commit).hasMatch(),
             ProductInfo::commitId);
    QCOMPARE(QString::fromLatin1(ProductInfo::buildOsFamily), QStringLiteral("Linux"));
    QCOMPARE(QString::fromLatin1(ProductInfo::buildArchitecture), systemArchitectureName());
    QCOMPARE(QString::fromLatin1(ProductInfo::userConfigDirName), QStringLiteral(".morvane"));
    QCOMPARE(QString::fromLatin1(ProductInfo::installationPlaceholder),
             QLatin1Char('$') + QString::fromLatin1(ProductInfo::installationVariable));
}

void ProductVersionTest::byteOrders()
{
    QCOMPARE(byteOrderForArchitecture(QStringLiteral("ppc")), 1);
    QCOMPARE(byteOrderForArchitecture(QStringLiteral("ppc64")), 1);
    QCOMPARE(byteOrderForArchitecture(QStringLiteral("PPC64")), 2);
    QCOMPARE(byteOrderForArchitecture(QStringLiteral("ppc64le")), 2);
    QCOMPARE(byteOrderForArchitecture(QStringLiteral("x86_64")), 2);
    QCOMPARE(localByteOrder(), Q_BYTE_ORDER == Q_BIG_ENDIAN ? 1 : 2);
}

void ProductVersionTest::platformIdentity()
{
    const QString architecture = systemArchitectureName();
    QVERIFY(!architecture.isEmpty());
#if defined(__x86_64__)
    QCOMPARE(architecture, QStringLiteral("x86_64"));
#endif
    const QString name = windowsVersionName();
    QVERIFY2(name.endsWith(QLatin1Char(' ') + architecture), qPrintable(name));
    QVERIFY(!isSpecialHost());
    const bool cray = QFileInfo::exists(QStringLiteral("/etc/cray/nid")) || QFileInfo::exists(QStringLiteral("/proc/cray_xt/nid"))
        || QFileInfo::exists(QStringLiteral("/sys/cray")) || QFileInfo::exists(QStringLiteral("/etc/opt/cray"));
    QCOMPARE(isCrayNode(), cray);
    QCOMPARE(processorVariant().isEmpty(), !isXeonPhi());
    QCOMPARE(localProcessorType() == ProcessorKNL, isXeonPhi());
    QCOMPARE(optionsWord(), QStringLiteral("Options"));
}

void ProductVersionTest::xeonPhiFromCpuInfo_data()
{
    QTest::addColumn<QByteArray>("cpuInfo");
    QTest::addColumn<bool>("xeonPhi");
    QTest::newRow("phi") << QByteArray("processor\t: 0\nmodel name\t: Intel(R) Xeon Phi(TM) CPU 7250\n") << true;
    QTest::newRow("xeon") << QByteArray("processor\t: 0\n\nmodel name\t: Intel(R) Xeon(R) Gold\nmodel name\t: Xeon Phi\n") << false;
    QTest::newRow("no model line") << QByteArray("processor\t: 0\nModel Name: Xeon Phi\n") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void ProductVersionTest::xeonPhiFromCpuInfo()
{
    QFETCH(QByteArray, cpuInfo);
    QFETCH(bool, xeonPhi);
    QCOMPARE(cpuInfoNamesXeonPhi(cpuInfo), xeonPhi);
}

void ProductVersionTest::installationForArchitecture()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The real installation and a second one reached through a link.
    const QString realRoot = dir.filePath(QStringLiteral("real"));
    QVERIFY(QDir().mkpath(realRoot + QStringLiteral("/libexec")));
    QFile backend(realRoot + QStringLiteral("/libexec/corveth-backend.aarch64"));
    QVERIFY(backend.open(QIODevice::WriteOnly));
    backend.close();
    const QString linkedRoot = dir.filePath(QStringLiteral("inst"));
    QVERIFY(QDir().mkpath(linkedRoot + QStringLiteral("/libexec")));
    QVERIFY(QFile::link(realRoot + QStringLiteral("/libexec/corveth-backend.aarch64"),
                        linkedRoot + QStringLiteral("/libexec/corveth-backend.aarch64")));

    ProductPaths *paths = ProductPaths::instance();
    const QString oldInstallation = paths->installationDirectory();
    paths->setAllDirectories(linkedRoot);

    const QString canonicalRoot = QFileInfo(realRoot).canonicalFilePath();
    QCOMPARE(::installationForArchitecture(QStringLiteral("aarch64")), canonicalRoot);
    QCOMPARE(::installationForArchitecture(QStringLiteral("aarch64"), QStringLiteral("lib/64")),
             canonicalRoot + QStringLiteral("/lib/64"));
    // No backend for the architecture: null, not this installation.
    QVERIFY(::installationForArchitecture(QStringLiteral("ppc64")).isNull());

    paths->setAllDirectories(oldInstallation);
}

CORVETH_TEST_GUILESS_MAIN(ProductVersionTest)
#include "tst_productversion.moc"
