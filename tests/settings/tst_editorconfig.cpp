// The code viewer's and the profiler's settings through the configuration's
// real files: the defaults written, values surviving a write and a read,
// bool reads, unknown keys, the upgrades of older files, the scheme list,
// the default-font rule over given font lists, and the notices each slot
// gives, coalesced to one per block.

#include "../config-object/configtestsupport.h"
#include "common/productpaths.h"
#include "config/editorconfig.h"
#include "config/editorfontcatalogue.h"
#include "config/kyrconfig.h"
#include "config/orqconfig.h"
#include "gui/guiservices.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Fonts as a test lists them: families in order, the usable ones, and the
// facts the scoring step reads.
class GivenFonts : public EditorFontCatalogue
{
public:
    QStringList families() const override { return list; }
    bool isUsable(const QString &family, int) const override { return usable.contains(family); }
    // A family without facts gets default-constructed ones, so a test has to fill in only what its
    // scoring depends on.
    EditorFontFacts facts(const QString &family) const override { return factsOf.value(family); }

    QStringList list;
    QSet<QString> usable;
    QMap<QString, EditorFontFacts> factsOf;
};

// The facts that the font rule scores best in these tests. The other families there are given
// scalable alone.
EditorFontFacts fixedScalable()
{
    EditorFontFacts facts;
    facts.fixedPitch = true;
    facts.smoothlyScalable = true;
    return facts;
}

// A file that is missing or cannot be opened gives empty text. A comparison of its lines then
// fails in the calling test in the ordinary way.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the parent directories first and replaces an existing file. The number of bytes written is
// compared with the length, so a short write counts as a failure.
bool writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// The lines of one block of a written file, "key = value" each.
QStringList blockLines(const QByteArray &text, const QByteArray &block)
{
    // Every line that starts with a bracket ends the block before it. The header must match as a
    // whole, so asking for "editor" does not pick up "[orq editor]". Empty lines are dropped and
    // the order of the file is kept, which lets the tests compare complete blocks.
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    QStringList found;
    bool inside = false;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('['))) {
            inside = line == QLatin1Char('[') + QString::fromUtf8(block) + QLatin1Char(']');
            continue;
        }
        if (inside && !line.isEmpty())
            found << line;
    }
    return found;
}

// The header that goes before the given blocks. The version number decides which upgrades the
// reading applies, so a row can present the same settings as an old file or a newer one.
QByteArray userFile(int version, const QByteArray &blocks)
{
    return "Config File\n\n[version]\nversion = " + QByteArray::number(version) + "\ntype = user\n\n" + blocks;
}

using SettingsCall = std::function<void(EditorConfig &, OrqConfig &)>;

} // namespace

// QFETCH needs the function type known to the meta-type system. The macro has to stand at global
// scope, outside the unnamed namespace that holds the alias, and before the first use as a column.
Q_DECLARE_METATYPE(SettingsCall)

class TestEditorConfig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // QtTest calls init and cleanup around every data row, not just around every test function, so
    // each row starts with an empty directory of its own.
    void init();
    void cleanup();

    void defaultsAreWrittenToTheirFiles();
    void valuesSurviveAWriteAndARead();
    void boolReads_data();
    void boolReads();
    void listsAndNumbers_data();
    void listsAndNumbers();
    void unknownKeysWarnAndChangeNothing();
    void upgradesOfOlderFiles_data();
    void upgradesOfOlderFiles();
    void schemesListedFromBothDirectories();
    void defaultFontRule_data();
    void defaultFontRule();
    void slotNotices_data();
    void slotNotices();
    void orqNoticesOnlyOnChange();
    void commandLineMetrics();
    void oneNoticePerBlockPerPass();

private:
    // Valid only between init and cleanup, while m_dir exists.
    QString path(const char *name) const { return m_dir->filePath(QLatin1String(name)); }
    std::unique_ptr<KyrConfig> readConfig(const QByteArray &user, const EditorFontCatalogue *fonts = nullptr);

    // Holds the two configuration files of one row; m_paths below holds the installation and home
    // directories for the whole run.
    std::unique_ptr<QTemporaryDir> m_dir;
    QTemporaryDir m_paths;
    QString m_oldInstallation;
    QString m_oldUserConfig;
    GivenFonts m_fonts;
};

