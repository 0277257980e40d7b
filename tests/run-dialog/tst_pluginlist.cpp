// Debugger plug-in definition files and the run dialog's plug-in list:
// what a definition reads from its file, which files make no plug-in, and
// the list built from the installation's and the user's plug-in folders,
// read through the local portal.

#include "app/services.h"
#include "common/productpaths.h"
#include "config/kyrconfig.h"
#include "debugger/gui/sessiondialogs/plugindefinition.h"
#include "debugger/gui/sessiondialogs/pluginlist.h"
#include "portal/portal.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include <memory>

using namespace TestSupport;

namespace {

const char fullDefinition[] = R"(<plugin name="tracker" description="Tracks requests">
  <preload name="libtrack.so"/>
  <preload name="libtrack-extra.so"/>
  <environment name="TRACK_LEVEL" value="2"/>
  <environment name="TRACK_EMPTY"/>
  <set_variable name="track_enabled" value="1"/>
  <breakpoint location="track_error" condition="code != 0" action="message_box" message="Tracking failed"
              message_variable="track_message" opt_errors="yes" language="Fortran"/>
  <breakpoint location="track_log" action="log"/>
  <breakpoint location="track_odd" action="shout"/>
  <breakpoint location="track_fatal" action="print_error"/>
  <tracepoint location="track_step" variables="x,,y" condition="n &gt; 1"/>
  <!-- comments and text between elements are ignored -->
  <unknown_element name="ignored"/>
  <extra_control_process hide="FIRST"/>
</plugin>
)";

QByteArray plugin(const char *name, const char *preload, const char *hide = nullptr)
{
    QByteArray text = QByteArray("<plugin name=\"") + name + "\" description=\"the " + name + " plug-in\">";
    if (preload)
        text += QByteArray("<preload name=\"") + preload + "\"/>";
    if (hide)
        text += QByteArray("<extra_control_process hide=\"") + hide + "\"/>";
    return text + "</plugin>\n";
}

} // namespace

class TestPluginList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void definitionReadsEveryElement();
    void filesThatMakeNoPlugin_data();
    void filesThatMakeNoPlugin();
    void badHideValueIsReportedAndKeepsThePlugin();
    void listReadsBothFoldersAndTicksByName();
    void withoutDefinitionsTheNoteShows();

private:
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<QTemporaryDir> m_installation;
    std::unique_ptr<KyrConfig> m_config;
    QString m_userPlugins;
    QString m_installedPlugins;
};

void TestPluginList::initTestCase()
{
    m_home = std::make_unique<TemporaryHome>();
    QVERIFY(Portal::instance());
    // The far side's answer for the configuration directory is kept for the
    // life of the portal: one folder serves every test.
    ProductPaths::instance()->setUserConfigDirectory(m_home->path() + QStringLiteral("/user-config"));
    m_userPlugins = m_home->path() + QStringLiteral("/user-config/plugins/");
}

void TestPluginList::init()
{
    m_installation = std::make_unique<QTemporaryDir>();
    QVERIFY(m_installation->isValid());
    ProductPaths::instance()->setInstallationDirectory(m_installation->path());
    m_installedPlugins = m_installation->path() + QStringLiteral("/plugins/");
    QDir(m_userPlugins).removeRecursively();
    m_config = std::make_unique<KyrConfig>(m_home->path() + QStringLiteral("/system.conf"),
                                           m_home->path() + QStringLiteral("/user.conf"));
}

void TestPluginList::cleanup()
{
    m_config.reset();
    m_installation.reset();
}

