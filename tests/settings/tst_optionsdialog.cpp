// The options dialog offscreen over the in-process portal with scripted
// launch and debugger services: every page loaded from the configuration
// and edited, OK saving (read back from the written files), Cancel
// discarding, a bad job-id expression refused with nothing written, the
// locks while a program runs, single-process mode, help pages, and fields
// whose lookup failed keeping their stored values.

#include "../config-object/configtestsupport.h"
#include "app/debuggertool.h"
#include "common/productpaths.h"
#include "config/editorconfig.h"
#include "config/kyrconfig.h"
#include "config/optionsdialog.h"
#include "gui/guiservices.h"
#include "modalanswers.h"
#include "portal/portalservices.h"
#include "testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Makes the missing parent directories first, because QFile::open does not create them; a failed
// mkpath then shows up as a failed open. True means the write took the whole text: write returns
// the number of bytes accepted or -1, so a short or failed write gives false.
bool writeOptionsFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// Finds a descendant of the dialog by object name and by type, so a widget of another class under
// the same name counts as missing too. A miss ends the whole run through qFatal instead of failing
// one test, which is why callers use the result without a null check. Renaming a widget in the
// dialog means renaming it here.
template <typename W>
W *field(QWidget *dialog, const char *name)
{
    W *widget = dialog->findChild<W *>(QLatin1String(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

// Clicks the real button, so the dialog's own handlers run, and a disabled button does nothing.
// The click is synchronous: if a handler opens a modal box, press returns only after that box is
// closed, so whatever answers the box has to be arranged before the call.
void press(QWidget *dialog, QDialogButtonBox::StandardButton button)
{
    field<QDialogButtonBox>(dialog, "buttonBox")->button(button)->click();
}

// A monospaced family the font database lists, and one that it does not
// list among the monospaced ones.
QString someMonospacedFamily(QWidget *dialog)
{
    // Takes the last family in the dialog's own font list, or an empty string when that list is
    // empty. Callers have to cope with the empty case.
    auto *fonts = field<QFontComboBox>(dialog, "fontName");
    return fonts->count() > 0 ? fonts->itemText(fonts->count() - 1) : QString();
}

} // namespace

// Qt Test runs the slots in the order they are declared, with init before and cleanup after each
// test, so every test starts from a new directory, configuration and dialog. The scripted portal
// is the exception: initTestCase installs it once for all tests, so a change to it outlives the
// test that makes it unless cleanup undoes it.
class TestOptionsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pagesShowTheStoredValues();
    void expressLaunchListsItsImplementations();
    void debuggersInTheOrderOfTheirVersions();
    void okSavesEveryPageToTheFiles();
    void cancelDiscardsTheEdits();
    void badJobIdExpressionIsRefused();
    void lockedWhileAProgramRuns();
    void singleProcessModeHidesTheSystemSettings();
    void helpFollowsThePage();
    void templateCommandsAndParameters();
    void nodeListChooserAsksAboutAnOddFile();
    // Last: takes the scripted far services away.
    void failedLookupsKeepStoredValues();

private:
    std::unique_ptr<KyrConfig> readConfig();
    // Resolves a name inside the current test's directory, so it works only between the creation
    // of m_dir in init and its reset in cleanup.
    QString path(const char *name) const { return m_dir->filePath(QLatin1String(name)); }

    // Holds the install tree, the user's style directory and both configuration files; resetting
    // it removes them from disk.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestSupport::TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    std::unique_ptr<OptionsDialog> m_dialog;
    // What the showInformation hook was told, one "title: text" entry for each call.
    QStringList m_information;
    // The answer the isSingleProcessMode hook gives. The hook reads it at the moment of the call,
    // so a test sets it first and then tells the dialog that the mode changed.
    bool m_singleProcess = false;
};

void TestOptionsDialog::initTestCase()
{
    // Done once, ahead of the first init, because each dialog built there is filled from these
    // services.
    ScriptedLocalPortal::install();
    MorvaneTool::setCurrent(DebuggerTool::instance());
}

void TestOptionsDialog::init()
{
    // Created first and released last in cleanup, so the configuration and the dialog exist only
    // while it does.
    m_home = std::make_unique<TestSupport::TemporaryHome>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(path("install/libexec")));
    ProductPaths::instance()->setInstallationDirectory(path("install"));
    ProductPaths::instance()->setUserConfigDirectory(path("home/.morvane"));
    const QString styles = ProductPaths::instance()->resourceDirectory() + QStringLiteral("/styles/");
    // Two schemes go to the installation's resources and one to the user's directory. The
    // difference shows in the stored names: an installed scheme is written with a leading colon,
    // as in ":dark.xml", and a user's scheme as the bare file name, "mine.xml".
    QVERIFY(writeOptionsFile(styles + "default.xml", "<style-scheme version=\"1.0\" name=\"Default\"/>"));
    QVERIFY(writeOptionsFile(styles + "dark.xml", "<style-scheme version=\"1.0\" name=\"Dark\"/>"));
    QVERIFY(writeOptionsFile(path("home/.morvane/styles/mine.xml"), "<style-scheme version=\"1.0\" name=\"Mine\"/>"));
    // Neither file exists yet, and the setters below change only the object in memory. Tests rely
    // on this: a file found later was written by the dialog, and a missing one shows that nothing
    // was saved.
    m_config = std::make_unique<KyrConfig>(path("system.config"), path("user.config"));
    KyrConfig &c = *m_config;
    c.setMPIName(QStringLiteral("openmpi"));
    c.setDefaultDebugger(QStringLiteral("gdb"));
    c.setQueueJobRegExp(QStringLiteral("([0-9]+)"));
    c.setQueueSubmitCommand(QStringLiteral("qsub"));
    c.setGroupsFile(QStringLiteral("/g/groups.kgf"));
    c.setStyle(QStringLiteral("Fusion"));
    c.editorConfig()->setTabSize(6);
    c.editorConfig()->setColourSchemeFile(QStringLiteral(":dark.xml"));
    m_singleProcess = false;
    m_information.clear();
    m_dialog = std::make_unique<OptionsDialog>(nullptr);
    OptionsDialog::Hooks hooks;
    hooks.isSingleProcessMode = [this] { return m_singleProcess; };
    // Records the message instead of opening a box, so an appearance change does not leave the
    // test waiting for an answer.
    hooks.showInformation = [this](QWidget *, const QString &title, const QString &text) {
        m_information << title + QLatin1String(": ") + text;
    };
    // The hooks go in before the first setCurrentValues, so even the first load runs with the
    // scripted answers.
    m_dialog->setHooks(hooks);
    // As the main GUI shows it.
    m_dialog->setCurrentValues();
}