void TestEditorConfig::initTestCase()
{
    QVERIFY(m_paths.isValid());
    Portal::localPortal(true);
    ProductPaths *paths = ProductPaths::instance();
    // The old directories are kept because ProductPaths is one shared object; cleanupTestCase puts
    // them back. In between, both point below a temporary directory, so the user's own files are
    // not used.
    m_oldInstallation = paths->installationDirectory();
    m_oldUserConfig = paths->userConfigDirectory();
    paths->setInstallationDirectory(m_paths.filePath(QStringLiteral("install")));
    paths->setUserConfigDirectory(m_paths.filePath(QStringLiteral("home/.morvane")));
    // The families are in an order that matters: Courier New is last, yet it is the expected
    // default, while Listed Mono is usable without being preferred.
    m_fonts.list = QStringList{QStringLiteral("Sans"), QStringLiteral("Listed Mono"), QStringLiteral("Courier New")};
    m_fonts.usable = {QStringLiteral("Sans"), QStringLiteral("Listed Mono"), QStringLiteral("Courier New")};
}

void TestEditorConfig::cleanupTestCase()
{
    if (!m_oldInstallation.isEmpty())
        ProductPaths::instance()->setInstallationDirectory(m_oldInstallation);
    ProductPaths::instance()->setUserConfigDirectory(m_oldUserConfig);
}

void TestEditorConfig::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestEditorConfig::cleanup()
{
    m_dir.reset();
}

std::unique_ptr<KyrConfig> TestEditorConfig::readConfig(const QByteArray &user, const EditorFontCatalogue *fonts)
{
    // An empty text writes no file, and whatever is already there is read.
    // valuesSurviveAWriteAndARead depends on this for its second configuration, which reads what
    // the first one saved.
    if (!user.isEmpty())
        writeText(path("user.config"), user);
    auto config = std::make_unique<KyrConfig>(path("system.config"), path("user.config"));
    // The catalogue comes first because setDefaults picks the default family from it. The reading
    // comes last because setDefaults would otherwise overwrite the values from the file.
    if (fonts) {
        config->editorConfig()->setFontCatalogue(fonts);
        config->editorConfig()->setDefaults();
    }
    config->read();
    return config;
}

void TestEditorConfig::defaultsAreWrittenToTheirFiles()
{
    // Nothing has been written yet, so every value saved below is a default.
    auto config = readConfig(QByteArray(), &m_fonts);
    QCOMPARE(config->editorConfig()->fontFamily(), QStringLiteral("Courier New"));
    QCOMPARE(config->editorConfig()->fontZoom(), 100);
    config->saveAll();
    const QByteArray user = readAll(path("user.config"));
    const QByteArray system = readAll(path("system.config"));
    // The whole block is compared, in the order written, so a key that is added, missing or moved
    // fails the test. An empty value such as that of "external" is still written, with its
    // trailing space.
    QCOMPARE(blockLines(user, "editor"), (QStringList{"colour scheme = :default.xml", "external = ",
                                                      "lint enabled = yes", "show whitespace = no", "tab size = 8"}));
    QCOMPARE(blockLines(user, "fonts"), (QStringList{"antialias = yes", "family = Courier New", "size = 10"}));
    QCOMPARE(blockLines(user, "orq parallel stack view"),
             (QStringList{"show child column = no", "show library column = yes", "show mpi column = yes",
                          "show omp overhead column = yes", "show position column = yes",
                          "show regions time column = no", "show self column = no", "show source column = yes"}));
    QCOMPARE(blockLines(user, "orq postprocessing"),
             (QStringList{"include external code = yes", "insignificant node threshold = 0.01",
                          "no-debug as external = no"}));
    QCOMPARE(blockLines(user, "orq editor"), QStringList{"autofold = yes"});
    QCOMPARE(blockLines(user, "orq time glyphs"), QStringList{"hide torsamp glyph warning = no"});
    QCOMPARE(blockLines(user, "orq torsamp table"),
             (QStringList{"show torsamp library column = yes", "show torsamp position column = yes",
                          "show torsamp samples column = yes", "show torsamp source column = yes"}));
    // The sampling blocks belong to the system file, the view blocks to the
    // user's.
    QVERIFY(!user.contains("[orq metrics]"));
    QCOMPARE(blockLines(system, "orq metrics"), (QStringList{"disabled metrics = ", "enabled metrics = "}));
    QCOMPARE(blockLines(system, "gpu profiling"), (QStringList{"kernel analysis = no", "transfer analysis = no"}));
    QCOMPARE(blockLines(system, "torsamp configuration"), (QStringList{"torsamp enabled = no", "torsamp filter = "}));
    QCOMPARE(blockLines(system, "configurable metrics"),
             (QStringList{"perf metrics = ", "target host = ", "target host probe file = "}));
    QVERIFY(!system.contains("[orq parallel stack view]"));
    // The setting is read from a file if present but not written, not even with its default.
    QVERIFY(!user.contains("use fake vim"));
}

