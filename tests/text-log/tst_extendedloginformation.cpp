/*
 * Checks the XML document that describes a session's set-up: its sections and their order, how
 * configured files are quoted in it, and the masking of secrets in the configuration text. What
 * the whole run shares is set up once, while init() gives every test and data row its own home
 * directory, configuration and stub compiler. A test that needs the document first sets values in
 * KyrConfig, then builds ExtendedLogInformation or asks ModelHooks for it. Sections and quoted
 * files are compared in memory and again after writing and parsing.
 */
#include "debugger/model/extendedloginformation.h"
#include "testmain.h"

#include "config/kyrconfig.h"
#include "debugger/model/modelhooks.h"
#include "modelsession.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "offlinetesting.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace TestSupport;

namespace {

// Lists the children in document order; a described one gets its description added, for example
// file:queue template, since several share the tag file.
QStringList childNames(const QDomElement &root)
{
    QStringList names;
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString description = child.attribute(QStringLiteral("description"));
        names << (description.isEmpty() ? child.tagName() : child.tagName() + QLatin1Char(':') + description);
    }
    return names;
}

// Returns a null element if none matches; its attributes and text then read as empty.
QDomElement fileElement(const QDomElement &root, const QString &description)
{
    for (QDomElement child = root.firstChildElement(QStringLiteral("file")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("file"))) {
        if (child.attribute(QStringLiteral("description")) == description)
            return child;
    }
    return QDomElement();
}

void writeTestFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions = {})
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    if (permissions)
        QVERIFY(file.setPermissions(permissions));
}

// Order matters: sections() compares whole lists, with support_info put in front and the CUDA
// sections behind.
const QStringList withoutCuda{QStringLiteral("build_info"),
                              QStringLiteral("time"),
                              QStringLiteral("config"),
                              QStringLiteral("file:queue template"),
                              QStringLiteral("file:attach node list"),
                              QStringLiteral("file:shared remote-exec"),
                              QStringLiteral("file:personal remote-exec")};

} // namespace