void TestOptionsDialog::cleanup()
{
    // debuggersInTheOrderOfTheirVersions replaces this shared list. Qt Test calls cleanup after a
    // failed check as well, so putting the defaults back here protects the following tests in
    // either case.
    ScriptedDebuggersImpl::entries = ScriptedDebuggersImpl::defaultEntries();
    // The dialog goes before the configuration it edits, and the configuration before the
    // directory that holds its files.
    m_dialog.reset();
    m_config.reset();
    m_dir.reset();
    m_home.reset();
}

// Builds a second configuration over the same two paths and reads it, so a check against the
// result proves what reached the files and not merely what m_config holds in memory.
std::unique_ptr<KyrConfig> TestOptionsDialog::readConfig()
{
    auto config = std::make_unique<KyrConfig>(path("system.config"), path("user.config"));
    config->read();
    return config;
}

void TestOptionsDialog::pagesShowTheStoredValues()
{
    OptionsDialog *d = m_dialog.get();
    auto *mpi = field<QComboBox>(d, "MPIImplementation");
    // A separator in a combo box is an item of its own with empty text, so it takes up an index:
    // here it is entry 3, and MPICH and Open MPI are 4 and 5.
    QStringList entries;
    for (int i = 0; i < mpi->count(); ++i)
        entries << mpi->itemText(i);
    // The auto-detect entry and the first two far entries above the separator.
    QCOMPARE(entries, (QStringList{"Auto-Detect (openmpi)", "No MPI", "Generic", "", "MPICH", "Open MPI"}));
    // The configuration stores the short name "openmpi"; the page has to find the entry for it and
    // show its display text.
    QCOMPARE(mpi->currentText(), QStringLiteral("Open MPI"));
    QCOMPARE(field<QCheckBox>(d, "overrideMpiRunCheckbox")->text(), QStringLiteral("&Override default mpirun path: "));
    QCOMPARE(field<QLineEdit>(d, "mpirun")->placeholderText(), QStringLiteral("e.g. /usr/local/bin/mpirun"));
    // The dialog has not been shown in this test, so isVisible would be false for every widget in
    // it. isHidden is true only for a widget that was itself hidden, which is what has to be
    // checked.
    QVERIFY(field<QCheckBox>(d, "copyFilesCheckBox")->isHidden());
    auto *debugger = field<QComboBox>(d, "debuggerName");
    QCOMPARE(debugger->count(), 2);
    QCOMPARE(debugger->currentText(), QStringLiteral("GNU gdb"));
    QCOMPARE(field<QLineEdit>(d, "groupsFile")->text(), QStringLiteral("/g/groups.kgf"));
    QCOMPARE(field<QLineEdit>(d, "jobRegExp")->text(), QStringLiteral("([0-9]+)"));
    QCOMPARE(field<QLineEdit>(d, "submitCommand")->text(), QStringLiteral("qsub"));
    QVERIFY(!field<QPushButton>(d, "templateVariablesButton")->isEnabled());
    QCOMPARE(field<QSpinBox>(d, "tabSize")->value(), 6);
    auto *schemes = field<QComboBox>(d, "colourScheme");
    QStringList names;
    for (int i = 0; i < schemes->count(); ++i)
        names << schemes->itemText(i) + QLatin1Char('=') + schemes->itemData(i).toString();
    // The list is sorted by display name across both directories, so the user's Mine stands
    // between installed and built-in schemes. The item data, not the text, is what ends up in the
    // configuration.
    QCOMPARE(names, (QStringList{"Dark=:dark.xml", "Default=:default.xml", "Mine=mine.xml", "Morvane Classic="}));
    QCOMPARE(schemes->currentText(), QStringLiteral("Dark"));
    auto *style = field<QComboBox>(d, "styleComboBox");
    QCOMPARE(style->itemText(0), QStringLiteral("Default"));
    // One more than the styles Qt offers, for the "Default" entry put in front. The number is
    // computed because the available styles differ between platforms.
    QCOMPARE(style->count(), QStyleFactory::keys().size() + 1);
    QCOMPARE(style->currentText(), QStringLiteral("Fusion"));
    QVERIFY(field<QWidget>(d, "maxDebuggersPerNodeWidget")->isHidden());
    // The page list and its first page.
    auto *pages = field<QListWidget>(d, "PageChooser");
    QCOMPARE(pages->count(), 4);
    QCOMPARE(pages->item(1)->text(), QStringLiteral("Job Submission"));
    QCOMPARE(d->currentPageIndex(), int(OptionsDialog::SystemPage));
    d->showEditorPage();
    QCOMPARE(d->currentPageIndex(), int(OptionsDialog::CodeViewerPage));
}

