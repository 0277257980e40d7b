// Version control end to end with the real git: the in-process portal's
// Git service, the proxies, jobs and manager into a real code editor's
// annotation column, and a commit through the commit dialog, checked with
// git's own log.

#include "testmain.h"

#include "codeeditortesting.h"
#include "config/kyrconfig.h"
#include "editor/plainscrivelwidget.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/guiservices.h"
#include "gui/vcs/annotationcontroller.h"
#include "gui/vcs/annotationdelegate.h"
#include "gui/vcs/commitdialog.h"
#include "gui/vcs/itemmodel.h"
#include "gui/vcs/versioncontrolmanager.h"
#include "modalanswers.h"
#include "offlinetesting.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "remote/frontendlocalportal.h"
#include "testsupport.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <memory>

using namespace TestSupport;

namespace VcsGitFixture {

// Runs git in dir and waits for it to end. Entries of environment have the form NAME=value and are
// laid over the inherited environment. A failure is logged with git's own error text and leaves
// output untouched, so a caller must check the result before using output; on success the text is
// trimmed, which drops the final newline.
bool runGit(const QString &dir, const QStringList &arguments, QString *output = nullptr,
            const QStringList &environment = QStringList())
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The split is at the first equals sign, so a value may contain more of them: A=b=c sets A to
    // b=c.
    for (const QString &entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir);
    process.start(QStringLiteral("git"), arguments);
    // A git that cannot be started ends up here too, as waitForFinished() then returns false.
    if (!process.waitForFinished(scaledTimeout(60000)) || process.exitCode() != 0) {
        qWarning("git %s failed: %s", qPrintable(arguments.join(QLatin1Char(' '))),
                 process.readAllStandardError().constData());
        return false;
    }
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return true;
}

// Git keeps an author date and a committer date for a commit. Both are set, so the age comes out
// the same whichever of the two is read back.
QStringList datedAt(const QDateTime &when)
{
    const QString date = when.toString(Qt::ISODate);
    return {QStringLiteral("GIT_AUTHOR_DATE=") + date, QStringLiteral("GIT_COMMITTER_DATE=") + date};
}

} // namespace VcsGitFixture

using namespace VcsGitFixture;

class TestVcsGit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void columnAnnotatesFromGit();
    void commitThroughTheDialog();

private:
    // The home and the two environment settings are made once for the whole run; the members from
    // m_config to m_manager are made anew for each test.
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<ScopedEnv> m_tz, m_noSystemConfig;
    std::unique_ptr<KyrConfig> m_config;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<version_control::Manager> m_manager;
    QString m_root;
    QString m_file;
    // Commit times of the second and the first commit: m_old lies 400 days before m_new.
    QDateTime m_old, m_new;
};

// Sets up what outlasts a single test. Git refuses to commit without an identity, so the home gets
// its own .gitconfig, and GIT_CONFIG_NOSYSTEM keeps the machine's system-wide settings out of the
// results.
void TestVcsGit::initTestCase()
{
    if (findProgram(QStringLiteral("git")).isEmpty())
        SKIP_FOR_MISSING_PROGRAM("git is needed");
    FrontendLocalPortal::install();
    m_home = std::make_unique<TemporaryHome>();
    m_tz = std::make_unique<ScopedEnv>("TZ", "UTC");
    m_noSystemConfig = std::make_unique<ScopedEnv>("GIT_CONFIG_NOSYSTEM", "1");
    QVERIFY(writeFile(m_home->path() + QStringLiteral("/.gitconfig"),
                      "[user]\n\tname = Tester\n\temail = t@example.org\n[init]\n\tdefaultBranch = main\n"));
}

// Builds a fresh repository with the same two commits for each test, so the commit made by one
// test cannot change the history another one annotates.
void TestVcsGit::init()
{
    m_config = std::make_unique<KyrConfig>(m_home->path() + QStringLiteral("/system.config"),
                                           m_home->path() + QStringLiteral("/user.config"));
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(runGit(m_dir->path(), {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral(".")}));
    // The temporary directory may be reached through a symbolic link. The canonical form matches
    // the resolved paths that git works with.
    m_root = QFileInfo(m_dir->path()).canonicalFilePath();
    m_file = m_root + QStringLiteral("/main.c");
    // Two commits: lines 1 and 3 a year old, line 2 three days old.
    m_new = QDateTime::currentDateTimeUtc().addDays(-3);
    m_old = m_new.addDays(-400);
    QVERIFY(writeFile(m_file, "int a;\nint b;\nint c;\n"));
    // The new file has to be added by name or with -A; the -a of the second commit picks up
    // changes in files git already tracks.
    QVERIFY(runGit(m_root, {QStringLiteral("add"), QStringLiteral("-A")}));
    // The angle brackets are deliberate: shown as markup, the word would vanish as an unknown tag,
    // and the tool tip check would not find it.
    QVERIFY(runGit(m_root, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"),
                            QStringLiteral("First <version>")},
                   nullptr, datedAt(m_old)));
    QVERIFY(writeFile(m_file, "int a;\nint b = 2;\nint c;\n"));
    QVERIFY(runGit(m_root, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-a"), QStringLiteral("-m"),
                            QStringLiteral("Second")},
                   nullptr, datedAt(m_new)));
    m_window = std::make_unique<QWidget>();
    m_manager = std::make_unique<version_control::Manager>(Portal::activePortal(), nullptr, m_window.get());
}