void TestPluginList::definitionReadsEveryElement()
{
    const QString path = m_installedPlugins + QStringLiteral("tracker.xml");
    QVERIFY(writeFile(path, fullDefinition));
    WarningRecorder warnings;
    const PluginDefinition definition(path);

    QVERIFY(definition.valid);
    QCOMPARE(definition.name, QStringLiteral("tracker"));
    QCOMPARE(definition.description, QStringLiteral("Tracks requests"));
    QCOMPARE(definition.preloads, (QStringList{"libtrack.so", "libtrack-extra.so"}));
    // A missing value still gives the equals sign.
    QCOMPARE(definition.environment, (QStringList{"TRACK_LEVEL=2", "TRACK_EMPTY="}));
    QCOMPARE(definition.variables.size(), 1);
    QCOMPARE(definition.variables.first(), qMakePair(QStringLiteral("track_enabled"), QStringLiteral("1")));
    QCOMPARE(definition.extraControlProcess, PluginDefinition::HideFirst);

    // Logged breakpoints and those with an unknown action are not kept.
    QCOMPARE(definition.breakpoints.size(), 2);
    const PluginBreakpoint &error = definition.breakpoints.at(0);
    QCOMPARE(error.location, QStringLiteral("track_error"));
    QCOMPARE(error.condition, QStringLiteral("code != 0"));
    QCOMPARE(error.message, QStringLiteral("Tracking failed"));
    QCOMPARE(error.messageVariable, QStringLiteral("track_message"));
    QCOMPARE(error.optErrors, QStringLiteral("yes"));
    QCOMPARE(error.action, PluginBreakpoint::MessageBox);
    QCOMPARE(error.language, LanguageFortran);
    QCOMPARE(definition.breakpoints.at(1).action, PluginBreakpoint::PrintError);
    QCOMPARE(definition.breakpoints.at(1).language, LanguageC);
    QVERIFY(warnings.messages().join('\n').contains(QStringLiteral("Unrecognised plugin action: shout")));

    QCOMPARE(definition.tracepoints.size(), 1);
    const PluginTracepoint &trace = definition.tracepoints.first();
    QCOMPARE(trace.location, QStringLiteral("track_step"));
    QCOMPARE(trace.condition, QStringLiteral("n > 1"));
    QCOMPARE(trace.variables, (QStringList{"x", "", "y"}));
    QCOMPARE(trace.language, LanguageC);
}

void TestPluginList::filesThatMakeNoPlugin_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("no name") << QByteArray("<plugin description=\"d\"/>");
    QTest::newRow("empty name") << QByteArray("<plugin name=\"\"/>");
    QTest::newRow("other root") << QByteArray("<plugins name=\"p\"/>");
    QTest::newRow("leading declaration") << QByteArray("<?xml version=\"1.0\"?>\n<plugin name=\"p\"/>");
    QTest::newRow("leading comment") << QByteArray("<!-- p -->\n<plugin name=\"p\"/>");
    QTest::newRow("syntax error") << QByteArray("<plugin name=\"p\"><preload name=\"a\"></plugin>");
    QTest::newRow("truncated") << QByteArray("<plugin name=\"p\"");
    QTest::newRow("empty file") << QByteArray();
}

void TestPluginList::filesThatMakeNoPlugin()
{
    QFETCH(QByteArray, contents);
    const QString path = m_installedPlugins + QStringLiteral("bad.xml");
    QVERIFY(writeFile(path, contents));
    QVERIFY(!PluginDefinition(path).valid);
    QVERIFY(!PluginDefinition(m_installedPlugins + QStringLiteral("missing.xml")).valid);
}

void TestPluginList::badHideValueIsReportedAndKeepsThePlugin()
{
    const QString path = m_installedPlugins + QStringLiteral("odd.xml");
    QVERIFY(writeFile(path, plugin("odd", nullptr, "Middle")));
    WarningRecorder warnings;
    const PluginDefinition definition(path);
    QVERIFY(definition.valid);
    QCOMPARE(definition.extraControlProcess, PluginDefinition::NoExtraControlProcess);
    QVERIFY(warnings.messages().join('\n').contains(
        QStringLiteral("Error reading plugin 'odd': 'middle' is not an accepted value for the extra_control_process "
                       "hide attribute.\nExpected values are 'first' and 'last'.")));
}