// In express-launch mode only the implementations that support it follow
// the auto-detect entry and a separator; choosing one whose launcher is a
// full path names only the launcher's file.
void TestOptionsDialog::expressLaunchListsItsImplementations()
{
    OptionsDialog *d = m_dialog.get();
    m_config->setExpressLaunchMode(true);
    // The list was filled in init under the normal mode, so it has to be rebuilt after the switch.
    d->updateMPIImplementationList();
    auto *mpi = field<QComboBox>(d, "MPIImplementation");
    QStringList entries;
    for (int i = 0; i < mpi->count(); ++i)
        entries << mpi->itemText(i);
    QCOMPARE(entries, (QStringList{"Auto-Detect (openmpi)", "", "MPICH"}));
    // Index 2 is MPICH, because the separator occupies index 1.
    mpi->setCurrentIndex(2);
    QCOMPARE(field<QCheckBox>(d, "overrideMpiRunCheckbox")->text(),
             QStringLiteral("&Override default mpiexec.hydra path: "));
    QCOMPARE(field<QLineEdit>(d, "mpirun")->placeholderText(), QStringLiteral("e.g. /usr/local/bin/mpiexec.hydra"));
    m_config->setExpressLaunchMode(false);
}

// The far side lists the offered debuggers as text sorts them (10.0,
// 12.1, 8.2); the list shows them as versions go, marks the stored one
// current and saves the one chosen by its real name. (The configuration
// checks a stored name against the far names this process fetched first,
// "gdb" and "cuda-gdb", so those are the real names that are stored.)
void TestOptionsDialog::debuggersInTheOrderOfTheirVersions()
{
    ScriptedDebuggersImpl::entries = {{"Automatic (recommended)", "default", true},
                                      {"GNU 10.0", "gdb-100", false},
                                      {"GNU 12.1", "gdb-121", false},
                                      {"GNU 8.2", "cuda-gdb", true},
                                      {"GNU default", "gdb", true}};
    m_config->setDefaultDebugger(QStringLiteral("cuda-gdb"));
    OptionsDialog *d = m_dialog.get();
    // The dialog was loaded in init with the default entries; this second load picks up the
    // replaced list and the newly stored name.
    d->setCurrentValues();
    auto *debugger = field<QComboBox>(d, "debuggerName");
    QStringList shown;
    for (int i = 0; i < debugger->count(); ++i)
        shown << debugger->itemText(i);
    // As text "10.0" comes before "8.2", since '1' sorts before '8'; as versions 8 is less than 10
    // and 10 less than 12. The entry without a number stays behind the numbered ones.
    QCOMPARE(shown, (QStringList{"Automatic (recommended)", "GNU 8.2", "GNU 10.0", "GNU 12.1", "GNU default"}));
    // The stored name "cuda-gdb" belongs to the entry shown as "GNU 8.2". The selection has to
    // follow the real name, because sorting moved that entry from fourth place to second.
    QCOMPARE(debugger->currentText(), QStringLiteral("GNU 8.2"));

    d->show();
    debugger->setCurrentText(QStringLiteral("GNU default"));
    press(d, QDialogButtonBox::Ok);
    QCOMPARE(readConfig()->storedDefaultDebugger(), QStringLiteral("gdb"));
}