void TestEditorConfig::valuesSurviveAWriteAndARead()
{
    {
        // A line in the file turns the setting on, and the save below leaves that line out. The
        // second configuration therefore finds it off again.
        auto config = readConfig(userFile(59, "[editor]\nuse fake vim = yes\n"), &m_fonts);
        QVERIFY(config->editorConfig()->useFakeVim());
        EditorConfig *editor = config->editorConfig();
        editor->setTabSize(3);
        editor->setLintEnabled(false);
        editor->setExternalEditor(QStringLiteral("%EDITOR% +%L"));
        editor->setShowWhitespace(true);
        editor->setColourSchemeFile(QStringLiteral(":dark"));
        editor->setFontSize(13);
        editor->setFontFamily(QStringLiteral("Listed Mono"));
        editor->setAntiAliasCodeViewer(false);
        // The zoom is not written to a file. The second configuration is back at 100, not 150.
        editor->setFontZoom(150);
        OrqConfig *orq = config->orqConfig();
        // The empty name in the middle is written as nothing between two commas, "a,,b", and comes
        // back as an empty name.
        orq->setEnabledMetrics({QStringLiteral("a"), QString(), QStringLiteral("b")});
        orq->setDisabledMetrics({});
        orq->setPsvSelfColumnVisible(true);
        // Written in exponent form as 1e-05. The exact comparison after the second read shows that
        // the short text loses nothing.
        orq->setInsignificantNodeThreshold(0.00001);
        orq->setTorsampFilter(QStringLiteral("f = 1"));
        orq->setCudaMemcpyAnalysisEnabled(true);
        orq->setTorsampPopUpHidden(true);
        // The output file belongs to the run and is not saved, so it reads back empty.
        orq->setOutputFile(QStringLiteral("/never/stored"));
        config->saveAll();
    }
    const QByteArray system = readAll(path("system.config"));
    QVERIFY(blockLines(system, "orq metrics").contains(QStringLiteral("enabled metrics = a,,b")));
    QVERIFY(blockLines(readAll(path("user.config")), "orq postprocessing")
                .contains(QStringLiteral("insignificant node threshold = 1e-05")));
    QVERIFY(!readAll(path("user.config")).contains("use fake vim"));
    // No text is passed, so this configuration reads the files that saveAll left in the scope
    // above.
    auto config = readConfig(QByteArray(), &m_fonts);
    const EditorConfig *editor = config->editorConfig();
    QCOMPARE(editor->tabSize(), 3);
    QVERIFY(!editor->isLintEnabled());
    QCOMPARE(editor->externalEditor(false), QStringLiteral("%EDITOR% +%L"));
    QVERIFY(editor->showWhitespace());
    // With false the stored key comes back as it was set, whether or not such a scheme exists;
    // with true it is resolved to a file, as schemesListedFromBothDirectories shows.
    QCOMPARE(editor->colourSchemeFile(false), QStringLiteral(":dark"));
    QCOMPARE(editor->fontSize(), 13);
    QCOMPARE(editor->fontFamily(), QStringLiteral("Listed Mono"));
    QVERIFY(!editor->antiAliasCodeViewer());
    QCOMPARE(editor->fontZoom(), 100);
    QVERIFY(!editor->useFakeVim());
    const OrqConfig *orq = config->orqConfig();
    QCOMPARE(orq->enabledMetrics(), (QStringList{"a", "", "b"}));
    // An empty list reads back as an empty list.
    QCOMPARE(orq->disabledMetrics(), QStringList());
    QVERIFY(orq->isPsvSelfColumnVisible());
    QCOMPARE(orq->insignificantNodeThreshold(), 0.00001);
    QCOMPARE(orq->torsampFilter(), QStringLiteral("f = 1"));
    QVERIFY(orq->isCudaMemcpyAnalysisEnabled());
    QVERIFY(orq->isTorsampPopUpHidden());
    QCOMPARE(orq->outputFile(), QString());
}

void TestEditorConfig::boolReads_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("value");
    for (const char *yes : {"yes", "YES", "Yes", "true", "TRUE", "True"})
        QTest::newRow(yes) << QByteArray(yes) << true;
    // The word has to match in full: "y" and "yes!" are both false, and so are "1" and "on". The
    // empty text gets a row name of its own.
    for (const char *no : {"no", "false", "1", "on", "y", "", "yes!"})
        QTest::newRow(*no ? no : "empty") << QByteArray(no) << false;
}

void TestEditorConfig::boolReads()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, value);
    // Every default here is the opposite of a "yes", so a read that does
    // not happen shows.
    auto config = readConfig(userFile(59, "[editor]\nlint enabled = " + text + "\nshow whitespace = " + text
                                              + "\n\n[fonts]\nantialias = " + text
                                              + "\n\n[orq editor]\nautofold = " + text
                                              + "\n\n[orq parallel stack view]\nshow self column = " + text + "\n"),
                             &m_fonts);
    // Lint, antialias and autofold are on by default, whitespace and the self column are off.
    // Whichever value a row expects, at least two of the five would be wrong if their lines were
    // not read.
    QCOMPARE(config->editorConfig()->isLintEnabled(), value);
    QCOMPARE(config->editorConfig()->showWhitespace(), value);
    QCOMPARE(config->editorConfig()->antiAliasCodeViewer(), value);
    QCOMPARE(config->orqConfig()->autoFoldUnsampledBlocks(), value);
    QCOMPARE(config->orqConfig()->isPsvSelfColumnVisible(), value);
}

