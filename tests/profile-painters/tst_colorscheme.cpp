// The editor's colour schemes as the painters read them: style names, style
// files (read, refused whole, their names), the built-in classic scheme,
// and the code viewer's settings locating, loading, caching and falling
// back, with their warnings.

#include "common/productpaths.h"
#include "config/editorconfig.h"
#include "editor/colorscheme.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Checks how colour schemes are parsed and how EditorConfig turns a setting into a scheme, using
// style files in a temporary directory. initTestCase() points ProductPaths at that directory and
// fills it, and cleanupTestCase() puts the old paths back. The tests share these files, so one
// that rewrites a file has to restore it. No default.xml is ever written, so a lookup that falls
// back to it ends, after a warning, in the built-in scheme. WarningCapture collects those warnings
// by replacing Qt's message handler for as long as it lives.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    // QFile does not create directories, so the missing parents are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as failure too. The file closes when the function returns, so callers
    // can read it back straight away.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Covers a colour by hex value and by name, a style with a flag but no colour, and a style name
// that is unknown, which must not stop the file from loading. "Dark" occurs only as the scheme's
// name, so replacing that word yields a file that differs in nothing else.
const QByteArray darkScheme = "<?xml version=\"1.0\"?>\n"
                              "<style-scheme version=\"1.0\" name=\"Dark\">\n"
                              "  <style name=\"Text\" foreground=\"#e0e0e0\" background=\"#202020\"/>\n"
                              "  <style name=\"Comment\" foreground=\"gray\" italic=\"true\"/>\n"
                              "  <style name=\"Keyword\" bold=\"true\"/>\n"
                              "  <style name=\"MetricEnergy\" foreground=\"#00ff00\"/>\n"
                              "  <style name=\"FromAFutureVersion\" foreground=\"red\"/>\n"
                              "</style-scheme>\n";

// Warnings written while it lives.
class WarningCapture
{
public:
    WarningCapture()
    {
        // The list is static and would otherwise still hold the messages of an earlier capture.
        s_messages.clear();
        m_previous = qInstallMessageHandler(&WarningCapture::handle);
    }
    // Puts back the handler that was active before. As the list is shared, only one capture may
    // live at a time.
    ~WarningCapture() { qInstallMessageHandler(m_previous); }
    QStringList messages() const { return s_messages; }

private:
    // Qt takes a plain function pointer as handler, so this is static and can only reach static
    // data.
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        // Messages of other types are neither kept nor passed on to the previous handler.
        if (type == QtWarningMsg)
            s_messages << message;
    }
    static QStringList s_messages;
    QtMessageHandler m_previous = nullptr;
};

QStringList WarningCapture::s_messages;

} // namespace

class TestColorScheme : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void styleNames_data();
    void styleNames();
    void styleFiles_data();
    void styleFiles();
    void builtInScheme();
    void locatingStyleFiles_data();
    void locatingStyleFiles();
    void loadingAndCaching();
    void fallbacks_data();
    void fallbacks();

private:
    // Removed with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_installation;
    QString m_userConfig;
    QString m_oldInstallation;
    QString m_oldUserConfig;
};

void TestColorScheme::initTestCase()
{
    QVERIFY(m_dir.isValid());
    ProductPaths *paths = ProductPaths::instance();
    // Read before the setters below overwrite them; cleanupTestCase() needs the old values.
    m_oldInstallation = paths->installationDirectory();
    m_oldUserConfig = paths->userConfigDirectory();
    m_installation = m_dir.filePath(QStringLiteral("install"));
    m_userConfig = m_dir.filePath(QStringLiteral("home/.morvane"));
    paths->setInstallationDirectory(m_installation);
    paths->setUserConfigDirectory(m_userConfig);
    // Asked for only after the installation directory is set, since it lies below it; earlier it
    // would name the real installation's directory.
    const QString resources = paths->resourceDirectory();
    QVERIFY(writeFile(resources + "/styles/dark.xml", darkScheme));
    QVERIFY(writeFile(resources + "/styles/bright.XML", QByteArray(darkScheme).replace("Dark", "Bright")));
    // Has the same file name as the installation's dark.xml but another scheme name, so a test can
    // tell which of the two was loaded.
    QVERIFY(writeFile(m_userConfig + "/styles/dark.xml", QByteArray(darkScheme).replace("Dark", "Mine")));
    // Ends in the middle of an attribute, after a valid root element, so the file is found but
    // cannot be loaded.
    QVERIFY(writeFile(m_dir.filePath("elsewhere/broken.xml"), "<style-scheme name=\"Broken\"><style name="));
}