void TestOptionsDialog::okSavesEveryPageToTheFiles()
{
    OptionsDialog *d = m_dialog.get();
    d->show();
    QSignalSpy finished(d, &QDialog::finished);
    // On a combo box that is not editable, setCurrentText selects the entry with exactly this text
    // and does nothing when there is none, so a misspelt name here would surface only in the
    // checks after saving.
    field<QComboBox>(d, "MPIImplementation")->setCurrentText(QStringLiteral("MPICH"));
    field<QCheckBox>(d, "overrideMpiRunCheckbox")->setChecked(true);
    field<QLineEdit>(d, "mpirun")->setText(QStringLiteral("/opt/mpich/bin/mpiexec"));
    field<QComboBox>(d, "debuggerName")->setCurrentText(QStringLiteral("CUDA gdb"));
    field<QCheckBox>(d, "mRootWorkersCheckBox")->setChecked(true);
    field<QLineEdit>(d, "nodeListFile")->setText(QStringLiteral("/n/hosts.nodes"));
    field<QLineEdit>(d, "submitCommand")->setText(QStringLiteral("sbatch"));
    field<QLineEdit>(d, "cancelCommand")->setText(QStringLiteral("scancel JOB_ID_TAG"));
    field<QCheckBox>(d, "mQuickRestartCheckBox")->setChecked(false);
    field<QSpinBox>(d, "tabSize")->setValue(2);
    field<QSpinBox>(d, "fontSize")->setValue(14);
    field<QLineEdit>(d, "editor")->setText(QStringLiteral("%EDITOR%"));
    field<QCheckBox>(d, "showWhitespaceCheckBox")->setChecked(true);
    field<QCheckBox>(d, "lintCheckBox")->setChecked(false);
    field<QCheckBox>(d, "antiAliasCodeViewer")->setChecked(false);
    field<QComboBox>(d, "colourScheme")->setCurrentText(QStringLiteral("Mine"));
    // May be empty where no monospaced font is installed; the check on the saved family is then
    // left out.
    const QString family = someMonospacedFamily(d);
    d->setFontName(family);
    press(d, QDialogButtonBox::Ok);
    QCOMPARE(finished.count(), 1);
    // The finished signal carries the dialog's result code as its first argument.
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
    // Only a code-viewer change: no appearance message.
    QCOMPARE(m_information, QStringList());

    auto config = readConfig();
    QCOMPARE(config->mpiName(), QStringLiteral("mpich"));
    QVERIFY(config->overrideMpiRun());
    // The launcher path is given back for the normal run mode because the override box was saved
    // as checked along with it.
    QCOMPARE(config->mpiRun(KyrConfig::NormalRunMode), QStringLiteral("/opt/mpich/bin/mpiexec"));
    QCOMPARE(config->storedDefaultDebugger(), QStringLiteral("cuda-gdb"));
    QVERIFY(config->rootWorkersGroupsEnabled());
    // Disabled by the root-and-workers box, the groups file is still kept.
    QCOMPARE(config->groupsFile(false), QStringLiteral("/g/groups.kgf"));
    QCOMPARE(config->nodeListFile(false), QStringLiteral("/n/hosts.nodes"));
    QCOMPARE(config->queueSubmitCommand(), QStringLiteral("sbatch"));
    QCOMPARE(config->queueCancelCommand(), QStringLiteral("scancel JOB_ID_TAG"));
    QVERIFY(!config->quickRestart());
    const EditorConfig *editor = config->editorConfig();
    QCOMPARE(editor->tabSize(), 2);
    QCOMPARE(editor->fontSize(), 14);
    if (!family.isEmpty())
        QCOMPARE(editor->fontFamily(), family);
    QCOMPARE(editor->externalEditor(false), QStringLiteral("%EDITOR%"));
    QVERIFY(editor->showWhitespace());
    QVERIFY(!editor->isLintEnabled());
    QVERIFY(!editor->antiAliasCodeViewer());
    QCOMPARE(editor->colourSchemeFile(false), QStringLiteral("mine.xml"));
    QCOMPARE(config->style(), QStringLiteral("Fusion"));

    // An appearance change saves and then says when it applies.
    d->setCurrentValues();
    // The same dialog object is used a second time after being accepted, and setCurrentValues has
    // reloaded it. Style, override box and size are three appearance changes in one save.
    field<QComboBox>(d, "styleComboBox")->setCurrentText(QStringLiteral("Default"));
    field<QGroupBox>(d, "OverrideSystemFontSettings")->setChecked(true);
    field<QSpinBox>(d, "globalFontSize")->setValue(12);
    press(d, QDialogButtonBox::Ok);
    auto again = readConfig();
    QCOMPARE(again->style(), QStringLiteral("Default"));
    QVERIFY(again->overrideSystemFontSettings());
    QCOMPARE(again->globalFontSize(), 12);
    // The list was empty after the first save, so this demands exactly one message for all three
    // changes together.
    QCOMPARE(m_information,
             QStringList{"Appearance Options Changed: The appearance settings will be applied the next time you "
                         "start Tavik Corveth."});
}