void TestEditorConfig::listsAndNumbers_data()
{
    // The threshold column also picks the text put in the file: 0.5 gives "0.5", 2.0 gives "2",
    // and 0.0 gives "junk", which cannot be parsed.
    QTest::addColumn<QByteArray>("metrics");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<int>("tabSize");
    QTest::addColumn<double>("threshold");
    QTest::newRow("plain") << QByteArray("a,b") << QStringList{"a", "b"} << QByteArray("4") << 4 << 0.5;
    // No text at all is an empty list, not a list of one empty name. A number that cannot be
    // parsed is read as 0 and does not fall back to the default.
    QTest::newRow("empty") << QByteArray("") << QStringList() << QByteArray("x") << 0 << 0.0;
    QTest::newRow("empty names kept") << QByteArray("a,,b") << QStringList{"a", "", "b"} << QByteArray("")
                                      << 0 << 0.0;
    // One comma separates two names, so this is a list of two empty ones.
    QTest::newRow("only a comma") << QByteArray(",") << QStringList{"", ""} << QByteArray("12") << 12 << 2.0;
}

void TestEditorConfig::listsAndNumbers()
{
    QFETCH(QByteArray, metrics);
    QFETCH(QStringList, list);
    QFETCH(QByteArray, number);
    QFETCH(int, tabSize);
    QFETCH(double, threshold);
    // The metrics belong to the system file, so they are written there directly; readConfig writes
    // the user's file only.
    writeText(path("system.config"),
              "Config File\n\n[version]\nversion = 59\ntype = system\n\n[orq metrics]\nenabled metrics = " + metrics
                  + "\n");
    // A threshold read from a file is stored as read, even above 1.
    const QByteArray text = threshold == 0.5 ? "0.5" : threshold == 2.0 ? "2" : "junk";
    auto config = readConfig(userFile(59, "[editor]\ntab size = " + number
                                              + "\n\n[orq postprocessing]\ninsignificant node threshold = " + text + "\n"),
                             &m_fonts);
    QCOMPARE(config->orqConfig()->enabledMetrics(), list);
    QCOMPARE(config->editorConfig()->tabSize(), tabSize);
    // Reading stores 2 as it is, while the setter limits its argument to the range from 0 to 1, as
    // a row of slotNotices shows.
    QCOMPARE(config->orqConfig()->insignificantNodeThreshold(), threshold);
    config->saveAll();
    // Writing the list must give the same text that was read, commas for empty names included.
    QVERIFY(blockLines(readAll(path("system.config")), "orq metrics")
                .contains(QStringLiteral("enabled metrics = ") + QString::fromUtf8(metrics)));
}

void TestEditorConfig::unknownKeysWarnAndChangeNothing()
{
    const QStringList expected{
        "Warning: Configuration key \"tab width\" in block \"editor\" is not recognised.",
        "Warning: Configuration key \"weight\" in block \"fonts\" is not recognised.",
        "Warning: Configuration key \"show energy column\" in block \"orq parallel stack view\" is not recognised.",
    };
    // The messages have to be announced before the reading that causes them. QtTest also fails the
    // test if an announced message does not appear, so this checks that each warning is given.
    for (const QString &warning : expected)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    auto config = readConfig(userFile(59, "[editor]\ntab width = 3\n\n[fonts]\nweight = bold\n\n"
                                          "[orq parallel stack view]\nshow energy column = yes\n"),
                             &m_fonts);
    // "tab width" is not taken for "tab size", which keeps its default of 8.
    QCOMPARE(config->editorConfig()->tabSize(), 8);
    config->saveAll();
    const QByteArray user = readAll(path("user.config"));
    // Written back as read, in their blocks: a later version's settings
    // survive this one.
    QVERIFY(user.contains("\ntab width = 3\n"));
    QVERIFY(user.contains("\nweight = bold\n"));
    QVERIFY(user.contains("\nshow energy column = yes\n"));
    // Direct offers: a known block answers true for a key it does not know;
    // another block is declined quietly.
    QSignalSpy orqUnknown(config->orqConfig(), &OrqConfig::unrecognised);
    // True means that the block belongs to this object, not that the key was understood. The
    // signal carries block, key and value, so whoever listens can keep the line.
    QVERIFY(config->orqConfig()->readConfigValue("gpu profiling", "warp analysis", "yes"));
    QCOMPARE(orqUnknown.count(), 1);
    QCOMPARE(orqUnknown.first(), (QVariantList{"gpu profiling", "warp analysis", "yes"}));
    QVERIFY(!config->orqConfig()->readConfigValue("startup", "x", "y"));
    QSignalSpy editorUnknown(config->editorConfig(), &EditorConfig::unrecognised);
    QVERIFY(!config->editorConfig()->readConfigValue("orq editor", "autofold", "yes"));
    // The count is still the one from the unknown key above, so neither of the declined offers
    // sent a signal.
    QCOMPARE(orqUnknown.count() + editorUnknown.count(), 1);
}

