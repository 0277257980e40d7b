// The annotation of a source file: the item model's queries, the
// delegate's ages, colours and tool tips, and the annotation column of a
// real code editor fed by the manager over the scripted service.

#include "testmain.h"

#include "codeeditortesting.h"
#include "config/kyrconfig.h"
#include "editor/plainscrivelwidget.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/guiservices.h"
#include "gui/vcs/annotationcontroller.h"
#include "gui/vcs/annotationdelegate.h"
#include "gui/vcs/commitmessagecache.h"
#include "gui/vcs/itemmodel.h"
#include "gui/vcs/versioncontrolmanager.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "remote/frontendlocalportal.h"
#include "scriptedvcsservice.h"
#include "testsupport.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace TestSupport;
using version_control::AnnotationDelegate;
using version_control::CommitMessageCache;
using version_control::ItemModel;

namespace VcsAnnotationFixture {

using Blocks = QVector<QPair<int, int>>;
// A fixed moment that stands for "now" in the age tests and anchors the records' dates, so that no
// result depends on the day the tests run.
const QDateTime noon(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC);

// Lines 1 to 7: A, B, B, A, B, B, uncommitted; A the older revision.
version_control::Info sixLineRecord()
{
    version_control::Info info = scriptedVcsInfo({QStringLiteral("A"), QStringLiteral("B")},
                                                 {noon.addDays(-10), noon.addDays(-1)}, {0, 1, 1, 0, 1, 1, -1});
    // A record carries the messages of its two newest revisions. Here that covers them all;
    // columnShowsTheFilesRecord() adds a third revision, whose message has to be fetched.
    info.newestCommitMessage = QStringLiteral("message of B");
    info.secondNewestCommitMessage = QStringLiteral("message of A");
    return info;
}

// Compares the whole text and returns null when no action has it.
QAction *actionTexted(QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Paints the cell of one row into a small image and returns its top right pixel. The row number is
// the line number, since row 0 stands for no line.
QColor paintedColour(AnnotationDelegate &delegate, ItemModel &model, int line)
{
    QImage image(40, 10, QImage::Format_ARGB32);
    // A new QImage has undefined contents; filled like this, a cell that paints nothing reads as
    // alpha 0.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    delegate.paint(&painter, option, model.index(line, 0));
    painter.end();
    return image.pixelColor(39, 0);
}

} // namespace VcsAnnotationFixture

using namespace VcsAnnotationFixture;

// Each test starts with a new home, configuration, source file, manager and scripted state from
// init(); only the portal lives through the whole run. Editors are local to the tests, so they are
// gone before cleanup() destroys the manager they were given.
class TestVcsAnnotation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void modelAnswersPerLine();
    void modelKeepsCachedMessages();
    void lineBlocksOfARevision_data();
    void lineBlocksOfARevision();
    void agesOfLines_data();
    void agesOfLines();
    void coloursRunFromOldestToNewest();
    void toolTipsShortenTheMessage();
    void severalRowsShowTheNewestOrUncommittedLine();

    void columnShowsTheFilesRecord();
    void contextMenuCopiesTheMessage();
    void clearedCachesTakeTheColumnOff();
    void editedOrChangedFilesShowNoColumn();

private:
    std::unique_ptr<TestCodeEditor> openEditor(const QString &path);

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<version_control::Manager> m_manager;
    QString m_path;
};

void TestVcsAnnotation::initTestCase()
{
    FrontendLocalPortal::install();
}

// Prepares the scripted service and its answers before the manager exists, so that the manager
// finds them from its first query on. The home directory comes before the configuration, whose two
// files lie in it.
void TestVcsAnnotation::init()
{
    ScriptedVcsImpl::install();
    m_home = std::make_unique<TemporaryHome>();
    m_config = std::make_unique<KyrConfig>(m_home->path() + QStringLiteral("/system.config"),
                                           m_home->path() + QStringLiteral("/user.config"));
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QStringLiteral("main.c"));
    // Seven lines, one for each entry of the record's line list.
    QVERIFY(writeFile(m_path, "int a;\nint b;\nint c;\nint d;\nint e;\nint f;\nint g;\n"));
    ScriptedVcsState &state = ScriptedVcsImpl::state();
    // Files below this directory belong to the working copy. The home directory lies elsewhere,
    // which editedOrChangedFilesShowNoColumn() uses for its untracked file.
    state.root = m_dir->path();
    // The default answer for the file. A test that wants another record replaces it before the
    // query is made.
    state.infos.insert(m_path, sixLineRecord());
    m_manager = std::make_unique<version_control::Manager>(Portal::activePortal(), nullptr, nullptr);
}

