// The user guide the installation ships: every help page and anchor the
// program's sources name is in the staged collection, its pages hold
// together (each reached from the start page, each link and picture found),
// a collection written without the documentation images still reads, and
// F1 and a Help button start the help viewer on that collection, at a page
// it holds; the real viewer, started by F1, shows that page in its
// contents.

#include "app/services.h"
#include "common/sessionnames.h"
#include "debugger/gui/breakpoints/values/simplebreakpoint.h"
#include "debugger/gui/breakpoints/views/addbreakpointdialog.h"
#include "debugger/gui/control/coredialog.h"
#include "debugger/gui/memory/memorydebugger.h"
#include "config/optionsdialog.h"
#include "shellfixture.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHelpEngineCore>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace TestSupport;

namespace {

// The help links a source's text names: string literals that hold a page of
// the collection, a path of folders to a ".html" file, with an optional
// "#anchor" (everything after the first "#", which may be another "#"),
// in the literal or in the next one, which the compiler joins to it. A
// literal may be closed by an escaped quote, as inside HTML text. Links the
// code composes at run time are out of reach here (composedLinks below).
QVector<SourceMention> helpLinksIn(const QString &text)
{
    static const QRegularExpression literal(
        QStringLiteral("\\\\?\"((?:[a-z0-9_]+/)+[a-z0-9_]+\\.html)(#[^\"\\\\]*)?\\\\?\"(?:\\s*\"(#[^\"\\\\]*)\")?"));
    QVector<SourceMention> found;
    auto it = literal.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        found.append({match.captured(1) + match.captured(2) + match.captured(3),
                      int(text.leftRef(match.capturedStart(1)).count(QLatin1Char('\n'))) + 1});
    }
    return found;
}

// Links the code builds from a page and an anchor kept apart, each with the
// source that builds it; that source must still name the anchor, so that a
// renamed one shows here.
struct ComposedLink
{
    const char *source;
    const char *page;
    const char *anchor;
};
const ComposedLink composedLinks[] = {
    {"debugger/gui/arrays/mdarrayviewer.cpp", "kyr/variables_and_data/multi_dimensional_array_viewer.html",
     "#multi-dimensional-array-viewer-mda"},
    {"debugger/gui/arrays/mdarrayviewer.cpp", "kyr/variables_and_data/multi_dimensional_array_viewer.html",
     "#distributed-arrays"},
    {"debugger/gui/memory/memorydebuggeroptions.cpp", "kyr/memory_debugging_kyr/memory_debugging_options.html",
     "#memory-debugging-options"},
    {"debugger/gui/memory/memorydebuggeroptions.cpp", "kyr/memory_debugging_kyr/memory_debugging_options.html",
     "#available-checks"},
    {"config/optionsdialog.cpp", "configuration_appendix/configure_corveth/optional_configuration.html", "#system"},
    {"config/optionsdialog.cpp", "configuration_appendix/configure_corveth/optional_configuration.html",
     "#job-submission"},
    {"config/optionsdialog.cpp", "configuration_appendix/configure_corveth/optional_configuration.html",
     "#code-viewer-settings"},
    {"config/optionsdialog.cpp", "configuration_appendix/configure_corveth/optional_configuration.html",
     "#appearance"},
};

QString sourceTree()
{
    return QString::fromLocal8Bit(qgetenv("CORVETH_SOURCE_DIR"));
}

QString stagedCollection()
{
    return QDir(stageDirectory()).filePath(QStringLiteral("help/kyrhelp.qhc"));
}

// A collection opened from a copy of it (the help engine may write to the
// file it opens): the collection and the documentation file beside it.
class OpenedCollection
{
public:
    explicit OpenedCollection(const QString &collection)
    {
        const QFileInfo info(collection);
        const QString copy = m_dir.filePath(info.fileName());
        const QString documentation = QStringLiteral("kyrhelp.qch");
        if (!m_dir.isValid() || !QFile::copy(collection, copy)
            || !QFile::copy(info.dir().filePath(documentation), m_dir.filePath(documentation))) {
            m_error = QStringLiteral("cannot copy %1 and its documentation file").arg(collection);
            return;
        }
        m_engine = std::make_unique<QHelpEngineCore>(copy);
        if (!m_engine->setupData())
            m_error = m_engine->error();
    }