void TestEditorConfig::upgradesOfOlderFiles_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("expectedFamily");
    QTest::addColumn<int>("expectedSize");
    QTest::addColumn<QString>("expectedEditor");
    const QString xdg = QStringLiteral("/usr/bin/xdg-open");
    const QString other = QStringLiteral("/usr/bin/emacs");
    // Version 0: only "fixed" or "Fixed" is replaced; the size stays.
    QTest::newRow("0 Fixed") << 0 << "Fixed" << xdg << "Courier New" << 14 << "";
    QTest::newRow("0 fixed") << 0 << "fixed" << other << "Courier New" << 14 << other;
    // At version 0 a family that is in no list is left alone, which from version 1 on it would not
    // be.
    QTest::newRow("0 unlisted kept") << 0 << "Unlisted" << other << "Unlisted" << 14 << other;
    // From version 1: an unlisted or unusable family is replaced, and the
    // size becomes 10.
    QTest::newRow("5 Fixed") << 5 << "Fixed" << xdg << "Courier New" << 10 << "";
    QTest::newRow("5 listed") << 5 << "Listed Mono" << other << "Listed Mono" << 14 << other;
    // 17 is the last version in these rows at which the stored xdg-open is cleared; at 18 the same
    // text is kept as a choice.
    QTest::newRow("17 xdg-open") << 17 << "Listed Mono" << xdg << "Listed Mono" << 14 << "";
    // The whole path is compared, so a name that merely starts the same way is kept.
    QTest::newRow("17 not quite xdg-open") << 17 << "Listed Mono" << "/usr/bin/xdg-open2" << "Listed Mono" << 14
                                           << "/usr/bin/xdg-open2";
    QTest::newRow("18 xdg-open kept") << 18 << "Listed Mono" << xdg << "Listed Mono" << 14 << xdg;
    // The font rule holds for the newest version here too, and it compares case: "listed mono" is
    // not "Listed Mono". The family is replaced and the size goes from 14 to 10.
    QTest::newRow("59 listed but not exact") << 59 << "listed mono" << xdg << "Courier New" << 10 << xdg;
}

void TestEditorConfig::upgradesOfOlderFiles()
{
    QFETCH(int, version);
    QFETCH(QString, family);
    QFETCH(QString, editor);
    QFETCH(QString, expectedFamily);
    QFETCH(int, expectedSize);
    QFETCH(QString, expectedEditor);
    // 14 is not the default size, so the result tells a size that was kept from one that was set
    // back to 10.
    auto config = readConfig(userFile(version, "[editor]\nexternal = " + editor.toUtf8() + "\n\n[fonts]\nfamily = "
                                                   + family.toUtf8() + "\nsize = 14\n"),
                             &m_fonts);
    QCOMPARE(config->editorConfig()->fontFamily(), expectedFamily);
    QCOMPARE(config->editorConfig()->fontSize(), expectedSize);
    QCOMPARE(config->editorConfig()->externalEditor(false), expectedEditor);
}

void TestEditorConfig::schemesListedFromBothDirectories()
{
    const QString installation = ProductPaths::instance()->resourceDirectory() + QStringLiteral("/styles/");
    const QString user = ProductPaths::instance()->userConfigDirectory() + QStringLiteral("/styles/");
    // a.xml is in both directories on purpose. The installed one gets a colon in front of its key,
    // so the two do not hide each other. B.XML shows that the case of the suffix does not matter,
    // and notes.txt must be left out.
    for (const QString &file : {installation + "a.xml", installation + "B.XML", installation + "notes.txt",
                                user + "mine.xml", user + "a.xml"})
        QVERIFY(writeText(file, "<style-scheme version=\"1.0\" name=\"S\"/>"));
    // A directory with a matching name must not be listed as a scheme.
    QVERIFY(QDir().mkpath(installation + "dir.xml"));
    EditorConfig config;
    const QMap<QString, QString> expected{{":B.XML", installation + "B.XML"},
                                          {":a.xml", installation + "a.xml"},
                                          {"a.xml", user + "a.xml"},
                                          {"mine.xml", user + "mine.xml"}};
    QCOMPARE(config.availableColourSchemes(), expected);
    // Each listed key resolves to its own file.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        config.setColourSchemeFile(it.key());
        QCOMPARE(config.colourSchemeFile(true), it.value());
    }
}

