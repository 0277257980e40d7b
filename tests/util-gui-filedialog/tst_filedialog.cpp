// The program's file-dialog entry points: remembered directories per
// caption, the side each chooser browses, the save chooser's suffix and
// replacement question, and the executable filter models.

#include "dialogtesting.h"

#include "libs/util-gui/filedialog.h"

#include "tests/support/testmain.h"
#include "tests/support/modalanswers.h"
#include "tests/support/testsupport.h"

#include <QAbstractItemView>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using TestSupport::answerFileDialog;

// Drives the static choosers of FileDialog through real dialogs. A chooser returns only once its
// dialog has closed, so each test arms whenShown() first; its timer then fires inside the
// chooser's own event loop and answers or rejects the dialog.
class TestFileDialog : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any dialog exists. QSettings::setPath() has no effect on QSettings objects
    // already created, so the redirection has to come ahead of the first chooser.
    void initTestCase()
    {
        QVERIFY(m_settings.isValid());
        QVERIFY(m_dir.isValid());
        DialogTesting::useSettingsIn(m_settings.path());
    }

    // Runs before each test function and each data row. The two directory maps and both side
    // switches are static and outlive a test: chooserSides() flips the switches and leaves them
    // so, and rememberedDirectories() fills a map.
    void init()
    {
        FileDialog::localDirectories.clear();
        FileDialog::remoteDirectories.clear();
        FileDialog::setAllFilesLocal(true);
        FileDialog::setSourcesLocal(false);
    }

    // The key is the caption without its leading verbs, in lower case. "Choose Open Source File"
    // loses "Choose " and then "Open ", which leaves "source file"; "open Thing" keeps its first
    // word, since the verbs match with their capital only.
    void directoryKeys_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("key");
        QTest::newRow("choose") << "Choose Application" << "application";
        QTest::newRow("open") << "Open Core File" << "core file";
        QTest::newRow("save") << "Save Report" << "report";
        QTest::newRow("both prefixes") << "Choose Open Source File" << "source file";
        QTest::newRow("case-sensitive") << "open Thing" << "open thing";
    }

    void directoryKeys()
    {
        QFETCH(QString, caption);
        QFETCH(QString, key);
        QCOMPARE(FileDialog::directoryKey(caption), key);
    }

    // A suffix comes from a single filter's first pattern, without the "*.", so "*.tar.gz" gives
    // the whole "tar.gz". A bare "*", a list joined by ";;" and a text without parentheses name no
    // single suffix and give a null string.
    void suffixes_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("one pattern") << "Report files (*.rep)" << "rep";
        QTest::newRow("first of two") << "Archives (*.tar.gz *.tgz)" << "tar.gz";
        QTest::newRow("any file") << "All Files (*)" << QString();
        QTest::newRow("several filters") << "Text (*.txt);;All (*)" << QString();
        QTest::newRow("no parentheses") << "*.txt" << QString();
    }

    void suffixes()
    {
        QFETCH(QString, filter);
        QFETCH(QString, suffix);
        QCOMPARE(FileDialog::suffixFromFilter(filter), suffix);
        // QString's comparison treats null and empty as equal, so the line above would accept
        // either; this one insists on null where no suffix applies.
        QCOMPARE(FileDialog::suffixFromFilter(filter).isNull(), suffix.isNull());
    }

    // The two switches are set to opposite sides, so each chooser must follow its own: the general
    // one opens the remote dialog while the source chooser opens a local one.
    void chooserSides()
    {
        QVERIFY(FileDialog::allFilesLocal());
        FileDialog::setAllFilesLocal(false);
        FileDialog::setSourcesLocal(true);
        // Stays -1 if no remote dialog ever appears, which the comparison below then reports.
        int location = -1;
        DialogTesting::whenShown<RemoteFileDialog>([&location](RemoteFileDialog *dialog) {
            location = dialog->location();
            dialog->reject();
        });
        QVERIFY(FileDialog::getRemoteOpenFileName(nullptr, QStringLiteral("Open Thing")).isNull());
        QCOMPARE(location, int(RemoteFileDialog::RemoteFileSystem));

        bool local = false;
        DialogTesting::whenShown<QFileDialog>([&local](QFileDialog *dialog) {
            local = true;
            dialog->reject();
        });
        QVERIFY(FileDialog::getSourceCodeFileName(nullptr, QStringLiteral("Open Source")).isNull());
        QVERIFY(local);
        // A cancelled chooser returns a null name and must leave no directory behind for its
        // caption.
        QVERIFY(FileDialog::localDirectories.isEmpty());
    }

    void rememberedDirectories()
    {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("one")));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("two")));
        const QString file = m_dir.path() + QStringLiteral("/two/x.txt");
        QVERIFY(TestSupport::writeFile(file, "x"));
        // Seeds the key that directoryKey() makes of "Open Executable", so the first chooser has a
        // remembered directory to start in.
        FileDialog::localDirectories.insert(QStringLiteral("executable"), m_dir.path() + QStringLiteral("/one"));

        QString shownIn;
        DialogTesting::whenShown<QFileDialog>([&shownIn, file](QFileDialog *dialog) {
            // Read before the dialog is answered, so this is the directory it opened in and not
            // the one of the chosen file.
            shownIn = dialog->directory().absolutePath();
            answerFileDialog(dialog, file);
        });
        // "Save Executable" shares the key of "Open Executable".
        QCOMPARE(FileDialog::getLocalOpenFileName(nullptr, QStringLiteral("Open Executable")), file);
        QCOMPARE(shownIn, m_dir.path() + QStringLiteral("/one"));
        // Accepting two/x.txt replaces the remembered "one" with the directory of the chosen file.
        QCOMPARE(FileDialog::localDirectories.value(QStringLiteral("executable")), m_dir.path() + QStringLiteral("/two"));

        // A caller's directory wins, and the choice is still remembered.
        DialogTesting::whenShown<QFileDialog>([&shownIn](QFileDialog *dialog) {
            shownIn = dialog->directory().absolutePath();
            dialog->reject();
        });
        // The directory argument overrides the remembered "two" for this dialog; cancelling then
        // leaves the remembered entry as it was.
        QVERIFY(FileDialog::getLocalSaveFileName(nullptr, QStringLiteral("Save Executable"), m_dir.path()).isNull());
        QCOMPARE(shownIn, m_dir.path());
        QCOMPARE(FileDialog::localDirectories.value(QStringLiteral("executable")), m_dir.path() + QStringLiteral("/two"));
    }

    // The suffix test is exact in case: "run.REP" does not end in ".rep", so it becomes
    // "run.REP.rep". With several filters no single suffix applies, as in suffixes_data(), and
    // "run" stays as typed.
    void localSaveSuffixAndQuestion_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::newRow("suffix added") << "Report files (*.rep)" << "run" << "run.rep";
        QTest::newRow("exact suffix test") << "Report files (*.rep)" << "run.REP" << "run.REP.rep";
        QTest::newRow("several filters") << "Text (*.txt);;All (*)" << "run" << "run";
    }

    // None of the resulting names exists in the directory, so no replacement question opens and no
    // message-box answers are armed. A file of such a name left there by another test would make
    // the chooser ask.
    void localSaveSuffixAndQuestion()
    {
        QFETCH(QString, filter);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        const QString directory = m_dir.path();
        DialogTesting::whenShown<QFileDialog>([directory, typed](QFileDialog *dialog) {
            answerFileDialog(dialog, directory + QLatin1Char('/') + typed);
        });
        QCOMPARE(FileDialog::getLocalSaveFileName(nullptr, QStringLiteral("Save Report"), directory, filter),
                 directory + QLatin1Char('/') + result);
    }

    void localSaveAsksBeforeReplacing()
    {
        const QString existing = m_dir.path() + QStringLiteral("/old.rep");
        QVERIFY(TestSupport::writeFile(existing, "x"));
        // whenShown() marks a dialog it has handled and skips it afterwards, so a count of 2 means
        // two separate dialog objects were shown, not one seen twice.
        int shown = 0;
        const auto chooseExisting = [&shown, existing](QFileDialog *dialog) {
            ++shown;
            answerFileDialog(dialog, existing);
        };
        // No opens the dialog again; the name is chosen again and Yes takes it.
        DialogTesting::whenShown<QFileDialog>(chooseExisting, 2);
        // Must be alive before the chooser starts, since the question opens inside that call. The
        // answers are used in order: No for the first box, Yes for the second.
        DialogTesting::MessageBoxAnswers answers({QMessageBox::No, QMessageBox::Yes});
        QCOMPARE(FileDialog::getLocalSaveFileName(nullptr, QStringLiteral("Save Report"), m_dir.path(),
                                                  QStringLiteral("Report files (*.rep)")),
                 existing);
        QCOMPARE(shown, 2);
        // The question names the file without its directory, and is asked afresh on the second
        // choice although the name is the same.
        QCOMPARE(answers.texts, QStringList({"old.rep already exists.\nDo you want to replace it?",
                                             "old.rep already exists.\nDo you want to replace it?"}));
    }

    // A local chooser (Qt's own dialog, as the logbook's Open Logbook HTML
    // runs it) shows the sizes, types and dates of the folder whole in its
    // detail view.
    void detailColumnsShowTheirTexts()
    {
        const QString folder = m_dir.path() + QStringLiteral("/listed");
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub")));
        QVERIFY(TestSupport::writeFile(folder + QStringLiteral("/small.html"), QByteArray(355, 'x')));
        QVERIFY(TestSupport::writeFile(folder + QStringLiteral("/larger.html"), QByteArray(1023, 'x')));
        // Holds the reason for a failure: "no dialog" if the handler never ran, "no detail view",
        // "not listed yet", or the cells still cut at the last look. Only a complete listing with
        // nothing cut empties it.
        QStringList cut{QStringLiteral("no dialog")};
        DialogTesting::whenShown<QFileDialog>([&cut](QFileDialog *dialog) {
            dialog->setViewMode(QFileDialog::Detail);
            // The view is looked up by the object name it has in Qt's own dialog. Returning early
            // without it is fine, as whenShown() rejects a dialog left open.
            auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            if (!view) {
                cut = QStringList{QStringLiteral("no detail view")};
                return;
            }
            TestSupport::waitUntil(
                [&] {
                    // Three rows are expected: "sub", "small.html" and "larger.html". The listing
                    // arrives while the event loop runs, so the cells are measured again at each
                    // look; the wait's own result is not needed, because the last list is compared
                    // below.
                    cut = DialogTesting::cutCells(view, 3);
                    return cut.isEmpty();
                },
                10000);
            dialog->reject();
        });
        QVERIFY(FileDialog::getLocalOpenFileName(nullptr, QStringLiteral("Open Logbook HTML"), folder,
                                                 QStringLiteral("Logbook HTML file (*.html)"))
                    .isNull());
        QCOMPARE(cut, QStringList());
    }

    // The folder holds a directory, a program with the owner's execute permission and a plain data
    // file. The executable filter has to hide the data file alone: directories stay so that the
    // user can still browse.
    void executableFilter()
    {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("exe/dir")));
        const QString program = m_dir.path() + QStringLiteral("/exe/run");
        QVERIFY(TestSupport::writeFile(program, "#!/bin/sh\n"));
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(TestSupport::writeFile(m_dir.path() + QStringLiteral("/exe/data.txt"), "x"));

        QFileDialog dialog(nullptr, QString(), m_dir.path() + QStringLiteral("/exe"),
                           QStringLiteral("Executable Files (*);; All Files (*)"));
        // A proxy model works only with Qt's widget dialog; with a native one setProxyModel() does
        // nothing. The option therefore has to be set first.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto *proxy = new FileDialog::LocalExecutableFileProxyModel(&dialog);
        dialog.setProxyModel(proxy);
        // setProxyModel() hands the dialog's own file system model to the proxy as its source, so
        // this is valid only after that call.
        auto *model = qobject_cast<QFileSystemModel *>(proxy->sourceModel());
        QVERIFY(model);
        const QModelIndex parent = model->index(m_dir.path() + QStringLiteral("/exe"));
        // Waits on the source model, which counts all three entries whatever the proxy hides.
        // Looking at the proxy too early could find "data.txt" missing merely because it was not
        // listed yet.
        QVERIFY(TestSupport::waitUntil([&] { return model->rowCount(parent) == 3; }));
        // Maps the folder through the proxy on every call, as a filter change can alter the
        // proxy's indexes, and sorts the names because row order is not under test.
        const auto shownNames = [&] {
            QStringList names;
            const QModelIndex proxyParent = proxy->mapFromSource(parent);
            for (int row = 0; row < proxy->rowCount(proxyParent); ++row)
                names.append(proxy->index(row, 0, proxyParent).data().toString());
            names.sort();
            return names;
        };
        QCOMPARE(shownNames(), QStringList({"dir", "run"}));
        // Emitting the signal stands in for the user's pick in the filter box. The second switch
        // back shows that the proxy filters again after having shown everything.
        emit dialog.filterSelected(QStringLiteral("All Files (*)"));
        QCOMPARE(shownNames(), QStringList({"data.txt", "dir", "run"}));
        emit dialog.filterSelected(QStringLiteral("Executable Files (*)"));
        QCOMPARE(shownNames(), QStringList({"dir", "run"}));
    }

private:
    // Both directories are deleted with the test object. m_dir is shared by all tests of the class
    // and not emptied between them, so a new test should use names of its own.
    QTemporaryDir m_settings;
    QTemporaryDir m_dir;
};

CORVETH_TEST_MAIN(TestFileDialog)

#include "tst_filedialog.moc"