void TestColorScheme::cleanupTestCase()
{
    ProductPaths::instance()->setInstallationDirectory(m_oldInstallation);
    ProductPaths::instance()->setUserConfigDirectory(m_oldUserConfig);
}

void TestColorScheme::styleNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("style");
    QTest::newRow("comment") << QByteArray("Comment") << 23;
    QTest::newRow("activity") << QByteArray("ActivityMpi") << 50;
    // The column is an int, and Qt Test wants the exact type, hence the cast of the enum value.
    QTest::newRow("energy metric") << QByteArray("MetricEnergy") << int(Scrivel::C_METRIC_ENERGY);
    QTest::newRow("first region") << QByteArray("Region0") << 70;
    // The sixteen regions are numbered without gaps: 70 + 15 = 85.
    QTest::newRow("last region") << QByteArray("Region15") << 85;
    // 0 means no style: plain text cannot be named.
    QTest::newRow("plain text") << QByteArray("Text") << 0;
    QTest::newRow("letter case counts") << QByteArray("comment") << 0;
    QTest::newRow("unknown") << QByteArray("red") << 0;
    QTest::newRow("empty") << QByteArray("") << 0;
}

void TestColorScheme::styleNames()
{
    QFETCH(QByteArray, name);
    QTEST(int(Scrivel::Constants::styleFromName(name.constData())), "style");
    // A null name is accepted and gives 0, just like an unknown one.
    QCOMPARE(int(Scrivel::Constants::styleFromName(nullptr)), 0);
    // Every style has its own name, which gives it back.
    QSet<QByteArray> names;
    // Starts at 1 because 0 is the answer for "no such style" and could not be told from a failed
    // lookup.
    for (int style = 1; style < Scrivel::C_LAST_STYLE_SENTINEL; ++style) {
        const char *text = Scrivel::Constants::nameForStyle(Scrivel::TextStyle(style));
        QVERIFY(text);
        QCOMPARE(int(Scrivel::Constants::styleFromName(text)), style);
        names.insert(text);
    }
    QCOMPARE(names.size(), int(Scrivel::C_LAST_STYLE_SENTINEL) - 1);
    // The sentinel is one past the last style and has no name itself.
    QCOMPARE(Scrivel::Constants::nameForStyle(Scrivel::C_LAST_STYLE_SENTINEL), nullptr);
}

void TestColorScheme::styleFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("loads");
    QTest::newRow("dark") << darkScheme << true;
    QTest::newRow("no styles") << QByteArray("<style-scheme name=\"Dark\"/>") << true;
    // Byte 150 falls inside the name of the Comment style, after the complete Text style. The
    // parser has therefore seen a valid style before the error, and must still not keep it.
    QTest::newRow("cut short") << QByteArray(darkScheme).left(150) << false;
    QTest::newRow("another root") << QByteArray("<colours name=\"Dark\"/>") << false;
    QTest::newRow("bad colour") << QByteArray("<style-scheme name=\"Dark\"><style name=\"Comment\" foreground=\"#12\"/>"
                                              "</style-scheme>")
                                << false;
    // The flag in the scheme above is written "true"; "yes" is refused and not read as false.
    QTest::newRow("bad flag") << QByteArray("<style-scheme name=\"Dark\"><style name=\"Keyword\" bold=\"yes\"/>"
                                            "</style-scheme>")
                              << false;
    QTest::newRow("not XML") << QByteArray("Dark") << false;
}