void TestEditorConfig::defaultFontRule_data()
{
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<QStringList>("usable");
    QTest::addColumn<QStringList>("scored");
    QTest::addColumn<QString>("chosen");
    const QStringList none;
    // Both families are preferred and usable. This row and the next give them in opposite orders
    // with the same result, so the rule's own preference decides and not the order of the font
    // list.
    QTest::newRow("the later preferred wins") << QStringList{"Courier New", "Consolas"}
                                              << QStringList{"Courier New", "Consolas"} << none << "Courier New";
    QTest::newRow("whatever the order") << QStringList{"Consolas", "Arial", "Courier New"}
                                        << QStringList{"Courier New", "Consolas"} << none << "Courier New";
    // Courier New is listed but not usable, so the next preferred name that can be used is taken.
    QTest::newRow("an unusable preferred is passed over")
        << QStringList{"Monospace", "Courier New"} << QStringList{"Monospace"} << none << "Monospace";
    // In lower case the name does not count as the preferred Courier New. The choice falls to the
    // scoring, where the fixed-pitch Mono A beats it.
    QTest::newRow("names are exact") << QStringList{"courier new", "Mono A"} << QStringList{"courier new", "Mono A"}
                                     << QStringList{"Mono A"} << "Mono A";
    // Mono A and Mono B have the same facts and so the same score; the earlier one in the list is
    // kept.
    QTest::newRow("scored: the first best") << QStringList{"Sans", "Mono A", "Mono B"}
                                            << QStringList{"Sans", "Mono A", "Mono B"}
                                            << QStringList{"Mono A", "Mono B"} << "Mono A";
    // Mono A would score as well as Mono B but is not usable, so its score does not count.
    QTest::newRow("scored: unusable skipped") << QStringList{"Sans", "Mono A", "Mono B"}
                                              << QStringList{"Sans", "Mono B"} << QStringList{"Mono A", "Mono B"}
                                              << "Mono B";
    // Some family is chosen even when no fixed-pitch one exists.
    QTest::newRow("scored: a proportional font") << QStringList{"Sans"} << QStringList{"Sans"} << none << "Sans";
}

void TestEditorConfig::defaultFontRule()
{
    QFETCH(QStringList, families);
    QFETCH(QStringList, usable);
    QFETCH(QStringList, scored);
    QFETCH(QString, chosen);
    GivenFonts fonts;
    fonts.list = families;
    fonts.usable = QSet<QString>(usable.cbegin(), usable.cend());
    for (const QString &family : families) {
        EditorFontFacts facts;
        facts.scalable = true; // 64 for every family
        // A family named in the scored column gets fixed pitch and smooth scaling; the others are
        // only scalable and score lower.
        fonts.factsOf.insert(family, scored.contains(family) ? fixedScalable() : facts);
    }
    EditorConfig config;
    config.setFontCatalogue(&fonts);
    // The signal has two forms, one with a block name and one without, so the form to watch has to
    // be named.
    QSignalSpy notices(&config, QOverload<QString>::of(&EditorConfig::editorConfigChanged));
    config.setDefaults();
    QCOMPARE(config.fontFamily(), chosen);
    // Choosing the defaults is not announced, even though the family is set in the process.
    QCOMPARE(notices.count(), 0);
}