// Takes things down in the reverse order of init(): the manager goes first, while the
// configuration, the files and the scripted state still exist.
void TestVcsAnnotation::cleanup()
{
    m_manager.reset();
    m_config.reset();
    m_dir.reset();
    m_home.reset();
    ScriptedVcsImpl::reset();
}

std::unique_ptr<TestCodeEditor> TestVcsAnnotation::openEditor(const QString &path)
{
    auto editor = std::make_unique<TestCodeEditor>(true, m_manager.get());
    // The unique_ptr owns the editor. If closing deleted it as well, it would be destroyed twice.
    editor->setAttribute(Qt::WA_DeleteOnClose, false);
    editor->resize(600, 400);
    editor->open(path, QString());
    return editor;
}

// Checks the queries first without a record, then with one, and at last at the edges, where each
// must give an empty answer and not read outside the list.
void TestVcsAnnotation::modelAnswersPerLine()
{
    CommitMessageCache cache;
    ItemModel model(&cache);
    // Without a record: one row, nothing to say.
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(!model.hasInfo());
    QVERIFY(!model.data(model.index(0, 0), Qt::DisplayRole).isValid());
    QVERIFY(model.lineBlocksForRevision(QStringLiteral("A")).isEmpty());

    QSignalSpy set(&model, &ItemModel::infoSet);
    model.setInfo(sixLineRecord());
    QCOMPARE(set.count(), 1);
    QVERIFY(model.hasInfo());
    // Seven lines and row 0, so that row numbers equal line numbers counted from 1.
    QCOMPARE(model.rowCount(), 8);
    // The model is a flat list: an item has no rows below it.
    QCOMPARE(model.rowCount(model.index(1, 0)), 0);
    QVERIFY(!model.data(model.index(0, 0), Qt::DisplayRole).isValid());
    // An uncommitted line has something to paint but nothing to tell, so it has display data and
    // no tool tip.
    QCOMPARE(model.data(model.index(7, 0), Qt::DisplayRole), QVariant(true));
    QVERIFY(!model.data(model.index(7, 0), Qt::ToolTipRole).isValid());
    QCOMPARE(model.revisionOfLine(2), QStringLiteral("B"));
    QCOMPARE(model.dateOfLine(4), noon.addDays(-10));
    QCOMPARE(model.oldestDate(), noon.addDays(-10));
    QCOMPARE(model.newestDate(), noon.addDays(-1));
    QCOMPARE(model.revisions(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    QCOMPARE(model.commitMessageOfLine(1), QStringLiteral("message of A"));
    // The uncommitted line, row 0 and rows past the last line.
    QVERIFY(model.isLineUncommitted(7));
    QVERIFY(model.revisionOfLine(7).isEmpty());
    QVERIFY(!model.dateOfLine(7).isValid());
    QVERIFY(model.commitMessageOfLine(7).isEmpty());
    QVERIFY(!model.hasCommitMessage(7));
    // Row 0, one past the last line, and a negative number.
    for (int line : {0, 8, -1}) {
        QVERIFY(!model.isLineUncommitted(line));
        QVERIFY(model.revisionOfLine(line).isEmpty());
        QVERIFY(!model.dateOfLine(line).isValid());
    }
}

// setInfo() puts the record's messages into the cache it was given, but an entry already there
// wins: B keeps "cached B", while A, which was missing, is filled in.
void TestVcsAnnotation::modelKeepsCachedMessages()
{
    CommitMessageCache cache;
    cache.messages.insert(QStringLiteral("B"), QStringLiteral("cached B"));
    ItemModel model(&cache);
    model.setInfo(sixLineRecord());
    QCOMPARE(cache.messages.value(QStringLiteral("B")), QStringLiteral("cached B"));
    QCOMPARE(cache.messages.value(QStringLiteral("A")), QStringLiteral("message of A"));
    QVERIFY(model.hasCommitMessage(2));

    // A record without revisions adds nothing.
    CommitMessageCache empty;
    ItemModel uncommitted(&empty);
    // A file whose lines are all uncommitted. There is no newest revision to store a message
    // under, so the cache must stay empty and not gain an entry with an empty key.
    uncommitted.setInfo(scriptedVcsInfo({}, {}, {-1, -1}));
    QVERIFY(empty.messages.isEmpty());
    QVERIFY(uncommitted.isLineUncommitted(2));
}

void TestVcsAnnotation::lineBlocksOfARevision_data()
{
    QTest::addColumn<QVector<int>>("lines");
    QTest::addColumn<QString>("revision");
    QTest::addColumn<Blocks>("blocks");
    const QVector<int> example{0, 1, 1, 0, 1, 1};
    QTest::newRow("B of A B B A B B") << example << "B" << Blocks{{2, 4}, {5, 7}};
    QTest::newRow("A of A B B A B B") << example << "A" << Blocks{{1, 2}, {4, 5}};
    QTest::newRow("run to the last line") << QVector<int>{1, 0, 0} << "A" << Blocks{{2, 4}};
    QTest::newRow("uncommitted line ends a run") << QVector<int>{0, -1, 0} << "A" << Blocks{{1, 2}, {3, 4}};
    // B is in the record's list of revisions but has no line; in the next row C is not in the list
    // at all. Both give an empty result.
    QTest::newRow("revision without lines") << QVector<int>{0, 0} << "B" << Blocks{};
    QTest::newRow("unknown revision") << QVector<int>{0, 1} << "C" << Blocks{};
}

void TestVcsAnnotation::lineBlocksOfARevision()
{
    QFETCH(QVector<int>, lines);
    QFETCH(QString, revision);
    QFETCH(Blocks, blocks);
    CommitMessageCache cache;
    ItemModel model(&cache);
    model.setInfo(scriptedVcsInfo({QStringLiteral("A"), QStringLiteral("B")}, {noon, noon.addDays(1)}, lines));
    QCOMPARE(model.lineBlocksForRevision(revision), blocks);
}

// Counts are rounded down within the largest unit that fits: 400 days are 1 year, 45 days 1 month,
// and 59 minutes less than an hour.
void TestVcsAnnotation::agesOfLines_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("400 days") << noon.addDays(-400) << "1 year ago";
    QTest::newRow("730 days") << noon.addDays(-730) << "2 years ago";
    QTest::newRow("359 days") << noon.addDays(-359) << "11 months ago";
    QTest::newRow("45 days") << noon.addDays(-45) << "1 month ago";
    QTest::newRow("29 days") << noon.addDays(-29) << "29 days ago";
    QTest::newRow("1 day") << noon.addDays(-1) << "1 day ago";
    // A commit made on a machine whose clock runs ahead can lie after now. The count is then
    // negative, and as the plural is used only above one, it reads "-2 day".
    QTest::newRow("after now") << noon.addDays(2) << "-2 day ago";
    QTest::newRow("5 hours") << noon.addSecs(-5 * 3600) << "5 hours ago";
    QTest::newRow("1 hour") << noon.addSecs(-3600) << "1 hour ago";
    QTest::newRow("59 minutes") << noon.addSecs(-59 * 60) << "<1 hour ago";
    QTest::newRow("later today") << noon.addSecs(3 * 3600) << "-3 hour ago";
}

void TestVcsAnnotation::agesOfLines()
{
    QFETCH(QDateTime, date);
    QFETCH(QString, text);
    // The present is passed in, not read from the clock, which is what lets the expected texts be
    // fixed.
    QCOMPARE(AnnotationDelegate::ageText(date, noon), text);
}

// Follows the colour in two steps, from a date to a fraction between oldest and newest, and from
// the fraction to a colour, and then checks what the delegate paints.
void TestVcsAnnotation::coloursRunFromOldestToNewest()
{
    // Oldest and newest are the same, so there is no span to divide by; the fraction is 1 and the
    // line counts as newest.
    QCOMPARE(AnnotationDelegate::ageFraction(5, 5, 0), 1.0f);
    QCOMPARE(AnnotationDelegate::ageFraction(0, 100, 0), 0.0f);
    QCOMPARE(AnnotationDelegate::ageFraction(0, 100, 100), 1.0f);
    // Half the time span gives a sixteenth, not a half (0.5 to the fourth power is 0.0625), so
    // lines stay pale until they come close to the newest revision.
    QCOMPARE(AnnotationDelegate::ageFraction(0, 100, 50), 0.0625f);
    // A date past the newest is held at 1.
    QCOMPARE(AnnotationDelegate::ageFraction(0, 100, 200), 1.0f);
    QCOMPARE(AnnotationDelegate::ageColour(1.0f), QColor(Qt::red));
    QCOMPARE(AnnotationDelegate::ageColour(0.0f), QColor(0, 0, 255, 0));
    // 0.0625 of 255 is 15.9, cut to 15 for red and for alpha; the remaining 0.9375 gives 239.06,
    // cut to 239 for blue.
    QCOMPARE(AnnotationDelegate::ageColour(0.0625f), QColor(0, 15, 239, 15));

    // Painted: the oldest revision's line is transparent, the newest red,
    // an uncommitted line magenta; a file of one revision is all red.
    CommitMessageCache cache;
    ItemModel model(&cache);
    model.setInfo(sixLineRecord());
    AnnotationDelegate delegate;
    delegate.setModel(&model);
    QCOMPARE(paintedColour(delegate, model, 1).alpha(), 0);
    QCOMPARE(paintedColour(delegate, model, 2), QColor(Qt::red));
    QCOMPARE(paintedColour(delegate, model, 7), QColor(255, 0, 255));
    QCOMPARE(paintedColour(delegate, model, 0).alpha(), 0);
    ItemModel single(&cache);
    // One revision is oldest and newest at once, the equal case tested at the top.
    single.setInfo(scriptedVcsInfo({QStringLiteral("A")}, {noon}, {0, 0}));
    delegate.setModel(&single);
    QCOMPARE(paintedColour(delegate, single, 1), QColor(Qt::red));
}

void TestVcsAnnotation::toolTipsShortenTheMessage()
{
    CommitMessageCache cache;
    ItemModel model(&cache);
    version_control::Info info = sixLineRecord();
    info.newestCommitMessage.clear();
    model.setInfo(info);
    // The record was given without B's message; removing the cache entry as well makes sure that
    // the message counts as not yet loaded, not as empty.
    cache.messages.remove(QStringLiteral("B"));
    AnnotationDelegate delegate;
    delegate.setModel(&model);
    // A committed line whose message is on its way shows a placeholder. The uncommitted line and
    // row 0 have nothing to wait for and show no tool tip.
    QCOMPARE(delegate.indexToolTipText(model.index(2, 0)), QStringLiteral("<i>Loading...</i>"));
    QVERIFY(delegate.indexToolTipText(model.index(7, 0)).isEmpty());
    QVERIFY(delegate.indexToolTipText(model.index(0, 0)).isEmpty());

    QStringList lines;
    for (int i = 1; i <= 25; ++i)
        lines << QStringLiteral("line %1").arg(i);
    // The second line is too long, the third exactly at the limit of 120 characters, and the
    // fourth empty.
    lines[1] = QString(150, QLatin1Char('x'));
    lines[2] = QString(120, QLatin1Char('y'));
    lines[3].clear();
    // Changing the cache is enough: the delegate takes the message from there at each request,
    // without a new record.
    cache.messages.insert(QStringLiteral("B"), lines.join(QLatin1Char('\n')));
    const QStringList shown = shownText(delegate.indexToolTipText(model.index(2, 0))).split(QLatin1Char('\n'));
    // Of 25 lines the first 20 are shown, the empty one included. The long line is cut to 117
    // characters, which with the three dots makes 120 again, and the line of exactly 120 stays
    // whole.
    QCOMPARE(shown.size(), 20);
    QCOMPARE(shown.at(0), QStringLiteral("line 1"));
    QCOMPARE(shown.at(1), QString(117, QLatin1Char('x')) + QStringLiteral("..."));
    QCOMPARE(shown.at(2), QString(120, QLatin1Char('y')));
    QCOMPARE(shown.at(3), QString());
    QCOMPARE(shown.at(19), QStringLiteral("line 20"));

    // The committer's text is shown as written: markup, entities, quotes
    // and indentation stay what they are.
    const QString written = QStringLiteral("Keep <b>bold</b> &amp; a < b\n    \"quoted\" and 'single'");
    cache.messages.insert(QStringLiteral("B"), written);
    QCOMPARE(shownText(delegate.indexToolTipText(model.index(2, 0))), written);
}

void TestVcsAnnotation::severalRowsShowTheNewestOrUncommittedLine()
{
    CommitMessageCache cache;
    ItemModel model(&cache);
    model.setInfo(sixLineRecord());
    AnnotationDelegate delegate;
    delegate.setModel(&model);
    // Lines 1 (A) and 2 (B): B is newer, so its message explains the cell.
    QCOMPARE(shownText(delegate.indexesToolTipText({model.index(1, 0), model.index(2, 0)})),
             QStringLiteral("message of B"));
    // The same two rows the other way round: the dates decide, not the order of the indexes.
    QCOMPARE(shownText(delegate.indexesToolTipText({model.index(2, 0), model.index(1, 0)})),
             QStringLiteral("message of B"));
    // An uncommitted line among them wins: no tool tip.
    QVERIFY(delegate.indexesToolTipText({model.index(1, 0), model.index(7, 0), model.index(2, 0)}).isEmpty());
}

void TestVcsAnnotation::columnShowsTheFilesRecord()
{
    ScriptedVcsState &state = ScriptedVcsImpl::state();
    // Revision C's message is not in the record: it comes from the
    // commit-message query, held back until the test lets it go.
    version_control::Info info = scriptedVcsInfo(
        {QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")},
        {noon.addDays(-20), noon.addDays(-10), noon.addDays(-1)}, {0, 1, 2, 2, 1, 0, -1});
    info.newestCommitMessage = QStringLiteral("message of B");
    info.secondNewestCommitMessage = QStringLiteral("message of A");
    // Replaces the record from init() before the editor asks for it. B and A are its newest
    // revisions and bring their messages along; C is the oldest and does not.
    state.infos.insert(m_path, info);
    state.messages.insert(QStringLiteral("C"), QStringLiteral("message of C"));
    // Queries are still noted, but their answers wait for releaseAnswers(), so the states in
    // between can be checked.
    state.holdAnswers = true;

    auto editor = openEditor(m_path);
    Scrivel::BaseScrivelWidget *text = editor->textWidget();
    version_control::AnnotationController *controller = editor->annotationController();
    QVERIFY(controller);
    QCOMPARE(controller->filePath(), m_path);
    QVERIFY(!text->lineAnnotationDelegate(1));

    // The manager's action switches the column on for the open editor, and the query is made
    // before setChecked() returns.
    m_manager->infoAction()->setChecked(true);
    QCOMPARE(state.gatherInfoCalls, QStringList{m_path});
    // The model exists as soon as the query is made, but the text widget gets its delegate only
    // with a record, so no empty column appears meanwhile.
    QVERIFY(controller->model());
    QVERIFY(!text->lineAnnotationDelegate(1)); // no record yet
    state.releaseAnswers();
    // The answer takes effect through the event loop, so this has to wait. The 1 is the id of the
    // annotation column.
    QTRY_VERIFY(text->lineAnnotationDelegate(1));
    QCOMPARE(text->lineAnnotationModel(1), controller->model());
    QCOMPARE(text->lineAnnotationWidth(1), controller->annotationWidth());
    QCOMPARE(text->lineAnnotationModelRole(1), -1);
    // The arrival of the record sets off one query for the messages the cache lacks. That is C
    // alone.
    QTRY_COMPARE(state.gatherMessagesCalls.size(), 1);
    QCOMPARE(state.gatherMessagesCalls.first(), QStringList{QStringLiteral("C")});

    QCOMPARE(shownText(text->annotationToolTip(1, 3)), QStringLiteral("message of B"));
    QCOMPARE(text->annotationToolTip(1, 1), QStringLiteral("<i>Loading...</i>"));
    QVERIFY(text->annotationToolTip(1, 7).isEmpty());
    // A second release is needed because the message query was made after the first one.
    state.releaseAnswers();
    QTRY_COMPARE(shownText(text->annotationToolTip(1, 1)), QStringLiteral("message of C"));

    // The column follows a font zoom.
    const int width = text->lineAnnotationWidth(1);
    // Sends the signal the widget uses to ask for a zoom. The width is compared with the old one
    // first, since a width that never changed could still equal the controller's.
    emit text->requestFontZoom(100);
    QTRY_VERIFY(text->lineAnnotationWidth(1) != width);
    QCOMPARE(text->lineAnnotationWidth(1), controller->annotationWidth());

    // Off and on again: the same record, no new query.
    m_manager->infoAction()->setChecked(false);
    QVERIFY(!text->lineAnnotationDelegate(1));
    QVERIFY(!text->lineAnnotationModel(1));
    m_manager->infoAction()->setChecked(true);
    // Checked without waiting: the model has kept its record, so the column is back at once.
    QVERIFY(text->lineAnnotationDelegate(1));
    QCOMPARE(state.gatherInfoCalls.size(), 1);
}

void TestVcsAnnotation::contextMenuCopiesTheMessage()
{
    ScriptedVcsState &state = ScriptedVcsImpl::state();
    version_control::Info info = scriptedVcsInfo(
        {QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")},
        {noon.addDays(-20), noon.addDays(-10), noon.addDays(-1)}, {0, 1, 2, 2, 1, 0, -1});
    info.newestCommitMessage = QStringLiteral("message of B");
    info.secondNewestCommitMessage = QStringLiteral("message of A");
    state.infos.insert(m_path, info);
    state.holdAnswers = true;
    auto editor = openEditor(m_path);
    Scrivel::BaseScrivelWidget *text = editor->textWidget();
    m_manager->infoAction()->setChecked(true);
    state.releaseAnswers();
    QTRY_VERIFY(text->lineAnnotationDelegate(1));
    // Sends the signal that a right click in the column would cause. The controller adds its
    // entries to the menu during the emit, so the menu can be looked at straight afterwards.
    const auto menuFor = [text](int id, int line, QMenu &menu) {
        emit text->annotationContextMenuRequested(id, line, text->annotationIndex(1, line), &menu);
    };
    {
        // C's message has not arrived; line 7 is uncommitted; id 2 is
        // another column.
        QMenu menu;
        menuFor(1, 1, menu);
        menuFor(1, 7, menu);
        menuFor(2, 2, menu);
        QVERIFY(menu.isEmpty());
    }
    QMenu menu;
    menuFor(1, 3, menu);
    QAction *copy = actionTexted(menu, QStringLiteral("Copy commit message"));
    QVERIFY(copy);
    QVERIFY(copy->shortcut().isEmpty());
    // Emptied first, so that a text left from before cannot pass for the copied one.
    QGuiApplication::clipboard()->clear();
    copy->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("message of B"));
    // Once the model is gone the entry does nothing.
    QMenu later;
    menuFor(1, 3, later);
    QAction *stale = actionTexted(later, QStringLiteral("Copy commit message"));
    QVERIFY(stale);
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    // The menu entry was made while the model existed and is triggered after it is gone, as can
    // happen when caches are cleared under an open menu. The action must not reach for the old
    // model.
    m_manager->clearCaches();
    stale->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

void TestVcsAnnotation::clearedCachesTakeTheColumnOff()
{
    ScriptedVcsState &state = ScriptedVcsImpl::state();
    auto editor = openEditor(m_path);
    Scrivel::BaseScrivelWidget *text = editor->textWidget();
    version_control::AnnotationController *controller = editor->annotationController();
    m_manager->infoAction()->setChecked(true);
    QTRY_VERIFY(text->lineAnnotationDelegate(1));

    // A late answer for a model that is gone is dropped.
    state.holdAnswers = true;
    // Destroys the model under an open editor. Widget, controller and delegate all referred to it,
    // and each has to let go, or the next paint or tool tip would use a deleted object.
    m_manager->clearCaches();
    QVERIFY(!controller->model());
    QVERIFY(!text->lineAnnotationDelegate(1));
    QVERIFY(!text->lineAnnotationModel(1));
    QVERIFY(text->annotationToolTip(1, 2).isEmpty());
    // The delegate lives on in the controller, so its own pointer to the model is checked
    // separately.
    QVERIFY(!controller->delegate()->model());
    editor->textWidget()->grab(); // paints without the column

    // The next Enable asks the manager for a new model and a new record.
    m_manager->infoAction()->setChecked(false);
    // The action was still checked, and setting a checked action again sends no signal; hence off
    // first, then on.
    m_manager->infoAction()->setChecked(true);
    QVERIFY(controller->model());
    // The manager keeps the models by path and the controller uses that same object, not a copy.
    QCOMPARE(controller->model(), m_manager->existingItemModel(m_path));
    QCOMPARE(state.gatherInfoCalls.size(), 2);
    // Cleared while the second query is still unanswered, so the answer released next finds no
    // model to fill.
    m_manager->clearCaches();
    state.releaseAnswers();
    // Nothing should happen, so there is no condition to wait for; a few rounds of the event loop
    // give a queued answer the chance to arrive.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QVERIFY(!m_manager->existingItemModel(m_path));
    QVERIFY(!text->lineAnnotationDelegate(1));
}

void TestVcsAnnotation::editedOrChangedFilesShowNoColumn()
{
    ScriptedVcsState &state = ScriptedVcsImpl::state();
    auto editor = openEditor(m_path);
    // With unsaved text the lines in the editor no longer match those in the file, so the record
    // would be shown beside the wrong lines. The controller refuses to be enabled, and the action
    // causes no query either.
    editor->textWidget()->insertPlainText(QStringLiteral("x"));
    QVERIFY(editor->isEdited());
    QVERIFY(!editor->annotationController()->setEnabled(true));
    m_manager->infoAction()->setChecked(true);
    QVERIFY(state.gatherInfoCalls.isEmpty());

    // A system that cannot annotate a changed file says so in the bar.
    state.canGather = false;
    // The action is still checked from above, so this editor tries to show the column as soon as
    // it opens the file.
    auto changed = openEditor(m_path);
    const QString bar = version_control::AnnotationController::cantShowUncommittedChangesId();
    QVERIFY(changed->hasBanner(bar));
    bool found = false;
    // The title names the system, so the whole sentence is compared.
    for (const CodeEditor::BannerEntry &entry : changed->banners())
        found = found
            || entry.title
                == QStringLiteral("Version control information cannot be displayed for files with uncommitted "
                                  "changes using Git.");
    QVERIFY(found);
    QVERIFY(state.gatherInfoCalls.isEmpty());
    // The notice belongs to the wish to see the column and goes away with it.
    m_manager->infoAction()->setChecked(false);
    QVERIFY(!changed->hasBanner(bar));

    // A file outside every working copy: nothing.
    const QString outside = m_home->path() + QStringLiteral("/outside.c");
    QVERIFY(writeFile(outside, "int x;\n"));
    // Allowed again, so that the refusal below can come only from the file lying outside the
    // working copy.
    state.canGather = true;
    m_manager->infoAction()->setChecked(true);
    auto untracked = openEditor(outside);
    QVERIFY(!untracked->annotationController()->model());
    QVERIFY(!untracked->annotationController()->setEnabled(true));
}

CORVETH_TEST_MAIN(TestVcsAnnotation)
CORVETH_TEST_SERVICES(TestVcsAnnotation, registerPortalServices(); registerGuiServices();)
#include "tst_vcsannotation.moc"