    QString error() const { return m_error; }
    QHelpEngineCore &engine() { return *m_engine; }

    // The page's text, or an empty text when the collection lacks it.
    QString page(const QUrl &address) const
    {
        QUrl file = address;
        file.setFragment(QString());
        return QString::fromUtf8(m_engine->fileData(file));
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QHelpEngineCore> m_engine;
    QString m_error;
};

// Whether the page's HTML holds an element this fragment scrolls to.
bool holdsAnchor(const QString &html, const QString &fragment)
{
    const QString quoted = QLatin1Char('"') + fragment.toHtmlEscaped() + QLatin1Char('"');
    return html.contains(QStringLiteral("id=") + quoted) || html.contains(QStringLiteral("name=") + quoted);
}

// Why the address does not lead to a place in the collection, or an empty
// text when it does.
QString addressFault(const OpenedCollection &collection, const QUrl &address)
{
    const QString html = collection.page(address);
    if (html.isEmpty())
        return QStringLiteral("no such page");
    if (address.hasFragment() && !holdsAnchor(html, address.fragment(QUrl::FullyDecoded)))
        return QStringLiteral("no anchor \"%1\" on the page").arg(address.fragment(QUrl::FullyDecoded));
    return QString();
}

// The start page of a collection: what the viewer shows when asked for no
// page, and its home page.
QStringList startPages(QHelpEngineCore &engine)
{
    return {engine.customValue(QStringLiteral("LastShownPages")).toString(),
            engine.customValue(QStringLiteral("defaultHomepage")).toString()};
}

// Everything wrong with the collection's pages: the pages not reached by
// links from the start page, the links and pictures that lead nowhere.
// `pictures` gets the pictures the pages show.
QStringList pageFaults(OpenedCollection &collection, const QString &documentationNamespace, QStringList *pictures)
{
    QStringList faults;
    QHelpEngineCore &engine = collection.engine();
    const QUrl start(startPages(engine).value(0));
    QSet<QString> pages;
    for (const QUrl &file : engine.files(documentationNamespace, QString(), QStringLiteral("html")))
        pages.insert(file.toString());
    if (pages.isEmpty())
        return {QStringLiteral("the collection holds no pages")};

    static const QRegularExpression reference(QStringLiteral("\\b(href|src)=\"([^\"]+)\""));
    QSet<QString> reached;
    QStringList queue{start.toString()};
    while (!queue.isEmpty()) {
        const QString page = queue.takeFirst();
        if (reached.contains(page))
            continue;
        reached.insert(page);
        const QString html = collection.page(QUrl(page));
        if (html.isEmpty()) {
            faults << QStringLiteral("%1: no such page").arg(page);
            continue;
        }
        auto it = reference.globalMatch(html);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            const QUrl target = QUrl(page).resolved(QUrl(match.captured(2)));
            if (target.scheme() != QLatin1String("qthelp"))
                continue;
            if (match.captured(1) == QLatin1String("src")) {
                if (engine.fileData(target).isEmpty())
                    faults << QStringLiteral("%1: the picture %2 is not in the collection").arg(page, match.captured(2));
                else
                    pictures->append(target.fileName());
                continue;
            }
            const QString fault = addressFault(collection, target);
            if (!fault.isEmpty()) {
                faults << QStringLiteral("%1: the link %2 leads nowhere (%3)").arg(page, match.captured(2), fault);
                continue;
            }
            QUrl file = target;
            file.setFragment(QString());
            if (file.fileName().endsWith(QLatin1String(".html")))
                queue << file.toString();
        }
    }
    for (const QString &page : qAsConst(pages)) {
        if (!reached.contains(page))
            faults << QStringLiteral("%1: no link from the start page leads here").arg(page);
    }
    faults.sort();
    return faults;
}

// The main window's F1: Help > User Guide.
QAction *userGuideAction(MainGUI *gui)
{
    for (QAction *action : gui->mainWindow()->findChildren<QAction *>()) {
        if (action->shortcut() == QKeySequence(Qt::Key_F1))
            return action;
    }
    return nullptr;
}