void TestPluginList::listReadsBothFoldersAndTicksByName()
{
    QVERIFY(writeFile(m_installedPlugins + QStringLiteral("alpha.xml"), plugin("alpha", "liba.so")));
    QVERIFY(writeFile(m_installedPlugins + QStringLiteral("broken.xml"), "<plugin name=\"broken\""));
    QVERIFY(writeFile(m_installedPlugins + QStringLiteral("notes.txt"), plugin("notes", "libn.so")));
    QVERIFY(writeFile(m_installedPlugins + QStringLiteral("upper.XML"), plugin("upper", "libu.so")));
    QVERIFY(writeFile(m_installedPlugins + QStringLiteral("plain.xml"), plugin("plain", nullptr)));
    QVERIFY(writeFile(m_userPlugins + QStringLiteral("beta.xml"), plugin("beta", "libb.so")));
    m_config->setPlugins({"beta", "not-installed"});

    QListWidget list;
    QTextEdit note;
    PluginList plugins(&list, &note);
    QStringList texts;
    for (int row = 0; row < list.count(); ++row) {
        texts << list.item(row)->text();
        QCOMPARE(int(list.item(row)->flags()), 49);
    }
    // Installed plug-ins first, in the listing's order; the broken file and
    // the other suffixes leave no trace, and the missing name is dropped.
    QCOMPARE(texts, (QStringList{"alpha - the alpha plug-in", "plain - the plain plug-in",
                                 "beta - the beta plug-in"}));
    QVERIFY(note.isHidden());
    QCOMPARE(plugins.enabledPluginNames(), QStringList{"beta"});
    QCOMPARE(plugins.preloadLibraries(), QStringLiteral("libb.so"));

    for (int row = 0; row < list.count(); ++row)
        list.item(row)->setCheckState(Qt::Checked);
    QCOMPARE(plugins.enabledPluginNames(), (QStringList{"alpha", "plain", "beta"}));
    // A plug-in without preloads adds nothing.
    QCOMPARE(plugins.preloadLibraries(), QStringLiteral("liba.so libb.so"));

    // A name found in both folders ticks both plug-ins.
    QVERIFY(writeFile(m_userPlugins + QStringLiteral("alpha.xml"), plugin("alpha", "liba2.so")));
    plugins.load({"alpha"});
    QCOMPARE(list.count(), 4);
    QCOMPARE(plugins.enabledPluginNames(), (QStringList{"alpha", "alpha"}));
    QCOMPARE(plugins.preloadLibraries(), QStringLiteral("liba.so liba2.so"));
}

void TestPluginList::withoutDefinitionsTheNoteShows()
{
    QListWidget list;
    QTextEdit note;
    // The installation has a plug-in folder, without definitions; the
    // user has none.
    QVERIFY(QDir().mkpath(m_installedPlugins));
    PluginList plugins(&list, &note);
    QCOMPARE(list.count(), 0);
    QVERIFY(!note.isHidden());
    const QString installed = QDir::cleanPath(m_installedPlugins);
    const QString own = QDir::cleanPath(m_userPlugins);
    QCOMPARE(note.toPlainText(),
             QStringLiteral("No plugins found. Plugins are looked for in these folders:\n    %1\n    %2 (does not "
                            "exist)\nTo install a plugin, copy its \".xml\" file into one of them. The documentation "
                            "contains more information about writing and installing plugins.")
                 .arg(installed, own));
    QVERIFY(list.isHidden());
    QVERIFY(plugins.enabledPlugins().isEmpty());
    QCOMPARE(plugins.preloadLibraries(), QString());

    QVERIFY(writeFile(m_userPlugins + QStringLiteral("late.xml"), plugin("late", nullptr)));
    plugins.refresh();
    QCOMPARE(list.count(), 1);
    QVERIFY(note.isHidden());
    QVERIFY(!list.isHidden());
}

CORVETH_TEST_SERVICES(TestPluginList, registerProgramServices();)
CORVETH_TEST_MAIN(TestPluginList)
#include "tst_pluginlist.moc"