void TestColorScheme::styleFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, loads);
    const QString path = m_dir.filePath(QStringLiteral("scheme.xml"));
    QVERIFY(writeFile(path, content));

    Scrivel::ColorScheme scheme;
    scheme.setDisplayName(QStringLiteral("Before"));
    // Gives the scheme a name and a format of its own first, so that a failed load which cleared
    // or partly changed it would show up.
    scheme.setFormatFor(Scrivel::C_COMMENT, Scrivel::Format(QColor(Qt::red), QColor()));
    const Scrivel::ColorScheme before = scheme;
    QCOMPARE(scheme.load(path), loads);
    if (!loads) {
        // Refused whole: nothing of the file is taken.
        QCOMPARE(scheme, before);
        QVERIFY(!scheme.errorString().isEmpty());
        return;
    }
    QCOMPARE(scheme.displayName(), QStringLiteral("Dark"));
    // Reads the name straight from the file, without a scheme object.
    QCOMPARE(Scrivel::ColorScheme::readNameOfScheme(path), QStringLiteral("Dark"));
    // Styles the file does not name keep the default scheme's formats.
    QVERIFY(scheme.contains(Scrivel::TextStyle(Scrivel::C_REGION_0 + 5)));
    QCOMPARE(scheme.formatFor(Scrivel::TextStyle(Scrivel::C_REGION_0 + 5)),
             Scrivel::ColorScheme::defaultScheme().formatFor(Scrivel::TextStyle(Scrivel::C_REGION_0 + 5)));
    // The other row that loads has no styles, so these values hold for the dark file only.
    if (content == darkScheme) {
        QCOMPARE(scheme.formatFor(Scrivel::C_TEXT).foreground(), QColor(0xe0, 0xe0, 0xe0));
        QCOMPARE(scheme.formatFor(Scrivel::C_TEXT).background(), QColor(0x20, 0x20, 0x20));
        QVERIFY(scheme.formatFor(Scrivel::C_COMMENT).italic());
        // The colour name "gray" means 128, 128, 128 here, which is not the same as Qt::gray.
        QCOMPARE(scheme.formatFor(Scrivel::C_COMMENT).foreground(), QColor(128, 128, 128));
        QVERIFY(scheme.formatFor(Scrivel::C_KEYWORD).bold());
        // The file gives this style no foreground, and the format reports that as an invalid
        // colour, not as black.
        QVERIFY(!scheme.formatFor(Scrivel::C_KEYWORD).foreground().isValid());
        QCOMPARE(scheme.formatFor(Scrivel::C_METRIC_ENERGY).foreground(), QColor(0, 255, 0));
    }
}

void TestColorScheme::builtInScheme()
{
    const Scrivel::ColorScheme scheme = EditorConfig::builtInColourScheme();
    QCOMPARE(scheme.displayName(), QStringLiteral("Morvane Classic"));
    QCOMPARE(scheme.formatFor(Scrivel::TextStyle(4)).background(), QColor(255, 255, 0));
    for (int style : {14, 19, 43})
        QVERIFY(scheme.formatFor(Scrivel::TextStyle(style)).bold());
    for (int style : {23, 26})
        QCOMPARE(scheme.formatFor(Scrivel::TextStyle(style)).foreground(), QColor(96, 96, 96));
    // Everything else is the default scheme's.
    const Scrivel::ColorScheme defaults = Scrivel::ColorScheme::defaultScheme();
    for (int style = 0; style < Scrivel::C_LAST_STYLE_SENTINEL; ++style) {
        // These six styles are the ones checked above; leaving them out lets the loop prove that
        // no other style differs.
        if (QList<int>{4, 14, 19, 23, 26, 43}.contains(style))
            continue;
        // formatFor() answers for a style that is missing too, so presence is compared separately.
        QCOMPARE(scheme.contains(Scrivel::TextStyle(style)), defaults.contains(Scrivel::TextStyle(style)));
        QCOMPARE(scheme.formatFor(Scrivel::TextStyle(style)), defaults.formatFor(Scrivel::TextStyle(style)));
    }
    // A style a scheme lacks has an invalid background.
    QVERIFY(!scheme.contains(Scrivel::C_METRIC_ENERGY));
    QVERIFY(!scheme.formatFor(Scrivel::C_METRIC_ENERGY).background().isValid());
    // A missing file gives an empty name.
    QCOMPARE(Scrivel::ColorScheme::readNameOfScheme(m_dir.filePath("missing.xml")), QString());
}