// The stand-in for the help viewer: records its arguments, one a line, and
// reads its standard input until it is ended.
const char viewerScript[] = "#!/bin/sh\n"
                            "dir=$(dirname \"$0\")\n"
                            "printf '%s\\n' \"$@\" > \"$dir/arguments.new\"\n"
                            "mv \"$dir/arguments.new\" \"$dir/arguments.txt\"\n"
                            "exec cat > /dev/null\n";

} // namespace

class ShippedHelpTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void linksOfASource_data();
    void linksOfASource();
    void everyLinkOfTheSourcesIsInTheCollection();
    void pagesHoldTogetherWithAndWithoutPictures();
    void aFreshViewerShowsItsPageInItsContents_data();
    void aFreshViewerShowsItsPageInItsContents();
    void f1AndAHelpButtonOpenTheCollection();
    void pagesNameWhatTheirWindowsShow_data();
    void pagesNameWhatTheirWindowsShow();
    void picturesStandInTheirSections();
    void menuEntriesKeepTheirOwnDots();

private:
    // The viewer's arguments once it has started (the previous file removed).
    QStringList viewerArguments();

    std::unique_ptr<TemporaryHome> m_home;
    QString m_oldInstall;
    QTemporaryDir m_viewerDir;
    QByteArray m_oldPath;
    QString m_namespace;
};

void ShippedHelpTest::initTestCase()
{
    QVERIFY2(QFile::exists(stagedCollection()),
             qPrintable(QStringLiteral("%1 is missing: the build's corveth-help step writes it").arg(stagedCollection())));
    m_home = std::make_unique<TemporaryHome>();
    ShellFixture::prepare(m_home->path());
    m_oldInstall = ProductPaths::instance()->installationDirectory();
    ProductPaths::instance()->setInstallationDirectory(stageDirectory());
    // The documentation namespace of the addresses the program builds.
    m_namespace = QUrl(MainGUI::helpPageAddress(QStringLiteral("index.html"))).host();
    QVERIFY(!m_namespace.isEmpty());
}

void ShippedHelpTest::cleanupTestCase()
{
    if (QProcess *viewer = MainGUI::assistantProcess())
        endProcess(*viewer);
    ShellFixture::stopTool();
    if (!m_oldPath.isNull())
        qputenv("PATH", m_oldPath);
    if (!m_oldInstall.isEmpty())
        ProductPaths::instance()->setInstallationDirectory(m_oldInstall);
}

void ShippedHelpTest::linksOfASource_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QList<int>>("lines");
    QTest::newRow("literals") << "a = \"kyr/a/b_c.html#x-y\";\nb = QStringLiteral(\"orq/c.html\");"
                              << QStringList{"kyr/a/b_c.html#x-y", "orq/c.html"} << QList<int>{1, 2};
    QTest::newRow("joined literals") << "x;\nf(\"kyr/a.html\"\n  \"#b\");\ng(\"orq/c.html\");"
                                     << QStringList{"kyr/a.html#b", "orq/c.html"} << QList<int>{2, 4};
    QTest::newRow("two hashes") << "\"kyr/a.html##b\"" << QStringList{"kyr/a.html##b"} << QList<int>{1};
    QTest::newRow("inside html") << "tr(\"<a href=\\\"kyr/a.html#b\\\">x</a>\")" << QStringList{"kyr/a.html#b"}
                                 << QList<int>{1};
    QTest::newRow("not help pages")
        << "\"logbook.html\" \"a/B.html\" \"kyr/a.htm\" \"kyr/a.html\" + x \"orq/metrics\" \"%1/a.html\""
        << QStringList{"kyr/a.html"} << QList<int>{1};
}

void ShippedHelpTest::linksOfASource()
{
    QFETCH(QString, text);
    QFETCH(QStringList, links);
    QFETCH(QList<int>, lines);
    QStringList foundLinks;
    QList<int> foundLines;
    for (const SourceMention &mention : helpLinksIn(text)) {
        foundLinks << mention.name;
        foundLines << mention.line;
    }
    QCOMPARE(foundLinks, links);
    QCOMPARE(foundLines, lines);
}