void TestOptionsDialog::cancelDiscardsTheEdits()
{
    OptionsDialog *d = m_dialog.get();
    d->show();
    QSignalSpy finished(d, &QDialog::finished);
    QSignalSpy changed(m_config.get(), &KyrConfig::changed);
    // The setters in init have already caused a change notification that waits in the event queue.
    // Delivering it and clearing the spy makes the counts below start at zero.
    flushEvents();
    changed.clear();
    field<QSpinBox>(d, "tabSize")->setValue(3);
    field<QLineEdit>(d, "submitCommand")->setText(QStringLiteral("edited"));
    field<QComboBox>(d, "styleComboBox")->setCurrentText(QStringLiteral("Default"));
    press(d, QDialogButtonBox::Cancel);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
    // The fields return to the values from init, 6 and "qsub", so Cancel has to reload the widgets
    // and not just close the dialog; otherwise the old edits would still be there the next time it
    // is shown.
    QCOMPARE(field<QSpinBox>(d, "tabSize")->value(), 6);
    QCOMPARE(field<QLineEdit>(d, "submitCommand")->text(), QStringLiteral("qsub"));
    QCOMPARE(field<QComboBox>(d, "styleComboBox")->currentText(), QStringLiteral("Fusion"));
    QCOMPARE(m_config->editorConfig()->tabSize(), 6);
    QVERIFY(!QFile::exists(path("user.config")));
    QVERIFY(!QFile::exists(path("system.config")));
    // Right after Cancel no notification has been sent; a single one arrives once the events are
    // processed. Checking the count without the flush in between would miss it.
    QCOMPARE(changed.count(), 0);
    flushEvents();
    QCOMPARE(changed.count(), 1);
}

void TestOptionsDialog::badJobIdExpressionIsRefused()
{
    OptionsDialog *d = m_dialog.get();
    d->show();
    QSignalSpy finished(d, &QDialog::finished);
    // A valid edit made next to the bad one. It must stay unsaved while the expression is refused,
    // which shows that OK checks first and stores nothing until everything is acceptable.
    field<QSpinBox>(d, "tabSize")->setValue(3);
    // The parenthesis is never closed, so the expression is invalid. The '<' also tests the
    // escaping: the message is rich text and has to show it as "&lt;".
    field<QLineEdit>(d, "jobRegExp")->setText(QStringLiteral("(<job"));
    // Leaves the page with the faulty field, so that the later page check proves the refusal
    // brings the user back to it.
    d->showEditorPage();
    QString title;
    QString text;
    // Arranged before OK is pressed, since the press does not return while the box is open. Title
    // and text are copied inside the handler, because the box need not exist any more afterwards.
    TestSupport::whenChildShown<QMessageBox>(d, [&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        TestSupport::pressButton(box, QMessageBox::Ok);
    });
    press(d, QDialogButtonBox::Ok);
    QCOMPARE(title, QStringLiteral("Invalid regular expression"));
    // Only the beginning is compared; what follows it is not fixed by this test.
    QVERIFY2(text.startsWith(QStringLiteral("<p>The job ID regular expression \"<tt>(&lt;job</tt>\" is invalid.</p><p>")),
             qPrintable(text));
    QCOMPARE(finished.count(), 0);
    QVERIFY(d->isVisible());
    QCOMPARE(d->currentPageIndex(), int(OptionsDialog::JobSubmissionPage));
    QCOMPARE(m_config->editorConfig()->tabSize(), 6);
    QCOMPARE(m_config->queueJobRegExp(), QStringLiteral("([0-9]+)"));
    QVERIFY(!QFile::exists(path("user.config")));
    QVERIFY(!QFile::exists(path("system.config")));
    // An empty expression is never refused.
    field<QLineEdit>(d, "jobRegExp")->clear();
    press(d, QDialogButtonBox::Ok);
    QCOMPARE(finished.count(), 1);
    // The tab size typed before the refusal is still in the dialog and is saved now, so a refused
    // OK costs the user no edits.
    QCOMPARE(readConfig()->editorConfig()->tabSize(), 3);
}