class TestExtendedLogInformation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The folder of the input files, as a variable the portal expands.
        QVERIFY(shared.isValid());
        // Set for the whole run; the row with the variable in its path depends on it.
        sharedEnv = std::make_unique<ScopedEnv>("TEXTLOG_TEST_DIR", shared.path().toLocal8Bit().constData());
        installScriptedLaunchSide();
        // The local side's file and command services.
        registerPortalServices();
        Portal::localPortal(true);
        writeTestFile(shared.filePath(QStringLiteral("queue.qtf")), "#!/bin/sh\nsubmit\n");
        // Holds the three characters that end a CDATA section, which must not cut the text short.
        writeTestFile(shared.filePath(QStringLiteral("cdata.qtf")), "echo ']]>' <tag>\n");
        // Of the control characters here XML 1.0 forbids 01, 1b and 0c; 7f, tab and newline are
        // allowed.
        writeTestFile(shared.filePath(QStringLiteral("control.qtf")), "ok\x01\x1b[1mbold\x0c\x7f\tend\n");
    }

    void init()
    {
        home = std::make_unique<QTemporaryDir>();
        homeEnv = std::make_unique<ScopedEnv>("HOME", home->path().toLocal8Bit().constData());
        // Both configuration files lie in the new home directory, so what one test sets does not
        // reach the next.
        config = std::make_unique<KyrConfig>(home->filePath(QStringLiteral("system.conf")),
                                             home->filePath(QStringLiteral("user.conf")));
        // A stub compiler as the only program on PATH.
        bin = home->filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        // Needs the execute permission to be run as a program. A first argument other than
        // --version prints a line starting with bad, which sections() would notice.
        writeTestFile(bin + QStringLiteral("/nvcc"),
                  "#!/bin/sh\n[ \"$1\" = --version ] && echo \"stub compiler release 99.1\" || echo \"bad: $*\"\n",
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void cleanup()
    {
        // Reverse order of init(): the configuration goes while its directory still exists.
        config.reset();
        homeEnv.reset();
        home.reset();
    }

    void sections_data()
    {
        QTest::addColumn<bool>("session");
        QTest::addColumn<bool>("cuda");
        QTest::addColumn<bool>("nvccOnPath");
        QTest::addColumn<QString>("nvccText");
        QTest::newRow("no session") << false << false << true << QString();
        QTest::newRow("CUDA without a session") << false << true << true << QString();
        QTest::newRow("session without CUDA") << true << false << true << QString();
        QTest::newRow("CUDA session") << true << true << true << QStringLiteral("stub compiler release 99.1\n");
        QTest::newRow("CUDA session, no nvcc") << true << true << false << QString();
    }

    // The sections in order; the CUDA ones only for a CUDA session, with
    // the compiler's answer to "--version" (empty when it cannot be run).
    void sections()
    {
        QFETCH(bool, session);
        QFETCH(bool, cuda);
        QFETCH(bool, nvccOnPath);
        QFETCH(QString, nvccText);
        // The directory named empty is not created, so a search through PATH finds no program.
        const QByteArray path = (nvccOnPath ? bin : home->filePath(QStringLiteral("empty"))).toLocal8Bit();
        ScopedEnv pathEnv("PATH", path.constData());
        config->setCudaEnabled(cuda);
        // Not used again: having a session alive is what makes the difference.
        std::unique_ptr<ModelSession> model(session ? new ModelSession(1) : nullptr);

        ExtendedLogInformation info;
        // The leading newline and the end mark of CDATA in the text must both survive, here and
        // after the reading back below.
        info.prependSection(QStringLiteral("support_info"), QStringLiteral("\nCommand Line: kyr --arg=']]>' a.out"));
        const QDomElement root = info.documentElement();
        QCOMPARE(root.tagName(), QStringLiteral("extended_config_info"));
        QStringList expected = QStringList{QStringLiteral("support_info")} + withoutCuda;
        if (session && cuda)
            expected << QStringLiteral("file:nvidia driver version") << QStringLiteral("nvcc_version");
        QCOMPARE(childNames(root), expected);
        QCOMPARE(root.firstChildElement().text(), QStringLiteral("\nCommand Line: kyr --arg=']]>' a.out"));
        if (session && cuda) {
            // The output is kept as printed, final newline included; without the compiler the
            // section is present but empty.
            QCOMPARE(root.firstChildElement(QStringLiteral("nvcc_version")).text(), nvccText);
            // Just the attribute's presence is checked, as its value depends on whether the
            // machine has the driver.
            QVERIFY(fileElement(root, QStringLiteral("nvidia driver version")).hasAttribute(QStringLiteral("readable")));
        }

        const QDomElement build = root.firstChildElement(QStringLiteral("build_info"));
        // The build identifiers are empty in a build that was given none.
        for (const char *name : {"build_id", "review_id", "patchset_id"})
            QVERIFY2(build.hasAttribute(QLatin1String(name)), name);
        for (const char *name : {"binary_type", "version", "build_date"})
            QVERIFY2(!build.attribute(QLatin1String(name)).isEmpty(), name);
        QCOMPARE(build.attribute(QStringLiteral("network_protocol_version")), QStringLiteral("1"));
        QCOMPARE(fileElement(root, QStringLiteral("shared remote-exec")).attribute(QStringLiteral("filename")),
                 QStringLiteral("$MORVANE_CORVETH_PATH/libexec/remote-exec"));
        QVERIFY(fileElement(root, QStringLiteral("personal remote-exec"))
                    .attribute(QStringLiteral("filename"))
                    .endsWith(QLatin1String("/remote-exec")));
        // Serialised and read back whole.
        QDomDocument reread;
        QVERIFY(reread.setContent(info.toString(1)));
        QCOMPARE(childNames(reread.documentElement()), expected);
        QCOMPARE(reread.documentElement().firstChildElement().text(),
                 QStringLiteral("\nCommand Line: kyr --arg=']]>' a.out"));
    }

    void inputFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("readable");
        QTest::addColumn<QString>("content");
        // Empty readable means that the attribute is absent; a file that is set but missing has it
        // as false.
        QTest::newRow("not set") << QString() << QString() << QString();
        QTest::newRow("missing") << QStringLiteral("missing.qtf") << QStringLiteral("false") << QString();
        QTest::newRow("readable") << QStringLiteral("queue.qtf") << QStringLiteral("true")
                                  << QStringLiteral("#!/bin/sh\nsubmit\n");
        QTest::newRow("variable expanded") << QStringLiteral("%TEXTLOG_TEST_DIR%/queue.qtf") << QStringLiteral("true")
                                           << QStringLiteral("#!/bin/sh\nsubmit\n");
        QTest::newRow("text ending a CDATA section") << QStringLiteral("cdata.qtf") << QStringLiteral("true")
                                                     << QStringLiteral("echo ']]>' <tag>\n");
        // Characters that XML cannot hold would leave the document unreadable
        // on the far side: they are left out, the rest stays.
        QTest::newRow("control characters") << QStringLiteral("control.qtf") << QStringLiteral("true")
                                            << QStringLiteral("ok[1mbold\x7f\tend\n");
    }

    // The path as configured (unexpanded); whether it was read and its text.
    void inputFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, readable);
        QFETCH(QString, content);
        // A plain name such as queue.qtf gets the shared directory in front; an unset path and one
        // starting with a percent sign are used as they are.
        const QString configured = file.isEmpty() || file.startsWith(QLatin1Char('%')) ? file : shared.filePath(file);
        config->setQueueTemplateFile(configured);

        const ExtendedLogInformation info;
        const QDomElement element = fileElement(info.documentElement(), QStringLiteral("queue template"));
        QCOMPARE(element.attribute(QStringLiteral("filename")), configured);
        // Needed beside the comparison below, because attribute() gives an empty string both for a
        // missing and for an empty attribute.
        QCOMPARE(element.hasAttribute(QStringLiteral("readable")), !readable.isEmpty());
        QCOMPARE(element.attribute(QStringLiteral("readable")), readable);
        QCOMPARE(element.text(), content);
        // No text, no CDATA node: unset and missing files leave the element without one.
        QCOMPARE(element.firstChild().isCDATASection(), !content.isEmpty());
        // As sent: the text reads back as itself.
        QDomDocument reread;
        // XML allows no end mark inside CDATA and few control characters, so this step shows
        // whether the written form can be parsed at all.
        QVERIFY(reread.setContent(info.toString(1)));
        QCOMPARE(fileElement(reread.documentElement(), QStringLiteral("queue template")).text(), content);
    }

    void secretsMasked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        // The doubled backslash makes a literal backslash and n, the form in which entries are
        // separated here. Masking API_TOKEN stops at that mark, so B=2 stays.
        QTest::newRow("environment list") << QStringLiteral("mpi environment variables = A=1\\nAPI_TOKEN=abc\\nB=2")
                                          << QStringLiteral("mpi environment variables = A=1\\nAPI_TOKEN=****\\nB=2");
        QTest::newRow("one entry") << QStringLiteral("x = DB_PASSWORD=hunter2")
                                   << QStringLiteral("x = DB_PASSWORD=****");
        // Nothing is masked: key is part of a setting's own name, token is a value, and the name
        // before the inner equals sign holds no such word.
        QTest::newRow("plain values kept") << QStringLiteral("[startup]\nkey path = /a=b\nname = token")
                                           << QStringLiteral("[startup]\nkey path = /a=b\nname = token");
    }

    void secretsMasked()
    {
        QFETCH(QString, text);
        QFETCH(QString, masked);
        QCOMPARE(ExtendedLogInformation::maskedConfigText(text), masked);
    }

    // The configuration as sent, through the model's hook.
    void configSentMasked()
    {
        // Real newlines separate the entries here, and they are set before the document is
        // requested.
        config->setMPIEnvironmentVariables(QStringLiteral("PLAIN=visible\nMY_SECRET_KEY=s3cr3t-value"));
        const QDomDocument document = ModelHooks::instance()->extendedLogInformation();
        QCOMPARE(document.documentElement().tagName(), QStringLiteral("extended_config_info"));
        const QDomElement element = document.documentElement().firstChildElement(QStringLiteral("config"));
        QVERIFY(element.firstChild().isCDATASection());
        const QString text = element.text();
        QVERIFY2(!text.contains(QLatin1String("s3cr3t-value")), qPrintable(text));
        // The name stays readable with its value replaced, and the entry beside it is untouched.
        QVERIFY2(text.contains(QLatin1String("MY_SECRET_KEY=****")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("PLAIN=visible")), qPrintable(text));
    }

private:
    // Declared before sharedEnv, so the directory outlives the variable that names it.
    QTemporaryDir shared;
    std::unique_ptr<ScopedEnv> sharedEnv;
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<ScopedEnv> homeEnv;
    std::unique_ptr<KyrConfig> config;
    // Lies inside home, so it is valid from init() to cleanup().
    QString bin;
};

CORVETH_TEST_MAIN(TestExtendedLogInformation)
#include "tst_extendedloginformation.moc"
