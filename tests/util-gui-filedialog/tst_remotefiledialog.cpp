// The remote file dialog: its paths with and without the remote prefix,
// the switch between this machine and the remote host, and browsing the
// far side through the remote file engine against the scripted daemon
// (the same machine, so a far path is a path under a temporary directory).
// Last, closing a dialog whose listing is stuck in the file layer.

#include "dialogtesting.h"

#include "common/productversion.h"
#include "filetestportal.h"
#include "daemonportal.h"
#include "libs/util-gui/remotefiledialog.h"
#include "libs/util-gui/remotefileinfogatherer.h"
#include "libs/util-gui/remotefilesystemmodel.h"
#include "portal/messagepipe.h"
#include "protocol/stream/processxmlstream.h"
#include "remote/remoteconnector.h"
#include "remote/remotefileengine.h"
#include "remote/remoteportal.h"

#include "tests/support/testmain.h"
#include "tests/support/testsupport.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <memory>

namespace {

// Opens protected members of the dialog to the tests and reaches its inner widgets by object name;
// renaming one of those objects breaks these accessors.
class RemoteDialog : public RemoteFileDialog
{
public:
    using RemoteFileDialog::RemoteFileDialog;
    using RemoteFileDialog::tildeExpansion;
    using RemoteFileDialog::getEnvironmentVariable;
    using RemoteFileDialog::typedFiles;

    // The const_cast is there because the child lookup wants a non-const parent; nothing is
    // changed through it.
    RemoteFileSystemModel *model() const
    {
        return TestSupport::namedChild<RemoteFileSystemModel>(const_cast<RemoteDialog *>(this), "qt_filesystem_model");
    }
    QLineEdit *lineEdit() const
    {
        return TestSupport::namedChild<QLineEdit>(const_cast<RemoteDialog *>(this), "fileNameEdit");
    }
    // The directory really shown, prefix included, taken from the model and not from any text
    // field.
    QString root() const { return model()->rootPath(); }
};

// The file layer for paths that begin with "stuck:": the directory
// "stuck:/d" exists, and listing it blocks until the test lets it go.
// Set: the host behind "stuck:" answers nothing at all any more.
std::atomic<bool> &stuckHost()
{
    // Atomic because the test thread sets it while a listing thread may be reading it in
    // fileFlags().
    static std::atomic<bool> stuck{false};
    return stuck;
}

// A file engine that touches no disk and can hang in two places: iterating a directory always
// waits at the gate, while asking for flags waits only once stuckHost() is set. That lets a test
// open a directory normally first and make its host go silent later.
class StuckEngine : public QAbstractFileEngine
{
public:
    class Iterator : public QAbstractFileEngineIterator
    {
    public:
        Iterator(QDir::Filters filters, const QStringList &names, QSemaphore *gate, std::atomic<int> *entered)
            : QAbstractFileEngineIterator(filters, names), m_gate(gate), m_entered(entered)
        {
        }
        bool hasNext() const override
        {
            // Counted before the wait, so a test that sees a count above zero knows a thread has
            // arrived in the listing.
            ++*m_entered;
            // Held until the test releases it; the limit only keeps a
            // broken run from blocking for ever.
            m_gate->tryAcquire(1, 600000);
            // Once let go, the directory simply turns out empty, so next() and currentFileName()
            // have nothing to give.
            return false;
        }
        QString next() override { return QString(); }
        QString currentFileName() const override { return QString(); }

    private:
        QSemaphore *m_gate;
        std::atomic<int> *m_entered;
    };