void TestOptionsDialog::lockedWhileAProgramRuns()
{
    OptionsDialog *d = m_dialog.get();
    d->show();
    // Checked first because the path field is enabled only with this box on. Without it, mpirun
    // would be disabled anyway and the check below would say nothing about the lock.
    field<QCheckBox>(d, "overrideMpiRunCheckbox")->setChecked(true);
    d->setRunning(true);
    // The widget's name is passed as the failure message, since the line number alone would not
    // tell which round of the loop failed.
    for (const char *name : {"MPIImplementation", "overrideMpiRunCheckbox", "MPILbl", "debuggerName", "debuggerLabel",
                             "QueueContainer", "maxDebuggersPerNodeSpinBox", "useFindArchCheckBox",
                             "mRootWorkersCheckBox", "cudaSoftwarePreemptionCheckBox", "mpirun", "pathMpiRunBrowseBtn"})
        QVERIFY2(!field<QWidget>(d, name)->isEnabled(), name);
    for (const char *name : {"groupsFile", "reqFileList", "nodeListFile", "reqNodeFile", "tabSize", "fontName",
                             "colourScheme", "styleComboBox", "OverrideSystemFontSettings"})
        QVERIFY2(field<QWidget>(d, name)->isEnabled(), name);
    for (const char *name : {"notWhileRunning_1", "notWhileRunning_2", "notWhileRunning_3"})
        QVERIFY2(!field<QLabel>(d, name)->isHidden(), name);
    // The lock may disable widgets and show its notes, but it must not bring back a widget that
    // was hidden for another reason.
    QVERIFY(field<QWidget>(d, "maxDebuggersPerNodeWidget")->isHidden());
    // What stays editable is saved.
    field<QLineEdit>(d, "groupsFile")->setText(QStringLiteral("/g/running.kgf"));
    field<QSpinBox>(d, "tabSize")->setValue(5);
    press(d, QDialogButtonBox::Ok);
    auto config = readConfig();
    QCOMPARE(config->groupsFile(false), QStringLiteral("/g/running.kgf"));
    QCOMPARE(config->editorConfig()->tabSize(), 5);

    // OK has closed the dialog, but its widgets still exist and keep their enabled and hidden
    // states, so both can be checked without showing it again.
    d->setRunning(false);
    QVERIFY(field<QWidget>(d, "QueueContainer")->isEnabled());
    QVERIFY(field<QWidget>(d, "mpirun")->isEnabled());
    // Ending a run must not simply enable everything: with the override box off, the path field
    // has to stay disabled even after setRunning(false).
    field<QCheckBox>(d, "overrideMpiRunCheckbox")->setChecked(false);
    d->setRunning(false);
    QVERIFY(!field<QWidget>(d, "mpirun")->isEnabled());
    QVERIFY(field<QLabel>(d, "notWhileRunning_2")->isHidden());
}

void TestOptionsDialog::singleProcessModeHidesTheSystemSettings()
{
    OptionsDialog *d = m_dialog.get();
    auto *pages = field<QListWidget>(d, "PageChooser");
    d->show();
    // Starts on the page that is about to disappear, to see where the dialog goes when its current
    // page is taken away.
    d->showQueuePage();
    QCOMPARE(d->currentPageIndex(), int(OptionsDialog::JobSubmissionPage));
    // Set before the call below, because the dialog learns the mode through the hook.
    m_singleProcess = true;
    d->singleProcessModeChanged();
    QVERIFY(field<QGroupBox>(d, "buttonGroup5")->isHidden());
    QVERIFY(field<QGroupBox>(d, "buttonGroup6")->isHidden());
    QVERIFY(!field<QGroupBox>(d, "buttonGroup7")->isHidden());
    // Page numbers double as row numbers in the page list, so the rows have to stay in the order
    // of the enumeration.
    QVERIFY(!pages->item(OptionsDialog::SystemPage)->isHidden());
    QVERIFY(pages->item(OptionsDialog::JobSubmissionPage)->isHidden());
    QCOMPARE(d->currentPageIndex(), int(OptionsDialog::CodeViewerPage));
    d->showMPIPage();
    QCOMPARE(d->currentPageIndex(), int(OptionsDialog::SystemPage));
    // Asking for a hidden page lands on the code viewer page instead. The System page is still
    // listed, so the request for it just before was honoured.
    d->showQueuePage();
    QCOMPARE(d->currentPageIndex(), int(OptionsDialog::CodeViewerPage));
    m_singleProcess = false;
    d->singleProcessModeChanged();
    QVERIFY(!pages->item(OptionsDialog::JobSubmissionPage)->isHidden());
    QVERIFY(!field<QGroupBox>(d, "buttonGroup5")->isHidden());
}