void ShippedHelpTest::everyLinkOfTheSourcesIsInTheCollection()
{
    const QString root = sourceTree();
    const QStringList files = programSourceFiles(root);
    QVERIFY2(files.size() > 100, qPrintable(QStringLiteral("no sources found under %1").arg(root)));

    // Each link with the places that name it, sorted by link.
    QStringList unreadable;
    QMap<QString, QStringList> places = mentionsInSources(
        root, files, [](const QString &text, const QString &) { return helpLinksIn(text); }, &unreadable);
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QLatin1String(", "))));
    for (const ComposedLink &link : composedLinks) {
        const QString source = QDir(root).filePath(QLatin1String(link.source));
        const QString text = QString::fromUtf8(fileContentsOf(source));
        QVERIFY2(text.contains(QLatin1Char('"') + QLatin1String(link.page) + QLatin1Char('"'))
                     && text.contains(QLatin1Char('"') + QLatin1String(link.anchor) + QLatin1Char('"')),
                 qPrintable(QStringLiteral("%1 no longer builds %2%3: update this test's table")
                                .arg(QLatin1String(link.source), QLatin1String(link.page), QLatin1String(link.anchor))));
        places[QLatin1String(link.page) + QLatin1String(link.anchor)].append(QLatin1String(link.source));
    }
    // The scan itself works: it finds the links of the tools' start pages,
    // and links of each kind of page.
    for (const char *known : {"kyr/get_started_kyr/running_a_program.html#run-a-program",
                              "orq/get_started_orq/profile_a_program.html#profile-a-program",
                              "tavik_corveth/connecting_to_a_remote_system/reverse_connect.html#reverse-connect",
                              "general_troubleshooting_appendix/starting_a_program/index.html#starting-a-program"})
        QVERIFY2(places.contains(QLatin1String(known)), known);

    OpenedCollection collection(stagedCollection());
    QVERIFY2(collection.error().isEmpty(), qPrintable(collection.error()));
    QVERIFY2(collection.engine().registeredDocumentations().contains(m_namespace),
             qPrintable(QStringLiteral("the collection registers %1, the program asks for %2")
                            .arg(collection.engine().registeredDocumentations().join(QLatin1String(", ")),
                                 m_namespace)));
    QStringList missing;
    for (auto it = places.constBegin(); it != places.constEnd(); ++it) {
        const QString fault = addressFault(collection, QUrl(MainGUI::helpPageAddress(it.key())));
        if (!fault.isEmpty())
            missing.append(QStringLiteral("  %1 (%2), named in %3").arg(it.key(), fault,
                                                                         it.value().join(QLatin1String(", "))));
    }
    // QFAIL, not QVERIFY2, which would cut a long list short.
    if (!missing.isEmpty())
        QFAIL(qPrintable(QStringLiteral("%1 of the %2 help links of the sources lead nowhere in %3:\n%4")
                             .arg(missing.size())
                             .arg(places.size())
                             .arg(stagedCollection(), missing.join(QLatin1Char('\n')))));
}