    StuckEngine(const QString &name, QSemaphore *gate, std::atomic<int> *entered)
        : m_name(name), m_gate(gate), m_entered(entered)
    {
    }
    FileFlags fileFlags(FileFlags) const override
    {
        if (stuckHost())
            m_gate->tryAcquire(1, 600000);
        FileFlags flags = ExistsFlag | ReadOwnerPerm | WriteOwnerPerm | ExeOwnerPerm;
        // Every path under the prefix is an existing directory; the bare "stuck:" is the root as
        // well.
        flags |= m_name == QLatin1String("stuck:") ? (DirectoryType | RootFlag) : DirectoryType;
        return flags;
    }
    // Splits at the last slash. "stuck:/d" has it at index 6, so its base name is "d" and its path
    // "stuck:/"; "stuck:/d/e" has it at 8, which gives "e" and "stuck:/d". Without a slash the
    // index is -1: the base name is the whole string and the path again "stuck:/".
    QString fileName(FileName file) const override
    {
        if (file == BaseName)
            return m_name.mid(m_name.lastIndexOf(QLatin1Char('/')) + 1);
        if (file == PathName || file == AbsolutePathName) {
            const int slash = m_name.lastIndexOf(QLatin1Char('/'));
            return slash <= 6 ? QStringLiteral("stuck:/") : m_name.left(slash);
        }
        return m_name;
    }
    bool isRelativePath() const override { return false; }
    Iterator *beginEntryList(QDir::Filters filters, const QStringList &names) override
    {
        // The caller owns the iterator. It gets pointers to the process-wide gate and counter, not
        // to this engine, so it does not depend on the engine's life.
        return new Iterator(filters, names, m_gate, m_entered);
    }
    void setFileName(const QString &file) override { m_name = file; }

private:
    QString m_name;
    QSemaphore *m_gate;
    std::atomic<int> *m_entered;
};

// Process-wide: a listing thread may outlive the test's handler.
QSemaphore stuckGate;
// Listings that have reached the gate, counted over the whole process and never reset.
std::atomic<int> stuckEntered{0};

// Takes part in Qt's file layer from construction to destruction, so its scope decides how long
// "stuck:" paths exist.
class StuckEngineHandler : public QAbstractFileEngineHandler
{
public:
    QAbstractFileEngine *create(const QString &fileName) const override
    {
        // Null passes the path on to the other handlers and finally to Qt's own engine, so all
        // other paths behave as usual.
        if (!fileName.startsWith(QLatin1String("stuck:")))
            return nullptr;
        return new StuckEngine(fileName, &stuckGate, &stuckEntered);
    }
};

} // namespace