void TestOptionsDialog::helpFollowsThePage()
{
    OptionsDialog *d = m_dialog.get();
    QSignalSpy help(d, &OptionsDialog::launchAssistant);
    // Two different pages are asked for in turn, so an address that ignored the current page would
    // fail one of the comparisons.
    d->selectPageIndex(OptionsDialog::AppearancePage);
    press(d, QDialogButtonBox::Help);
    d->selectPageIndex(OptionsDialog::SystemPage);
    press(d, QDialogButtonBox::Help);
    QCOMPARE(help.count(), 2);
    QCOMPARE(help.at(0).first().toString(),
             QStringLiteral("configuration_appendix/configure_corveth/optional_configuration.html#appearance"));
    QCOMPARE(help.at(1).first().toString(),
             QStringLiteral("configuration_appendix/configure_corveth/optional_configuration.html#system"));
}

void TestOptionsDialog::templateCommandsAndParameters()
{
    OptionsDialog *d = m_dialog.get();
    const QString templateFile = path("job.qtf");
    // The submit and cancel lines supply two commands, and there is deliberately no line for the
    // display command. QUEUE_TAG declares a parameter, which is handled under the name QUEUE,
    // without the suffix.
    QVERIFY(writeOptionsFile(templateFile, "#!/bin/sh\n# submit: qsub -V\n# cancel: qdel JOB_ID_TAG\n"
                                    "# QUEUE_TAG: {type=text, default=short}\nmpirun PROGRAM_TAG\n"));
    field<QLineEdit>(d, "displayCommand")->setText(QStringLiteral("kept"));
    d->setTemplateFile(templateFile);
    QCOMPARE(field<QLineEdit>(d, "submitCommand")->text(), QStringLiteral("qsub -V"));
    QCOMPARE(field<QLineEdit>(d, "cancelCommand")->text(), QStringLiteral("qdel JOB_ID_TAG"));
    // A setting the template lacks leaves its field alone.
    QCOMPARE(field<QLineEdit>(d, "displayCommand")->text(), QStringLiteral("kept"));
    QVERIFY(field<QPushButton>(d, "templateVariablesButton")->isEnabled());
    // Starts from a copy of the hooks already set and replaces one of them, so the recording and
    // mode hooks from init stay in force.
    OptionsDialog::Hooks hooks = d->hooks();
    QString edited;
    // Plays the user's part in the parameter editor: it notes which file it was given and sets
    // QUEUE to "long" in place of the template's default "short". It writes to a local variable by
    // reference, so it may be called only while this test runs.
    hooks.editTemplateVariables = [&edited](QWidget *, const QString &file, QMap<QString, QString> &variables) {
        edited = file;
        variables.insert(QStringLiteral("QUEUE"), QStringLiteral("long"));
        return true;
    };
    d->setHooks(hooks);
    field<QPushButton>(d, "templateVariablesButton")->click();
    QCOMPARE(edited, templateFile);
    // Cancel drops the edited parameters; OK stores them.
    press(d, QDialogButtonBox::Cancel);
    QVERIFY(m_config->queueTemplateVariables().isEmpty());
    // Cancel has put the template field back as well, so the file has to be chosen again before
    // its parameters can be edited.
    d->setTemplateFile(templateFile);
    field<QPushButton>(d, "templateVariablesButton")->click();
    press(d, QDialogButtonBox::Ok);
    auto config = readConfig();
    QCOMPARE(config->queueTemplateFile(), templateFile);
    QCOMPARE(config->queueTemplateVariables().value(QStringLiteral("QUEUE")), QStringLiteral("long"));
    QCOMPARE(config->queueSubmitCommand(), QStringLiteral("qsub -V"));
    // A file that is not there disables the parameters.
    field<QLineEdit>(d, "templateFile")->setText(path("missing.qtf"));
    // Asks for the check directly after the text was set from code. The button must go by whether
    // the file exists, not by whether the field has text.
    d->checkTemplateVariablesButton();
    QVERIFY(!field<QPushButton>(d, "templateVariablesButton")->isEnabled());
}