void TestEditorConfig::slotNotices_data()
{
    using Call = SettingsCall;
    // The call is made on fresh objects that hold their defaults. "blocks" lists the block names
    // announced, in order and with repeats, and "general" counts the signals that carry no name.
    QTest::addColumn<Call>("call");
    QTest::addColumn<QStringList>("blocks");
    QTest::addColumn<int>("general");
    const QStringList editor{"editor"};
    // 8 is the default already, so this row expects a notice for a call that changes nothing.
    // Several rows below do the same, in contrast to the setters in orqNoticesOnlyOnChange.
    QTest::newRow("tab size") << Call([](EditorConfig &e, OrqConfig &) { e.setTabSize(8); }) << editor << 0;
    QTest::newRow("lint") << Call([](EditorConfig &e, OrqConfig &) { e.setLintEnabled(true); })
                          << QStringList{"lint enabled"} << 0;
    // No notice of either kind is expected here.
    QTest::newRow("external editor") << Call([](EditorConfig &e, OrqConfig &) { e.setExternalEditor("vi"); })
                                     << QStringList() << 0;
    QTest::newRow("zoom") << Call([](EditorConfig &e, OrqConfig &) { e.setFontZoom(100); }) << editor << 0;
    QTest::newRow("whitespace") << Call([](EditorConfig &e, OrqConfig &) { e.setShowWhitespace(false); }) << editor
                                << 0;
    QTest::newRow("vi") << Call([](EditorConfig &e, OrqConfig &) { e.setUseFakeVim(false); }) << editor << 0;
    // The scheme, like the antialias setting below, is announced by the signal without a block
    // name, hence no block and a general count of 1.
    QTest::newRow("scheme") << Call([](EditorConfig &e, OrqConfig &) { e.setColourSchemeFile(":x"); })
                            << QStringList() << 1;
    QTest::newRow("font size") << Call([](EditorConfig &e, OrqConfig &) { e.setFontSize(10); }) << editor << 0;
    QTest::newRow("font family") << Call([](EditorConfig &e, OrqConfig &) { e.setFontFamily("x"); }) << editor << 0;
    QTest::newRow("antialias") << Call([](EditorConfig &e, OrqConfig &) { e.setAntiAliasCodeViewer(true); })
                               << QStringList() << 1;
    QTest::newRow("metrics") << Call([](EditorConfig &, OrqConfig &o) { o.setEnabledMetrics({}); })
                             << QStringList{"enabled metrics"} << 0;
    QTest::newRow("same psv column")
        << Call([](EditorConfig &, OrqConfig &o) { o.setPsvMpiColumnVisible(o.isPsvMpiColumnVisible()); })
        << QStringList{"orq parallel stack view"} << 0;
    // 1.5 is held at 1.0 and -0.2 at 0.0. Each of the two calls gives its own notice, so the block
    // is expected twice.
    QTest::newRow("threshold clamped high") << Call([](EditorConfig &, OrqConfig &o) {
        o.setInsignificantNodeThreshold(1.5);
        QCOMPARE(o.insignificantNodeThreshold(), 1.0);
        o.setInsignificantNodeThreshold(-0.2);
        QCOMPARE(o.insignificantNodeThreshold(), 0.0);
    }) << QStringList{"orq postprocessing", "orq postprocessing"} << 0;
    // The output file is announced under this block although it is not saved in it.
    QTest::newRow("output file") << Call([](EditorConfig &, OrqConfig &o) { o.setOutputFile("f"); })
                                 << QStringList{"orq postprocessing"} << 0;
    QTest::newRow("sampling window") << Call([](EditorConfig &, OrqConfig &o) {
        o.setDelayStartSamplingSeconds(0);
        o.setStopSamplingSeconds(0);
    }) << QStringList{"orq sampler duration", "orq sampler duration"} << 0;
    QTest::newRow("ranks") << Call([](EditorConfig &, OrqConfig &o) { o.setSelectedRanks("0-3"); }) << QStringList()
                           << 0;
    QTest::newRow("perf metrics") << Call([](EditorConfig &, OrqConfig &o) { o.setTargetHostCpuId(""); })
                                  << QStringList{"configurable metrics"} << 0;
    QTest::newRow("pop-up") << Call([](EditorConfig &, OrqConfig &o) { o.setTorsampPopUpHidden(true); })
                            << QStringList{"torsamp configuration"} << 0;
}

void TestEditorConfig::slotNotices()
{
    using Call = SettingsCall;
    QFETCH(Call, call);
    QFETCH(QStringList, blocks);
    QFETCH(int, general);
    EditorConfig editor;
    // The catalogue is set before the defaults so that the family comes from the given fonts and
    // not from those of the machine.
    editor.setFontCatalogue(&m_fonts);
    editor.setDefaults();
    OrqConfig orq;
    orq.setDefaults();
    // One list collects the names from both objects, which keeps their order across the two. The
    // connections are made after the defaults, so only the row's own call is heard.
    QStringList heard;
    connect(&editor, QOverload<QString>::of(&EditorConfig::editorConfigChanged), this,
            [&heard](const QString &block) { heard << block; });
    connect(&orq, &OrqConfig::orqConfigChanged, this, [&heard](const QString &block) { heard << block; });
    QSignalSpy plain(&editor, QOverload<>::of(&EditorConfig::editorConfigChanged));
    call(editor, orq);
    QCOMPARE(heard, blocks);
    QCOMPARE(plain.count(), general);
}

void TestEditorConfig::orqNoticesOnlyOnChange()
{
    OrqConfig orq;
    orq.setDefaults();
    QStringList heard;
    connect(&orq, &OrqConfig::orqConfigChanged, this, [&heard](const QString &block) { heard << block; });
    // These five calls repeat the values the settings already have after setDefaults, so none of
    // them may be heard.
    orq.setCudaPcSamplingEnabled(false);
    orq.setCudaMemcpyAnalysisEnabled(false);
    orq.setTorsampEnabled(false);
    orq.setTorsampFilter(QString());
    orq.setTorsampHitsColumnVisible(true);
    QCOMPARE(heard, QStringList());
    // Each of these three calls changes a value and gives one notice, named after the block in
    // which the setting is saved.
    orq.setCudaPcSamplingEnabled(true);
    orq.setTorsampFilter(QStringLiteral("x"));
    orq.setTorsampLibraryColumnVisible(false);
    QCOMPARE(heard, (QStringList{"gpu profiling", "torsamp configuration", "orq torsamp table"}));
}