// All tests share one directory tree and one daemon. Because the far side is this same machine, a
// file has two names: host("a") on the disk and remote("a"), the same path behind the remote
// prefix. Comparing the two shows whether the dialog added or removed the prefix.
class TestRemoteFileDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_settings.isValid());
        DialogTesting::useSettingsIn(m_settings.path());
        RemoteFileDialog::setRemotePrefix(remotePrefix);
        // Constructing the handler registers it with Qt, which lets prefixed paths reach the
        // remote file engine. It is kept as a member so that it stays registered for all the
        // tests.
        m_engineHandler = std::make_unique<RemoteFileEngineHandler>();
        QVERIFY(m_daemon.start());
        for (const char *name : {"job/src", "job/out", "home", "a", "b"})
            QVERIFY(QDir(m_dir.path()).mkpath(QLatin1String(name)));
        QVERIFY(TestSupport::writeFile(host("job/main.c"), "int main;\n"));
        QVERIFY(TestSupport::writeFile(host("job/notes.txt"), "x\n"));
        // These two directories are what the tests expect for "~", for relative names typed in the
        // look-in box, and for the entries added to the history and sidebar.
        RemoteFileDialog::setRemoteHomeDirectory(remote("home"));
        RemoteFileDialog::setDefaultWorkingDirectory(remote("job"));
    }

    void cleanupTestCase()
    {
        m_daemon.stop();
    }

    // Runs before each test and each data row, so that none of them is answered from what an
    // earlier one had cached.
    void init() { clearRemoteCaches(); }

    void mungingAndTilde()
    {
        RemoteDialog dialog(nullptr, QString(), remote("job"), QString());
        QCOMPARE(dialog.root(), remote("job"));
        QCOMPARE(dialog.mungePath(QStringLiteral("/tmp")), remotePrefix + QStringLiteral("/tmp"));
        QCOMPARE(dialog.mungePath(remotePrefix + QStringLiteral("/tmp")), remotePrefix + QStringLiteral("/tmp"));
        QCOMPARE(dialog.mungePath(QString()), QString());
        // Has to come before the call that warns; the test also fails if the warning does not
        // appear.
        QTest::ignoreMessage(QtWarningMsg, "Path is not remote: /tmp");
        QCOMPARE(dialog.unmungePath(QStringLiteral("/tmp")), QStringLiteral("/tmp"));
        QCOMPARE(dialog.unmungePath(remote("a")), host("a"));
        bool expanded = false;
        QCOMPARE(dialog.tildeExpansion(QStringLiteral("~"), &expanded), remote("home"));
        QVERIFY(expanded);
        QCOMPARE(dialog.tildeExpansion(QStringLiteral("~/x"), &expanded), remote("home") + QStringLiteral("/x"));
        // Only "~" alone or before a slash stands for the home directory. The flag is still true
        // from the calls above, so the check after this one proves it is set back to false.
        QCOMPARE(dialog.tildeExpansion(QStringLiteral("~x"), &expanded), QStringLiteral("~x"));
        QVERIFY(!expanded);
        QCOMPARE(dialog.getEnvironmentVariable(QStringLiteral("%HOME%")), QStringLiteral("%HOME%"));

        // Typed absolute names are far paths; results come back plain.
        dialog.lineEdit()->setText(host("job/main.c"));
        QCOMPARE(dialog.typedFiles(), QStringList(remote("job/main.c")));
        QCOMPARE(dialog.selectedFile(), host("job/main.c"));
        TestSupport::namedChild<QListView>(&dialog, "listView")->clearSelection();
        // A relative name is taken in the shown directory "job", and the result comes back as a
        // plain path without the prefix.
        dialog.lineEdit()->setText(QStringLiteral("notes.txt"));
        QCOMPARE(dialog.selectedFiles(), QStringList(host("job/notes.txt")));

        // On the local side the same functions return their input unchanged, the tilde included.
        dialog.setLocation(RemoteFileDialog::LocalFileSystem);
        QCOMPARE(dialog.mungePath(QStringLiteral("/tmp")), QStringLiteral("/tmp"));
        QCOMPARE(dialog.unmungePath(QStringLiteral("/tmp")), QStringLiteral("/tmp"));
        QCOMPARE(dialog.tildeExpansion(QStringLiteral("~"), &expanded), QStringLiteral("~"));

        QCOMPARE(RemoteFileDialog::instance(), &dialog);
        { RemoteDialog other(nullptr, Qt::WindowFlags()); }
        // The end of a second dialog leaves no instance at all, although the first one is still
        // alive; callers have to expect null.
        QCOMPARE(RemoteFileDialog::instance(), nullptr);
    }

    void switchingSides()
    {
        RemoteDialog dialog(nullptr, QString(), remote("job"), QString());
        // Going to the remote side drops the unprefixed host("b") and ends the history with the
        // current directory "job". In the sidebar the "otherhost:" entry is kept but moved to this
        // prefix, the plain local one is dropped, and the working and home directories follow.
        dialog.setHistory({remote("a"), host("b"), remote("b")});
        dialog.setSidebarUrls({QUrl::fromLocalFile(remote("a")), QUrl::fromLocalFile(QStringLiteral("otherhost:") + host("b")),
                               QUrl::fromLocalFile(m_dir.path())});
        dialog.setLocation(RemoteFileDialog::RemoteFileSystem);
        QCOMPARE(dialog.history(), QStringList({remote("a"), remote("b"), remote("job")}));
        QCOMPARE(dialog.sidebarUrls(), QList<QUrl>({QUrl::fromLocalFile(remote("a")), QUrl::fromLocalFile(remote("b")),
                                                    QUrl::fromLocalFile(remote("job")),
                                                    QUrl::fromLocalFile(remote("home"))}));

        dialog.setHistory({remote("a"), host("b")});
        dialog.setLocation(RemoteFileDialog::LocalFileSystem);
        // A remote directory has no counterpart here, so the local side starts in the user's home;
        // the history now loses its prefixed entries instead.
        QCOMPARE(dialog.root(), QDir::homePath());
        QVERIFY(!dialog.history().contains(remote("a")));
        QVERIFY(dialog.history().contains(host("b")));
        QVERIFY(dialog.sidebarUrls().isEmpty());

        dialog.setLocation(RemoteFileDialog::RemoteFileSystem);
        QCOMPARE(dialog.root(), remote("job"));
    }

    // The dialog starts in "b". "src" leads to job/src, so a relative text counts from the default
    // working directory and not from the one shown. An absolute path gains the prefix, while a
    // text that already has the prefix leaves the dialog in "b".
    void lookInTexts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("directory");
        QTest::newRow("relative") << "src" << remote("job/src");
        QTest::newRow("absolute") << host("a") << remote("a");
        QTest::newRow("prefix only") << remotePrefix << remote("b");
        QTest::newRow("prefixed") << remote("a") << remote("b");
    }

    void lookInTexts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, directory);
        RemoteDialog dialog(nullptr, QString(), remote("b"), QString());
        dialog.checkDirectory(typed);
        QCOMPARE(dialog.root(), directory);
    }

    void browsingTheFarSide()
    {
        RemoteDialog dialog(nullptr, QString(), remote("job"), QString());
        dialog.setFileMode(QFileDialog::ExistingFile);
        RemoteFileSystemModel *model = dialog.model();
        auto *list = TestSupport::namedChild<QListView>(&dialog, "listView");
        // The listing comes in asynchronously; the four rows are src, out, main.c and notes.txt.
        QVERIFY(TestSupport::waitUntil([&] { return list->model()->rowCount(list->rootIndex()) >= 4; }));
        QVERIFY(model->isDir(model->index(remote("job/src"))));

        QCompleter *completer = dialog.lineEdit()->completer();
        // The prefix must come out as one part of its own, the top of the model's tree. A relative
        // text is completed below the shown directory, and "~/x" is expanded first, so it starts
        // with the prefix too.
        QStringList rootParts = completer->splitPath(remote("job"));
        QCOMPARE(rootParts.constFirst(), remotePrefix);
        QCOMPARE(completer->splitPath(QStringLiteral("src")), rootParts + QStringList("src"));
        QCOMPARE(completer->splitPath(QStringLiteral("~/x")).mid(0, 1), QStringList(remotePrefix));
        const QModelIndex mainIndex = model->index(remote("job/main.c"));
        QCOMPARE(completer->pathFromIndex(mainIndex), QStringLiteral("main.c"));

        // Enter a directory from the view, then go back and up.
        QToolButton *back = TestSupport::namedChild<QToolButton>(&dialog, "backButton");
        // The view shows a proxy model, so an index of the file system model must be mapped before
        // it is passed off as one the user activated.
        const QModelIndex src =
            static_cast<QAbstractProxyModel *>(list->model())->mapFromSource(model->index(remote("job/src")));
        emit list->activated(src);
        QCOMPARE(dialog.root(), remote("job/src"));
        back->click();
        QCOMPARE(dialog.root(), remote("job"));
        TestSupport::namedChild<QToolButton>(&dialog, "toParentButton")->click();
        QCOMPARE(dialog.root(), remotePrefix + m_dir.path());

        // Back in "job" so that the typed "main.c" names an existing file, as the ExistingFile
        // mode requires for accept() to succeed.
        dialog.setDirectory(remote("job"));
        dialog.lineEdit()->setText(QStringLiteral("main.c"));
        QSignalSpy chosen(&dialog, &RemoteFileDialogBase::fileSelected);
        dialog.accept();
        QCOMPARE(chosen.count(), 1);
        // The signal carries the prefixed path, while selectedFile() returns the plain one; a
        // receiver of the signal has to remove the prefix itself.
        QCOMPARE(chosen.constFirst().at(0).toString(), remote("job/main.c"));
        QCOMPARE(dialog.selectedFile(), host("job/main.c"));
    }

    // Last: the listing thread it leaves behind is let go at the end.
    void closingWithAStuckListing()
    {
        // Declared before the dialog, so "stuck:" paths are served for as long as the dialog can
        // ask about them.
        StuckEngineHandler stuck;
        // Keeps the dialog's destruction from waiting long for a listing thread that will not come
        // back.
        RemoteFileInfoGatherer::setAbandonTimeout(100);
        auto dialog = std::make_unique<RemoteDialog>(nullptr, QString(), QString(), QString(),
                                               RemoteFileDialog::AnyFileSystem);
        dialog->setDirectory(QStringLiteral("stuck:/d"));
        QCOMPARE(dialog->root(), QStringLiteral("stuck:/d"));
        // Closing earlier could find no listing under way, and the test would then pass without
        // having tried the stuck case.
        QVERIFY(TestSupport::waitUntil([&] { return stuckEntered.load() > 0; }));
        dialog->show();
        // From now on every question about a "stuck:" path hangs, so closing
        // must not ask the file layer anything.
        stuckHost() = true;
        dialog->reject();
        // The dialog goes while its listing still hangs in the file layer.
        dialog.reset();
        // Cleared before the gate opens, so that later questions about flags no longer wait. Each
        // waiting call uses up one permit; 100 leaves plenty for the thread left behind.
        stuckHost() = false;
        stuckGate.release(100);
    }

private:
    QString host(const char *relative) const { return m_dir.path() + QLatin1Char('/') + QLatin1String(relative); }
    QString remote(const char *relative) const { return remotePrefix + host(relative); }

    QTemporaryDir m_dir;
    QTemporaryDir m_settings;
    std::unique_ptr<RemoteFileEngineHandler> m_engineHandler;
    // Members are destroyed in reverse order: the daemon first, then the engine handler, and the
    // directories they worked on last.
    ServedDaemonPortal m_daemon;
};

CORVETH_TEST_MAIN(TestRemoteFileDialog)

#include "tst_remotefiledialog.moc"