void TestOptionsDialog::nodeListChooserAsksAboutAnOddFile()
{
    OptionsDialog *d = m_dialog.get();
    d->show();
    const QString odd = path("hosts.txt");
    const QString good = path("hosts.nodes");
    QVERIFY(writeOptionsFile(odd, "x\n"));
    QVERIFY(writeOptionsFile(good, "n1\nn2\n"));
    // The odd file is refused once (No), then the chooser opens again and
    // a node list is taken without a question.
    int questions = 0;
    QString question;
    // The handlers are nested because the boxes appear one after another inside a single call:
    // each handler arms the next before it returns. Capturing locals by reference works since
    // reqNodeListClicked comes back only when the last chooser is closed.
    TestSupport::whenChildShown<QFileDialog>(d, [&](QFileDialog *dialog) {
        TestSupport::answerFileDialog(dialog, odd);
        TestSupport::whenChildShown<QMessageBox>(d, [&](QMessageBox *box) {
            ++questions;
            question = box->text();
            TestSupport::pressButton(box, QMessageBox::No);
            TestSupport::whenChildShown<QFileDialog>(d, [&](QFileDialog *again) {
                TestSupport::answerFileDialog(again, good);
            });
        });
    });
    d->reqNodeListClicked();
    // Exactly one question: the odd file caused it and the good one was taken without another.
    QCOMPARE(questions, 1);
    QCOMPARE(question, QStringLiteral("The file \"%1\" does not appear to contain a newline-separated list of "
                                      "nodes.\nAre you sure you want to choose this file?")
                           .arg(odd));
    QCOMPARE(field<QLineEdit>(d, "nodeListFile")->text(), good);
}

void TestOptionsDialog::failedLookupsKeepStoredValues()
{
    // Stores a scheme, fonts and a style that exist nowhere, so each lookup while loading the
    // pages comes up empty.
    KyrConfig &c = *m_config;
    c.editorConfig()->setColourSchemeFile(QStringLiteral("gone.xml"));
    c.editorConfig()->setFontFamily(QStringLiteral("No Such Family"));
    c.setGlobalFontName(QStringLiteral("No Such Family"));
    c.setStyle(QStringLiteral("No Such Style"));
    OptionsDialog *d = m_dialog.get();
    d->setCurrentValues();
    // A missing scheme is shown as the built-in one, while the font and style lists show no
    // selection at all. What is displayed therefore no longer equals what is stored, and OK has to
    // tell a failed lookup from a choice the user made.
    QCOMPARE(field<QComboBox>(d, "colourScheme")->currentText(), QStringLiteral("Morvane Classic"));
    QCOMPARE(field<QFontComboBox>(d, "fontName")->currentIndex(), -1);
    QCOMPARE(field<QComboBox>(d, "styleComboBox")->currentIndex(), -1);

    // Now the far side cannot answer.
    ScriptedLocalPortal::withdrawScriptedServices();
    d->updateMPIImplementationList();
    d->setCurrentValues();
    auto *mpi = field<QComboBox>(d, "MPIImplementation");
    // The auto-detect entry and the separator after it.
    QCOMPARE(mpi->count(), 2);
    QCOMPARE(mpi->itemText(1), QString());
    // With nobody to ask for the detected implementation, the entry names "generic" where it said
    // "openmpi" before.
    QCOMPARE(mpi->currentText(), QStringLiteral("Auto-Detect (generic)"));
    QCOMPARE(field<QComboBox>(d, "debuggerName")->count(), 0);
    // A real edit, so that the save has something to write and its result can be told apart from a
    // save that did nothing.
    field<QSpinBox>(d, "tabSize")->setValue(4);
    press(d, QDialogButtonBox::Ok);
    auto config = readConfig();
    QCOMPARE(config->editorConfig()->tabSize(), 4);
    // Neither name is in its list any more. Saving the current entry of those lists would have
    // overwritten "openmpi" and "gdb" with something the user never chose.
    QCOMPARE(config->mpiName(), QStringLiteral("openmpi"));
    QCOMPARE(config->storedDefaultDebugger(), QStringLiteral("gdb"));
    QCOMPARE(config->editorConfig()->colourSchemeFile(false), QStringLiteral("gone.xml"));
    // (Reading replaces a family the fonts lack, so the file shows what OK kept.)
    QFile user(path("user.config"));
    QVERIFY(user.open(QIODevice::ReadOnly));
    // The line breaks on both sides pin the whole line, so a longer key ending in "family" or a
    // longer value would not match.
    QVERIFY(user.readAll().contains("\nfamily = No Such Family\n"));
    QCOMPARE(config->globalFontName(), QStringLiteral("No Such Family"));
    QCOMPARE(config->style(), QStringLiteral("No Such Style"));
    // Nothing changed in the appearance.
    QCOMPARE(m_information, QStringList());
}

// Both calls form one macro argument, since the preprocessor splits arguments at commas and not at
// semicolons. A comma outside parentheses would break this.
CORVETH_TEST_SERVICES(TestOptionsDialog, registerPortalServices(); registerGuiServices();)
CORVETH_TEST_MAIN(TestOptionsDialog)

#include "tst_optionsdialog.moc"