// The staged collection (with the pictures of the image step, where it ran)
// and one written the way the staged installation alone writes it, before
// any image exists: both start at the guide's first page, reach every page
// and hold every place their links lead to. The staged one shows each
// picture the image step made for its pages.
void ShippedHelpTest::pagesHoldTogetherWithAndWithoutPictures()
{
    QTemporaryDir plainDir;
    QVERIFY(plainDir.isValid());
    QProcess build;
    build.setProcessChannelMode(QProcess::MergedChannels);
    build.start(QStringLiteral(CORVETH_CMAKE_COMMAND),
                {QStringLiteral("-DHELP_SOURCE_DIR=%1/help").arg(sourceTree()),
                 QStringLiteral("-DHELP_IMAGE_DIR=%1/no-images").arg(plainDir.path()),
                 QStringLiteral("-DHELP_WORK_DIR=%1/work").arg(plainDir.path()),
                 QStringLiteral("-DHELP_OUTPUT_DIR=%1/help").arg(plainDir.path()),
                 QStringLiteral("-DHELP_NAMESPACE=%1").arg(m_namespace),
                 QStringLiteral("-DHELP_GENERATOR=%1").arg(QStringLiteral(CORVETH_HELP_GENERATOR)),
                 QStringLiteral("-P"), QStringLiteral("%1/help/build-help.cmake").arg(sourceTree())});
    QVERIFY(build.waitForFinished(scaledTimeout(120000)));
    QVERIFY2(build.exitStatus() == QProcess::NormalExit && build.exitCode() == 0, build.readAll().constData());

    const QString expectedStart = MainGUI::helpPageAddress(QStringLiteral("index.html"));
    QMap<QString, QStringList> picturesOf;
    for (const QString &path : {stagedCollection(), plainDir.filePath(QStringLiteral("help/kyrhelp.qhc"))}) {
        OpenedCollection collection(path);
        QVERIFY2(collection.error().isEmpty(), qPrintable(collection.error()));
        QCOMPARE(startPages(collection.engine()), QStringList({expectedStart, expectedStart}));
        QStringList pictures;
        const QStringList faults = pageFaults(collection, m_namespace, &pictures);
        if (!faults.isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1:\n  %2").arg(path, faults.join(QLatin1String("\n  ")))));
        picturesOf[path] = pictures;
    }
    QCOMPARE(picturesOf.value(plainDir.filePath(QStringLiteral("help/kyrhelp.qhc"))), QStringList());

    // Each picture a page of the guide shows that the image step has made;
    // once it has run, it has made every picture a page names.
    QStringList wanted;
    QStringList unmade;
    const QDir images(QString::fromLocal8Bit(qgetenv("CORVETH_TEST_BINARY_DIR")) + QStringLiteral("/help/images"));
    static const QRegularExpression shot(QStringLiteral("<p class=\"shot\"><img src=\"[./]*images/([A-Za-z0-9_]+\\.png)\""));
    QDirIterator pages(sourceTree() + QStringLiteral("/help/doc"), {QStringLiteral("*.html")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (pages.hasNext()) {
        auto it = shot.globalMatch(QString::fromUtf8(fileContentsOf(pages.next())));
        while (it.hasNext()) {
            const QString picture = it.next().captured(1);
            if (!images.exists(picture))
                unmade << picture;
            else if (!wanted.contains(picture))
                wanted << picture;
        }
    }
    if (images.exists())
        QCOMPARE(unmade, QStringList());
    QStringList shown = picturesOf.value(stagedCollection());
    shown.removeDuplicates();
    shown.sort();
    wanted.sort();
    QCOMPARE(shown, wanted);
}

void ShippedHelpTest::aFreshViewerShowsItsPageInItsContents_data()
{
    QTest::addColumn<bool>("profiler");
    QTest::newRow("debugger") << false;
    QTest::newRow("profiler") << true;
}

// F1 starts the help viewer Debian installs (the installation has none of
// its own) at the tool's guide: the viewer shows the page and its contents
// pane shows where the page stands, the entry selected and the entries
// above it open, as the page requests of a running viewer do. A plug-in of
// the test's own that the viewer loads reads its contents pane.
void ShippedHelpTest::aFreshViewerShowsItsPageInItsContents()
{
    QFETCH(bool, profiler);
    if (findProgram(QStringLiteral("assistant")).isEmpty())
        SKIP_FOR_MISSING_PROGRAM("the help viewer assistant (Debian qt5-assistant) is not on PATH");
    if (QProcess *viewer = MainGUI::assistantProcess())
        endProcess(*viewer);
    // The collection in a folder of its own: the viewer keeps its own
    // copy of it and its settings in the user's data folders, which the
    // test gives it too.
    QTemporaryDir install;
    QVERIFY(install.isValid());
    QVERIFY(ShellFixture::copyHelpCollection(install.path()));
    const QString report = QDir(install.path()).filePath(QStringLiteral("contents.txt"));
    ShellFixture::EnvironmentWhile environment;
    environment.set("QT_PLUGIN_PATH", QStringLiteral(CORVETH_VIEWER_PROBE_DIR));
    environment.set("QT_QPA_GENERIC_PLUGINS", QStringLiteral("viewerprobe"));
    environment.set("CORVETH_VIEWER_PROBE_FILE", report);
    for (const char *folder : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        environment.set(folder, QDir(install.path()).filePath(QString::fromLatin1(folder).toLower()));
    ProductPaths::instance()->setInstallationDirectory(install.path());
    const auto restore = qScopeGuard([] {
        if (QProcess *viewer = MainGUI::assistantProcess())
            endProcess(*viewer);
        ShellFixture::stopTool();
        ProductPaths::instance()->setInstallationDirectory(stageDirectory());
    });

    MorvaneToolWithLogic *tool = profiler ? static_cast<MorvaneToolWithLogic *>(ProfilerTool::instance())
                                          : static_cast<MorvaneToolWithLogic *>(DebuggerTool::instance());
    MainGUI *gui = ShellFixture::startTool(tool);
    QVERIFY(gui);
    QAction *f1 = userGuideAction(gui);
    QVERIFY(f1);
    ShellFixture::MessageBoxCatcher catcher;
    f1->trigger();
    QCOMPARE(catcher.texts, QStringList());
    QVERIFY(MainGUI::assistantProcess());

    // The guide's entry of the contents: the page without its place on it.
    QUrl page(MainGUI::helpPageAddress(tool->userGuidePage()));
    page.setFragment(QString());
    const QByteArray shown = page.toString().toUtf8() + "\t1\t1\n";
    QByteArray last;
    // The viewer's start on a loaded machine, not a budget.
    const bool follows = waitUntil(
        [&] {
            last = fileContentsOf(report);
            return last == shown;
        },
        30000);
    QVERIFY2(follows, qPrintable(QStringLiteral("the contents pane shows \"%1\", not the guide's entry \"%2\"")
                                     .arg(QString::fromUtf8(last).trimmed(), QString::fromUtf8(shown).trimmed())));
}

QStringList ShippedHelpTest::viewerArguments()
{
    const QString file = QDir(m_viewerDir.path()).filePath(QStringLiteral("arguments.txt"));
    if (!waitUntil([&] { return QFile::exists(file); }))
        return {};
    QStringList arguments = QString::fromLocal8Bit(fileContentsOf(file)).split(QLatin1Char('\n'));
    arguments.removeLast();
    QFile::remove(file);
    return arguments;
}

// The stand-in viewer comes first on the search path (the staged
// installation has none of its own), as Debian's viewer would be found.
void ShippedHelpTest::f1AndAHelpButtonOpenTheCollection()
{
    QVERIFY(m_viewerDir.isValid());
    const QString viewer = QDir(m_viewerDir.path()).filePath(QStringLiteral("assistant"));
    QVERIFY(writeFile(viewer, viewerScript));
    QVERIFY(QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(!QFileInfo::exists(QDir(stageDirectory()).filePath(QStringLiteral("libexec/assistant"))));
    m_oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(m_viewerDir.path()) + ':' + m_oldPath);

    MainGUI *gui = ShellFixture::startTool(DebuggerTool::instance());
    QVERIFY(gui);
    QAction *f1 = userGuideAction(gui);
    QVERIFY(f1);

    // F1: the viewer on the staged collection, at the debugger's guide,
    // which the collection holds.
    {
        ShellFixture::MessageBoxCatcher catcher;
        f1->trigger();
        const QStringList arguments = viewerArguments();
        QCOMPARE(catcher.texts, QStringList());
        QCOMPARE(arguments, QStringList({QStringLiteral("-collectionFile"), stagedCollection(),
                                         QStringLiteral("-enableRemoteControl"), QStringLiteral("-showUrl"),
                                         MainGUI::helpPageAddress(DebuggerTool::instance()->userGuidePage())}));
        OpenedCollection collection(arguments.value(1));
        QVERIFY2(collection.error().isEmpty(), qPrintable(collection.error()));
        for (const QString &page : {startPages(collection.engine()).value(0), arguments.value(4),
                                    MainGUI::helpPageAddress(ProfilerTool::instance()->userGuidePage())})
            QVERIFY2(addressFault(collection, QUrl(page)).isEmpty(), qPrintable(page));
    }
    QProcess *process = MainGUI::assistantProcess();
    QVERIFY(process);
    endProcess(*process);

    // The Options dialog's Help button: the viewer starts again at the
    // dialog's page, which the collection holds.
    OptionsDialog *options = gui->optionsDialog();
    QVERIFY(options);
    gui->showOptions(OptionsDialog::SystemPage);
    auto *buttons = options->findChild<QDialogButtonBox *>();
    QVERIFY(buttons && buttons->button(QDialogButtonBox::Help));
    buttons->button(QDialogButtonBox::Help)->click();
    const QStringList arguments = viewerArguments();
    options->hide();
    QCOMPARE(arguments.mid(0, 4), QStringList({QStringLiteral("-collectionFile"), stagedCollection(),
                                               QStringLiteral("-enableRemoteControl"), QStringLiteral("-showUrl")}));
    QCOMPARE(arguments.size(), 5);
    QCOMPARE(arguments.value(4), MainGUI::helpPageAddress(QStringLiteral(
                                     "configuration_appendix/configure_corveth/optional_configuration.html#system")));
    OpenedCollection collection(arguments.value(1));
    QVERIFY2(collection.error().isEmpty(), qPrintable(collection.error()));
    QCOMPARE(addressFault(collection, QUrl(arguments.value(4))), QString());
}

namespace {

// A label's text as a page names it: no mnemonic, no colon.
QString labelText(QWidget *window, const char *name)
{
    auto *label = window->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text().remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed() : QString();
}

// The page's source text from the section with this id to the next
// section heading; the whole page for an empty id.
QString sectionOf(const QString &page, const QString &id)
{
    const QString html = QString::fromUtf8(fileContentsOf(sourceTree() + QStringLiteral("/help/doc/") + page));
    if (id.isEmpty())
        return html;
    const int start = html.indexOf(QStringLiteral("id=\"%1\"").arg(id));
    if (start < 0)
        return QString();
    const int end = html.indexOf(QLatin1String("<h2"), start);
    return html.mid(start, end < 0 ? -1 : end - start);
}

} // namespace

// Each page names what its window shows, as the window shows it: the texts
// are read from the windows themselves, in bold as the pages set them.
void ShippedHelpTest::pagesNameWhatTheirWindowsShow_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<QStringList>("notNamed");

    CoreDialog core(nullptr);
    QTest::newRow("open core")
        << "kyr/get_started_kyr/opening_core_files.html" << QString()
        << QStringList{core.windowTitle(), labelText(&core, "ExecutableLabel")} << QStringList{"<b>Application</b>"};
    for (const int type : {int(SimpleBreakpoint::WatchpointType), int(SimpleBreakpoint::TracepointType)}) {
        AddBreakpointDialog dialog(type, nullptr, nullptr);
        const bool watch = type == SimpleBreakpoint::WatchpointType;
        const QString kind = watch ? QStringLiteral("Watchpoint") : QStringLiteral("Tracepoint");
        // The window of its own, and the tab whose menu opens it.
        QStringList named{dialog.windowTitle(), kind + QStringLiteral("s"), QStringLiteral("Add %1...").arg(kind)};
        if (watch)
            named << labelText(&dialog, "expressionLabel") << labelText(&dialog, "watchpointTypeLabel");
        else
            named << labelText(&dialog, "variablesLabel") << labelText(&dialog, "variablesLabel_2");
        QTest::newRow(qPrintable(kind.toLower()))
            << (watch ? "kyr/controlling_program_execution/setting_a_watchpoint.html"
                      : "kyr/controlling_program_execution/tracepoints.html")
            << QString() << named << QStringList{"<b>Add Breakpoint</b>", QStringLiteral("the %1 type").arg(kind.toLower())};
    }
    // "More Information" beside Enabled Checks leads here: each check of
    // each preset is named.
    QStringList checks;
    for (const char *level : {"none", "runtime", "low", "medium", "high"})
        checks += MemoryDebugger::checksForLevel(QLatin1String(level)).split(QLatin1Char(','));
    checks.removeDuplicates();
    QStringList codes;
    for (const QString &check : qAsConst(checks))
        codes << QStringLiteral("<code>%1</code>").arg(check);
    QTest::newRow("available checks") << "kyr/memory_debugging_kyr/memory_debugging_options.html"
                                      << "available-checks" << codes << QStringList();
    // The Run dialog's Plugins section sends a user without plugins to the
    // guide "about writing and installing plugins": where they go, and
    // each element, attribute and value a plugin file may hold.
    QTest::newRow("installing plugins") << "kyr/get_started_kyr/plugins.html" << "installing-plugins"
                                        << QStringList{"<code>plugins</code>", "<code>.xml</code>", "<b>Run</b>"}
                                        << QStringList();
    QStringList fileNames;
    for (const QString *name :
         {&PluginNames::plugin, &PluginNames::name, &PluginNames::description, &PluginNames::environment,
          &PluginNames::value, &PluginNames::preload, &PluginNames::setVariable, &PluginNames::extraControlProcess,
          &PluginNames::hide, &PluginNames::hideFirst, &PluginNames::hideLast, &PluginNames::breakpoint,
          &PluginNames::location, &PluginNames::condition, &PluginNames::language, &PluginNames::action,
          &PluginNames::message, &PluginNames::messageVariable, &PluginNames::optErrors, &PluginNames::tracepoint,
          &PluginNames::variables, &PluginNames::messageBoxAction, &PluginNames::commandAction,
          &PluginNames::printErrorAction, &PluginNames::logAction})
        fileNames << QStringLiteral("<code>%1</code>").arg(*name);
    QTest::newRow("writing plugins") << "kyr/get_started_kyr/plugins.html" << "writing-plugins" << fileNames
                                     << QStringList();
}

void ShippedHelpTest::pagesNameWhatTheirWindowsShow()
{
    QFETCH(QString, page);
    QFETCH(QString, section);
    QFETCH(QStringList, named);
    QFETCH(QStringList, notNamed);
    const QString text = sectionOf(page, section);
    QVERIFY2(!text.isEmpty(), qPrintable(page));
    for (const QString &name : qAsConst(named)) {
        QVERIFY2(!name.isEmpty(), "a text the window shows was not found in it");
        const QString shown = name.startsWith(QLatin1Char('<')) ? name : QStringLiteral("<b>%1</b>").arg(name.toHtmlEscaped());
        QVERIFY2(text.contains(shown), qPrintable(QStringLiteral("%1 does not name %2").arg(page, shown)));
    }
    for (const QString &name : qAsConst(notNamed))
        QVERIFY2(!text.contains(name), qPrintable(QStringLiteral("%1 names %2").arg(page, name)));
}

// The Options window's Help opens one section of its page for each of its
// pages: each section shows its own picture, so that each link opens at
// its own text, not at a stack of pictures above the first section (short
// sections at the page's end would all open at one view).
void ShippedHelpTest::picturesStandInTheirSections()
{
    const QString page = QStringLiteral("configuration_appendix/configure_corveth/optional_configuration.html");
    const QString html = sectionOf(page, QString());
    const QString shot = QStringLiteral("<p class=\"shot\">");
    const int firstSection = html.indexOf(QLatin1String("<h2"));
    QVERIFY(firstSection > 0);
    QCOMPARE(html.left(firstSection).count(shot), 0);
    for (const char *id : {"system", "code-viewer-settings", "appearance"})
        QVERIFY2(sectionOf(page, QLatin1String(id)).contains(shot), id);
}

// A menu entry that opens a window ends in three dots ("Run..."); a
// sentence that ends with one adds no full stop of its own, which would
// read as four.
void ShippedHelpTest::menuEntriesKeepTheirOwnDots()
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QStringList faults;
    QDirIterator pages(sourceTree() + QStringLiteral("/help/doc"), {QStringLiteral("*.html")}, QDir::Files,
                       QDirIterator::Subdirectories);
    int read = 0;
    while (pages.hasNext()) {
        const QString page = pages.next();
        const QString text = QString::fromUtf8(fileContentsOf(page)).remove(tag);
        ++read;
        for (int at = text.indexOf(QLatin1String("....")); at >= 0; at = text.indexOf(QLatin1String("...."), at + 4))
            faults << QStringLiteral("%1: \"%2\"").arg(QFileInfo(page).fileName(), text.mid(qMax(0, at - 20), 25));
    }
    QVERIFY(read > 0);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

CORVETH_TEST_SERVICES(ShippedHelpTest, registerProgramServices();)
CORVETH_TEST_MAIN(ShippedHelpTest)
#include "tst_shippedhelp.moc"