// The manager goes first because it was given a plain pointer to the window.
void TestVcsGit::cleanup()
{
    m_manager.reset();
    m_window.reset();
    m_dir.reset();
    m_config.reset();
}

// Follows one file from the switch in the menu to the annotation column: git's blame fills the
// model, the delegate turns dates into ages, and the tool tip and context menu give the commit
// message.
void TestVcsGit::columnAnnotatesFromGit()
{
    auto editor = std::make_unique<TestCodeEditor>(true, m_manager.get());
    // The unique_ptr owns the editor; deletion on close would destroy it a second time.
    editor->setAttribute(Qt::WA_DeleteOnClose, false);
    editor->open(m_file, QString());
    Scrivel::BaseScrivelWidget *text = editor->textWidget();
    m_manager->infoAction()->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(text->lineAnnotationDelegate(1), scaledTimeout(30000));
    version_control::ItemModel *model = editor->annotationController()->model();
    QVERIFY(model && model->hasInfo());
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(model->revisions().size(), 2);
    QCOMPARE(model->revisionOfLine(1), model->revisionOfLine(3));
    QVERIFY(model->revisionOfLine(2) != model->revisionOfLine(1));
    const QDateTime now = editor->annotationController()->delegate()->now();
    QCOMPARE(version_control::AnnotationDelegate::ageText(model->dateOfLine(1), now), QStringLiteral("1 year ago"));
    QCOMPARE(version_control::AnnotationDelegate::ageText(model->dateOfLine(2), now), QStringLiteral("3 days ago"));
    // Compared in whole seconds, since git does not store the milliseconds that m_new carries.
    QCOMPARE(model->dateOfLine(2).toSecsSinceEpoch(), m_new.toSecsSinceEpoch());

    // Both messages come with the record; the tool tip shows git's log
    // of the revision, as written.
    QTRY_VERIFY(shownText(text->annotationToolTip(1, 1)).contains(QStringLiteral("First <version>")));
    QVERIFY(shownText(text->annotationToolTip(1, 2)).contains(QStringLiteral("Second")));
    QMenu menu;
    emit text->annotationContextMenuRequested(1, 2, text->annotationIndex(1, 2), &menu);
    QCOMPARE(menu.actions().size(), 1);
    menu.actions().first()->trigger();
    QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("Second")));
}

void TestVcsGit::commitThroughTheDialog()
{
    QVERIFY(writeFile(m_file, "int a;\nint b = 3;\nint c;\n"));
    // The manager asks for the path through a pointer argument. The connection is direct, so the
    // path is filled in before the emitting code goes on.
    connect(m_manager.get(), &version_control::Manager::requestLocalPathToEntryPointFile, this,
            [this](QString *path) { *path = m_file; });
    // The dialog is fetched without waiting: the status request is answered before trigger()
    // returns.
    m_manager->commitAction()->trigger();
    CommitDialog *dialog = m_manager->commitDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->statusTextBrowser()->toPlainText().contains(QStringLiteral("main.c")));
    dialog->commitMessageTextEdit()->setPlainText(QStringLiteral("Third <from the dialog>"));
    // The commit is complete when click() returns, so git's log can be read straight away by a
    // separate process.
    dialog->commitButton()->click();
    QString subject;
    QVERIFY(runGit(m_root, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s")}, &subject));
    QCOMPARE(subject, QStringLiteral("Third <from the dialog>"));

    // Nothing left to commit.
    QString title, shown;
    // Set up before the second trigger, so the handler is ready when the box opens. It writes to
    // title and shown by reference.
    whenModal<QMessageBox>([&](QMessageBox *box) {
        title = box->windowTitle();
        shown = box->text();
        box->accept();
    });
    m_manager->commitAction()->trigger();
    QTRY_COMPARE(shown, QStringLiteral("No changes found."));
    QCOMPARE(title, QStringLiteral("Unable to Commit"));
    // With a clean working copy the manager stops at the status step and opens no dialog.
    QVERIFY(!m_manager->commitDialog());
}

CORVETH_TEST_MAIN(TestVcsGit)
CORVETH_TEST_SERVICES(TestVcsGit, registerPortalServices(); registerGuiServices();)
#include "tst_vcsgit.moc"