void TestColorScheme::locatingStyleFiles_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("warning");
    // The expected files are relative to the temporary directory. An @ in a setting or warning
    // stands for that directory and is replaced in the test.
    const QString resources = QStringLiteral("install/resource/styles/");
    // A bare name is looked up in the user's styles, with .xml added if it has no ending. A
    // leading colon selects the installation's styles instead.
    QTest::newRow("user name") << "dark" << "home/.morvane/styles/dark.xml" << "";
    QTest::newRow("user name with ending") << "dark.xml" << "home/.morvane/styles/dark.xml" << "";
    QTest::newRow("installation") << ":dark" << resources + "dark.xml" << "";
    // The ending is recognised in capitals as well, so no second .xml is appended.
    QTest::newRow("installation, capital ending") << ":bright.XML" << resources + "bright.XML" << "";
    QTest::newRow("absolute") << "@/elsewhere/broken.xml" << "elsewhere/broken.xml" << "";
    // The fallback path is returned although no default.xml exists there; locating does not check
    // the fallback itself.
    QTest::newRow("missing user file") << "light" << resources + "default.xml"
                                       << "not found in \"@/home/.morvane/styles/\" . Using fallback.";
    QTest::newRow("missing installation file") << ":light" << resources + "default.xml"
                                               << "not found in \"@/install/resource/styles/\" . Using fallback.";
    QTest::newRow("missing absolute file") << "@/nowhere.xml" << resources + "default.xml"
                                           << "does not exist on the local filesystem. Using fallback.";
    // Not taken as an absolute path: the warning is the one for a name missing from a styles
    // directory.
    QTest::newRow("drive letter") << "C:/styles/dark.xml" << resources + "default.xml" << "not found in";
}

void TestColorScheme::locatingStyleFiles()
{
    QFETCH(QString, setting);
    QFETCH(QString, file);
    QFETCH(QString, warning);
    const QString root = m_dir.path();
    setting.replace(QLatin1Char('@'), root);
    warning.replace(QLatin1Char('@'), root);
    EditorConfig config;
    config.readConfigValue(QStringLiteral("editor"), QStringLiteral("colour scheme"), setting);
    // With false the setting comes back exactly as written; with true, below, it is resolved to a
    // path and may warn.
    QCOMPARE(config.colourSchemeFile(false), setting);
    WarningCapture warnings;
    QCOMPARE(config.colourSchemeFile(true), root + QLatin1Char('/') + file);
    if (warning.isEmpty()) {
        QCOMPARE(warnings.messages(), QStringList());
    } else {
        // One failed lookup must give exactly one warning.
        QCOMPARE(warnings.messages().size(), 1);
        QVERIFY2(warnings.messages().first().startsWith(QStringLiteral("Editor style file ")),
                 qPrintable(warnings.messages().first()));
        QVERIFY2(warnings.messages().first().contains(warning), qPrintable(warnings.messages().first()));
    }
}