void TestEditorConfig::commandLineMetrics()
{
    OrqConfig orq;
    orq.setDefaults();
    orq.setEnabledMetrics({QStringLiteral("b"), QStringLiteral("c")});
    orq.setDisabledMetrics({QStringLiteral("a"), QStringLiteral("d")});
    QStringList heard;
    connect(&orq, &OrqConfig::orqConfigChanged, this, [&heard](const QString &block) { heard << block; });
    // b is enabled already and stays in its place; a is added once although it is named twice,
    // giving b, c, a. As a metric is not kept in both lists, a also leaves the disabled ones and d
    // remains.
    orq.applyCommandLineEnabledMetrics({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")});
    QCOMPARE(orq.enabledMetrics(), (QStringList{"b", "c", "a"}));
    QCOMPARE(orq.disabledMetrics(), QStringList{"d"});
    // Both lists changed, so both are announced, the enabled one first.
    QCOMPARE(heard, (QStringList{"enabled metrics", "disabled metrics"}));
    // The same in the other direction: c is added behind d among the disabled metrics and leaves
    // the enabled ones.
    orq.applyCommandLineDisabledMetrics({QStringLiteral("c")});
    // The list the names leave is rebuilt from a set: its order is not kept.
    QStringList enabled = orq.enabledMetrics();
    enabled.sort();
    QCOMPARE(enabled, (QStringList{"a", "b"}));
    QCOMPARE(orq.disabledMetrics(), (QStringList{"d", "c"}));
}

// Many changes within one pass reach a block's listeners once, and the
// general signal once.
void TestEditorConfig::oneNoticePerBlockPerPass()
{
    auto config = readConfig(QByteArray(), &m_fonts);
    // Reading the configuration leaves notices waiting. They are delivered here, before the
    // listener is connected, so that it hears only the changes made below.
    flushEvents();
    KeyListener listener;
    for (const char *block : {"editor", "lint enabled", "orq parallel stack view", "torsamp configuration"})
        config->connectChanged(QLatin1String(block), &listener, "configChanged(QString)");
    QSignalSpy changed(config.get(), &KyrConfig::changed);
    EditorConfig *editor = config->editorConfig();
    // These three setters each announce "editor", the two after them use the signal without a
    // name, and both column setters announce the same stack view block.
    editor->setTabSize(2);
    editor->setFontSize(12);
    editor->setFontFamily(QStringLiteral("Listed Mono"));
    editor->setColourSchemeFile(QString());
    editor->setAntiAliasCodeViewer(false);
    config->orqConfig()->setPsvSelfColumnVisible(true);
    config->orqConfig()->setPsvChildColumnVisible(true);
    // Nothing is delivered while the setters run; the notices wait for the event loop, which is
    // what lets them be joined.
    QCOMPARE(listener.keys, QStringList());
    flushEvents();
    QStringList heard = listener.keys;
    // The order in which the blocks are announced is not part of the check, so the names are
    // sorted first.
    heard.sort();
    // Seven calls come down to two names. The listener is also connected to "lint enabled" and
    // "torsamp configuration", which stay silent because nothing in them changed.
    QCOMPARE(heard, (QStringList{"editor", "orq parallel stack view"}));
    QCOMPARE(changed.count(), 1);
    // The settings announce nothing while a file is read (the
    // configuration announces everything once it has read it).
    QSignalSpy editorNotices(editor, QOverload<QString>::of(&EditorConfig::editorConfigChanged));
    QSignalSpy editorGeneral(editor, QOverload<>::of(&EditorConfig::editorConfigChanged));
    QSignalSpy orqNotices(config->orqConfig(), &OrqConfig::orqConfigChanged);
    // The file is written anew with values that differ from the current ones, so a setter used
    // during the reading would have something to announce.
    QVERIFY(writeText(path("user.config"), userFile(59, "[editor]\ntab size = 5\ncolour scheme = x\n\n"
                                                        "[orq editor]\nautofold = no\n")));
    config->read();
    // Shows that the new file was really read; without this a count of zero below would prove
    // nothing.
    QCOMPARE(config->editorConfig()->tabSize(), 5);
    QCOMPARE(editorNotices.count() + editorGeneral.count() + orqNotices.count(), 0);
}

CORVETH_TEST_SERVICES(TestEditorConfig, registerPortalServices(); registerGuiServices();)
CORVETH_TEST_MAIN(TestEditorConfig)

#include "tst_editorconfig.moc"