void TestColorScheme::loadingAndCaching()
{
    EditorConfig config;
    WarningCapture warnings;
    // No setting: the built-in scheme, quietly.
    QCOMPARE(config.colourSchemeFile(true), QString());
    QCOMPARE(config.colourScheme(), EditorConfig::builtInColourScheme());
    QCOMPARE(warnings.messages(), QStringList());

    config.readConfigValue(QStringLiteral("editor"), QStringLiteral("colour scheme"), QStringLiteral(":dark"));
    // Keeps the address and not a copy, so that the next comparison shows whether the same object
    // is handed out again.
    const Scrivel::ColorScheme *dark = &config.colourScheme();
    QCOMPARE(dark->displayName(), QStringLiteral("Dark"));
    // Kept until the setting is read again.
    QCOMPARE(&config.colourScheme(), dark);
    QVERIFY(writeFile(ProductPaths::instance()->resourceDirectory() + "/styles/dark.xml",
                      QByteArray(darkScheme).replace("\"Dark\"", "\"Changed\"")));
    // Changing the file on disk has no effect by itself; the loaded scheme stays.
    QCOMPARE(config.colourScheme().displayName(), QStringLiteral("Dark"));
    // The value is the same as before, yet reading it again drops the cached scheme and the
    // changed file is loaded.
    config.readConfigValue(QStringLiteral("editor"), QStringLiteral("colour scheme"), QStringLiteral(":dark"));
    QCOMPARE(config.colourScheme().displayName(), QStringLiteral("Changed"));
    // Without the colon the user's file of the same name is used, which is the one called "Mine".
    config.readConfigValue(QStringLiteral("editor"), QStringLiteral("colour scheme"), QStringLiteral("dark"));
    QCOMPARE(config.colourScheme().displayName(), QStringLiteral("Mine"));
    // The defaults name the installation's default.xml; an empty setting
    // is the built-in scheme.
    config.setDefaults();
    // Only the setting is looked at here. Loading it would warn, as default.xml does not exist,
    // and the check for no warnings at the end would fail.
    QCOMPARE(config.colourSchemeFile(false), QStringLiteral(":default.xml"));
    config.setColourSchemeFile(QString());
    QCOMPARE(config.colourScheme().displayName(), QStringLiteral("Morvane Classic"));
    QCOMPARE(warnings.messages(), QStringList());
    // Restores the shared file, so that tests running later find the original content.
    QVERIFY(writeFile(ProductPaths::instance()->resourceDirectory() + "/styles/dark.xml", darkScheme));
}

void TestColorScheme::fallbacks_data()
{
    QTest::addColumn<QString>("setting");
    // Holds one fragment per expected message, in the order in which they appear.
    QTest::addColumn<QStringList>("warnings");
    // A file that cannot be loaded: the built-in scheme.
    QTest::newRow("broken file") << "@/elsewhere/broken.xml"
                                 << QStringList{"Error in editor style file \"@/elsewhere/broken.xml\" . Falling back to Kyr-classic."};
    // A missing file: the installation's default.xml, which is missing too.
    QTest::newRow("missing file") << "light"
                                  << QStringList{"not found in",
                                                 "Error in editor style file \"@/install/resource/styles/default.xml\""};
}

void TestColorScheme::fallbacks()
{
    QFETCH(QString, setting);
    QFETCH(QStringList, warnings);
    setting.replace(QLatin1Char('@'), m_dir.path());
    EditorConfig config;
    config.readConfigValue(QStringLiteral("editor"), QStringLiteral("colour scheme"), setting);
    // Starts after the setting is read, so only what loading the scheme writes is counted.
    WarningCapture capture;
    // Both rows end in the same scheme; only the warnings show which way was taken. The missing
    // file gives two: one from the lookup, one from loading the absent default.xml.
    QCOMPARE(config.colourScheme(), EditorConfig::builtInColourScheme());
    const QStringList messages = capture.messages();
    QCOMPARE(messages.size(), warnings.size());
    for (int i = 0; i < warnings.size(); ++i) {
        const QString expected = QString(warnings.at(i)).replace(QLatin1Char('@'), m_dir.path());
        QVERIFY2(messages.at(i).contains(expected), qPrintable(messages.at(i)));
    }
}

CORVETH_TEST_MAIN(TestColorScheme)
#include "tst_colorscheme.moc"
