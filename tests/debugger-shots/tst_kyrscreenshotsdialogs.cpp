// The screenshot scenes of the options pages, the remote-launch, run and
// warning dialogs, the whole windows (signal handling, pointer details, view
// as vector, start page) and the disassembly window. Each scene runs in the
// debugger's main window in a fresh working directory; its image must exist,
// decode, have its size, show something, carry the drawn title bar where it
// is annotated, and the scene must leave the state it changed as it was.

#include "../gui-main/shellfixture.h"
#include "../window-sizes/windowfit.h"
#include "config/kyrconfig.h"
#include "config/optionsdialog.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/kyrscreenshots.h"
#include "debugger/gui/memory/pointerdetailsdialog.h"
#include "debugger/gui/screenshots/sweeplisting.h"
#include "gui/morphable.h"
#include "gui/welcomepage.h"
#include "launch/values/reverseconnectrequest.h"
#include "libs/util-gui/flatbutton.h"
#include "portal/portal.h"
#include "remote/remotelaunchuilogic.h"
#include "remote/values/remotelaunchsettings.h"
#include "testmain.h"
#include "shottesting.h"
#include "testsupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace TestSupport;

namespace {

const QColor titleBarColour(ShotTesting::titleBarColour());

// The share of the image's commonest colour, in per cent.
using ShotTesting::commonestColourShare;
using ShotTesting::titleBarHeight;

QSet<QWidget *> topLevels()
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    return QSet<QWidget *>(widgets.begin(), widgets.end());
}

// The dialogs and message boxes that appeared since `before`.
QList<QWidget *> dialogsLeft(const QSet<QWidget *> &before)
{
    QList<QWidget *> left;
    for (QWidget *widget : topLevels() - before) {
        if (qobject_cast<QDialog *>(widget))
            left << widget;
    }
    return left;
}

} // namespace

class TestKyrScreenshotsDialogs : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ShellFixture::Home> m_home;
    std::unique_ptr<TestSupport::TemporaryWorkingDirectory> m_images;
    KyrMainGUI *m_gui = nullptr;
    std::unique_ptr<KyrScreenshots> m_shots;

    // Runs the scene by its slot name in the working directory.
    void runScene(const char *scene)
    {
        m_shots->setVerbose(false);
        QVERIFY(QMetaObject::invokeMethod(m_shots.get(), scene, Qt::DirectConnection));
    }

    // The same, with `atGrab` called as the scene grabs (the driver names
    // the file then).
    void runSceneWatched(const char *scene, const std::function<void(const QString &)> &atGrab)
    {
        const ShotTesting::GrabsWatched watched(atGrab);
        m_shots->setVerbose(true);
        const bool ran = QMetaObject::invokeMethod(m_shots.get(), scene, Qt::DirectConnection);
        m_shots->setVerbose(false);
        QVERIFY(ran);
    }

    // The image saved under the name: present, decoded and not blank; with
    // the title bar's colour at (2, 2) when annotated.
    QImage checkedImage(const QString &fileName, bool annotated)
    {
        const QString path = QDir(m_images->path()).filePath(fileName);
        [&] { QVERIFY2(QFile::exists(path), qPrintable(fileName)); }();
        const QImage image(path);
        [&] {
            QVERIFY2(!image.isNull(), qPrintable(fileName));
            QVERIFY2(commonestColourShare(image) <= 0.98, qPrintable(fileName));
            if (annotated)
                QCOMPARE(QColor(image.pixel(2, 2)), titleBarColour);
        }();
        return image;
    }

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<ShellFixture::Home>();
        // As the program registers them: requests name their tool.
        if (!MorvaneTool::allTools().contains(DebuggerTool::instance()))
            MorvaneTool::registerTool(DebuggerTool::instance());
        m_gui = qobject_cast<KyrMainGUI *>(ShellFixture::startTool(DebuggerTool::instance()));
        QVERIFY(m_gui);
        MainWindow *window = MainWindow::instance();
        window->show();
        m_shots = std::make_unique<KyrScreenshots>(window, m_gui, nullptr);
    }

    void cleanupTestCase()
    {
        m_shots.reset();
        ShellFixture::stopTool();
        m_home->closeConfiguration();
    }

    void init()
    {
        m_images = std::make_unique<TestSupport::TemporaryWorkingDirectory>();
        QVERIFY(m_images->isValid());
    }

    void cleanup() { m_images.reset(); }

    // Every dialog scene: its image, at most 805 wide (the composite and
    // the direct grabs keep their width), and no window left behind.
    void dialogScenesSaveTheirImages_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("image");
        QTest::addColumn<bool>("annotated");
        QTest::addColumn<bool>("widthLimited");
        const struct {
            const char *scene;
            const char *image;
            bool annotated;
            bool widthLimited;
        } rows[] = {
            {"remoteConnectionsDialog", "corveth_remote_connections_dialog.png", true, true},
            {"remoteLaunchOptions", "corveth_remote_launch_settings.png", true, true},
            {"remoteLaunchCombo", "corveth_remote_launch_configure.png", false, false},
            {"reverseConnectRequest", "corveth_reverse_connect_request.png", true, true},
            {"manualLaunch1", "kyr_manual_launch_window.png", true, true},
            {"runDialogMultiproc", "kyr_run_dialog_multi_process.png", true, true},
            {"runDialogSingleProc", "kyr_run_dialog_single_process.png", true, true},
            {"mpiRankWarning", "kyr_mpi_rank_error.png", true, true},
            {"signalDispositionsDialog", "kyr_signal_dispositions_dialog.png", true, true},
            {"validPointerDetails", "kyr_evaluate_pointer_details.png", true, true},
            {"viewAsVector", "kyr_view_as_vector.png", true, true},
            {"disassembly", "kyr_disassembly_dialog.png", true, true},
        };
        for (const auto &row : rows)
            QTest::newRow(row.scene) << QString::fromLatin1(row.scene) << QString::fromLatin1(row.image)
                                     << row.annotated << row.widthLimited;
    }

    void dialogScenesSaveTheirImages()
    {
        QFETCH(QString, scene);
        QFETCH(QString, image);
        QFETCH(bool, annotated);
        QFETCH(bool, widthLimited);
        const QSet<QWidget *> before = topLevels();
        runScene(scene.toLatin1().constData());
        const QImage shot = checkedImage(image, annotated);
        if (widthLimited)
            QVERIFY(shot.width() <= 805);
        QCOMPARE(QDir(m_images->path()).entryList(QDir::Files), QStringList{image});
        QCOMPARE(dialogsLeft(before), QList<QWidget *>());
    }

    // The options scenes work on the main GUI's one dialog: each reloads it
    // from the configuration, so the example queue commands do not reach the
    // next image, and nothing is written to the configuration.
    void optionScenesReloadAndKeepTheConfiguration()
    {
        OptionsDialog *dialog = m_gui->optionsDialog();
        QVERIFY(dialog);
        auto *pages = dialog->findChild<QListWidget *>();
        QVERIFY(pages);
        dialog->setPageVisible(OptionsDialog::JobSubmissionPage, false);
        auto *submit = dialog->findChild<QLineEdit *>(QStringLiteral("submitCommand"));
        auto *templateFile = dialog->findChild<QLineEdit *>(QStringLiteral("templateFile"));
        QVERIFY(submit && templateFile);
        m_home->config()->setQueueSubmitCommand(QStringLiteral("qsub"));
        const QString configuredSubmit = m_home->config()->queueSubmitCommand();
        const QString configuredMpi = m_home->config()->mpiName();

        runScene("optionsQueue");
        QCOMPARE(submit->text(), QStringLiteral("llsubmit"));
        QVERIFY(!pages->item(OptionsDialog::JobSubmissionPage)->isHidden());
        QCOMPARE(dialog->currentPageIndex(), int(OptionsDialog::JobSubmissionPage));
        runScene("optionsTemplateFile");
        QCOMPARE(submit->text(), configuredSubmit);
        QVERIFY(templateFile->text().isEmpty());
        runScene("optionsSubmitCommand");
        QVERIFY(submit->text().isEmpty());
        runScene("optionsEditor");
        QCOMPARE(dialog->currentPageIndex(), int(OptionsDialog::CodeViewerPage));
        runScene("optionsMpi");
        auto *mpiBox = dialog->findChild<QComboBox *>(QStringLiteral("MPIImplementation"));
        QVERIFY(mpiBox);
        const QRect mpiBoxShown(mpiBox->mapTo(dialog, QPoint(0, 0)), mpiBox->size());
        runScene("optionsAppearance");
        QVERIFY(!dialog->isVisible());
        QCOMPARE(m_home->config()->queueSubmitCommand(), configuredSubmit);
        QCOMPARE(m_home->config()->mpiName(), configuredMpi);

        for (const char *image : {"apx_options_queue.png", "kyr_options_submit_template_file.png",
                                  "kyr_options_submit_custom_mpi.png", "OptionsEditor.png", "OptionsAppearance.png"}) {
            const QImage shot = checkedImage(QString::fromLatin1(image), true);
            QVERIFY(shot.width() <= 805);
        }
        // The MPI page: the dialog as it is, with the red outline round the
        // implementation's box wherever the layout put it.
        const QImage mpi = checkedImage(QStringLiteral("apx_set_mpi_options.png"), false);
        QCOMPARE(mpi.size(), dialog->size());
        const QRect frame = ShotTesting::redFrame(mpi);
        QVERIFY2(ShotTesting::frameSurrounds(frame, mpiBoxShown, 10),
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4 round the box %5,%6 %7x%8")
                                .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                                .arg(mpiBoxShown.x()).arg(mpiBoxShown.y()).arg(mpiBoxShown.width())
                                .arg(mpiBoxShown.height())));
    }

    // The long submit command shows from its start, "mpirun" whole, also
    // in the dialog at its least size (as the Code Viewer scene leaves it),
    // rather than a slice from its middle: the field keeps its cursor in
    // view, at the start.
    void submitCommandShowsItsStart()
    {
        runScene("optionsEditor");
        OptionsDialog *dialog = m_gui->optionsDialog();
        QStringList faults{QStringLiteral("not grabbed")};
        int cursor = -1;
        runSceneWatched("optionsSubmitCommand", [&](const QString &) {
            faults = WindowFit::fieldsShowingASlice(dialog);
            if (auto *submit = dialog->findChild<QLineEdit *>(QStringLiteral("submitCommand")))
                cursor = submit->cursorPosition();
        });
        QCOMPARE(faults, QStringList());
        QCOMPARE(cursor, 0);
    }

    // The pointer details image names the pointer alone beside its
    // sentence: the scene's answer gives no block address, which is not
    // shown as a null pointer.
    void pointerDetailsSceneNamesThePointerAlone()
    {
        QString pointer = QStringLiteral("not grabbed");
        QString sentence;
        runSceneWatched("validPointerDetails", [&](const QString &) {
            if (auto *dialog = m_gui->mainWindow()->findChild<PointerDetailsDialog *>()) {
                pointer = dialog->pointerText();
                sentence = dialog->typeText();
            }
        });
        QCOMPARE(pointer, QStringLiteral("global_string"));
        QCOMPARE(sentence, QStringLiteral("The expression points to a valid heap allocation."));
    }

    // The example entry, and the list shows it without scrolling sideways
    // (its host names, which the entry does not show, are longer).
    void remoteConnectionsSceneLeavesTheExampleEntry()
    {
        QStringList faults{QStringLiteral("not grabbed")};
        runSceneWatched("remoteConnectionsDialog", [&faults](const QString &) {
            QWidget *dialog = QApplication::activeWindow();
            faults = dialog ? WindowFit::needlessScrollBars(dialog) : QStringList{QStringLiteral("no window")};
        });
        QCOMPARE(faults, QStringList());
        const QList<RemoteLaunchSettings> entries = m_home->config()->remoteLaunchSettings();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().connectionName, QStringLiteral("login via gateway"));
        QCOMPARE(entries.first().installDirectory, QStringLiteral("/opt/tavik/corveth"));
        QCOMPARE(entries.first().keepAliveInterval, -30);
    }

    // More configured connections than the chooser shows in the image.
    void remoteLaunchComboWithManyConnections()
    {
        QList<RemoteLaunchSettings> entries;
        for (int i = 0; i < 5; ++i) {
            RemoteLaunchSettings entry;
            entry.hostName = QStringLiteral("host%1.example.com").arg(i);
            entries << entry;
        }
        m_home->config()->setRemoteLaunchSettings(entries);
        const QString connected = m_home->config()->remoteLaunchDisplayName();
        const QSet<QWidget *> before = topLevels();
        runScene("remoteLaunchCombo");
        checkedImage(QStringLiteral("corveth_remote_launch_configure.png"), false);
        QCOMPARE(dialogsLeft(before), QList<QWidget *>());
        QVERIFY(!MainWindow::instance()->findChild<KyrWelcomePage *>(QString(), Qt::FindDirectChildrenOnly));
        QCOMPARE(m_home->config()->remoteLaunchSettings().size(), 5);
        QCOMPARE(m_home->config()->remoteLaunchDisplayName(), connected);
    }

    // The request's box as the remote-launch logic fills it, for a request
    // of a registered tool and of an unknown one.
    void reverseConnectBoxText()
    {
        ReverseConnectRequest request;
        request.setCommandLine(QStringLiteral("--connect mpirun -n 512 ./examples/wave_f"));
        RemoteParams::PreTcp connection;
        connection.arguments = QStringList{QStringLiteral("node001")};
        request.setConnection(connection);
        request.setTool(QStringLiteral("kyr"));
        QMessageBox box;
        const RemoteLaunchUiLogic::RequestBoxButtons buttons = RemoteLaunchUiLogic::fillRequestMessageBox(box, request);
        QCOMPARE(box.windowTitle(), QStringLiteral("Reverse Connect Request"));
        QCOMPARE(box.text(), QStringLiteral("A new Reverse Connect request is available from node001 for %1.\n\n"
                                            "Command Line: --connect mpirun -n 512 ./examples/wave_f\n\n"
                                            "Do you want to accept this request?")
                                 .arg(DebuggerTool::instance()->productName()));
        QVERIFY(buttons.accept && buttons.reject && buttons.help);
        QCOMPARE(box.defaultButton(), buttons.accept);
        QCOMPARE(box.icon(), QMessageBox::Information);

        request.setTool(QStringLiteral("nosuchtool"));
        QMessageBox unknown;
        const RemoteLaunchUiLogic::RequestBoxButtons refused =
            RemoteLaunchUiLogic::fillRequestMessageBox(unknown, request);
        QCOMPARE(request.status(), qint32(ReverseConnectRequest::UnknownTool));
        QVERIFY(!refused.accept);
        QCOMPARE(unknown.defaultButton(), refused.reject);
        QCOMPARE(unknown.icon(), QMessageBox::Warning);
        QVERIFY(unknown.text().endsWith(QStringLiteral("The request is not valid and can only be rejected.")));
    }

    // The run-dialog scenes give back the switches they turned, whatever
    // they were.
    void runDialogScenesRestoreTheModes_data()
    {
        QTest::addColumn<bool>("manualLaunch");
        QTest::newRow("manual launch off") << false;
        QTest::newRow("manual launch on") << true;
    }

    void runDialogScenesRestoreTheModes()
    {
        QFETCH(bool, manualLaunch);
        m_home->config()->setManualLaunchModeEnabled(manualLaunch);
        runScene("manualLaunch1");
        QCOMPARE(m_home->config()->manualLaunchModeEnabled(), manualLaunch);
        m_home->config()->setManualLaunchModeEnabled(false);

        Morphable::setMultiProcess(false);
        runScene("runDialogSingleProc");
        QVERIFY(Morphable::isMultiProcess());
        QVERIFY(!Morphable::isSingleProcessMode());
        QVERIFY(!m_home->config()->singleProcessMode());
    }

    void signalDispositionsSceneKeepsTheConfiguration()
    {
        StringMap dispositions;
        dispositions.insert(QStringLiteral("SIGUSR1"), QStringLiteral("ignore"));
        dispositions.insert(QStringLiteral("SIGSEGV"), QStringLiteral("stop"));
        m_home->config()->setSignalDispositions(dispositions);
        runScene("signalDispositionsDialog");
        QCOMPARE(m_home->config()->signalDispositions(), dispositions);
        checkedImage(QStringLiteral("kyr_signal_dispositions_dialog.png"), true);
    }

    // The start page in the main window, at its full width, and the window
    // keeps the size and the page.
    void welcomeScene()
    {
        runScene("welcomeDialog");
        const QImage shot = checkedImage(QStringLiteral("kyr_welcome.png"), true);
        QCOMPARE(shot.size(), QSize(1232, 890 + titleBarHeight()));
        QCOMPARE(MainWindow::instance()->size(), QSize(1230, 890));
        WelcomePage *page = m_gui->welcomePage();
        QVERIFY(page && page->isVisible());
        QVERIFY(page->form().showPreviousOutput->isHidden());
        for (QWidget *button : {static_cast<QWidget *>(page->form().runButton),
                                static_cast<QWidget *>(page->form().attachButton),
                                static_cast<QWidget *>(page->form().connectedTo),
                                static_cast<QWidget *>(page->form().quitButton)})
            QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    }

    // The canned function: 815 bytes from 0x400544 in 208 rows whose
    // encodings join up, offsets matching the addresses, 30 mnemonics, the
    // branches inside the function, and the same image each time.
    void disassemblyListing()
    {
        const QList<DisassemblyResponse::Instruction> rows = SweepListing::instructions();
        QCOMPARE(rows.size(), 208);
        QCOMPARE(rows.first().address, quint64(0x400544));
        QCOMPARE(rows.first().bytes, QByteArray::fromHex("55"));
        QCOMPARE(rows.first().operands, QStringLiteral("%rbp"));
        QCOMPARE(rows.last().address, quint64(0x400872));
        QCOMPARE(rows.last().symbol, QStringLiteral("<+814>"));
        QCOMPARE(rows.last().name, QStringLiteral("retq"));
        QVERIFY(rows.last().operands.isEmpty());
        QHash<QString, int> mnemonics;
        int branches = 0;
        for (int i = 0; i < rows.size(); ++i) {
            const DisassemblyResponse::Instruction &row = rows.at(i);
            QCOMPARE(row.symbol, QStringLiteral("<+%1>").arg(row.address - 0x400544));
            if (i + 1 < rows.size())
                QCOMPARE(quint64(row.bytes.size()), rows.at(i + 1).address - row.address);
            QVERIFY(!row.operands.contains(QLatin1String(", ")));
            ++mnemonics[row.name];
            if (row.name.startsWith(QLatin1Char('j'))) {
                ++branches;
                const quint64 target = row.operands.section(QLatin1Char(' '), 0, 0).toULongLong(nullptr, 16);
                QVERIFY(target >= 0x400544 && target <= 0x400872);
                QVERIFY(row.operands.endsWith(QStringLiteral("<sweep1d+%1>").arg(target - 0x400544)));
            }
        }
        QCOMPARE(mnemonics.size(), 30);
        QCOMPARE(mnemonics.value(QStringLiteral("mov")), 76);
        QCOMPARE(mnemonics.value(QStringLiteral("movsd")), 10);
        QCOMPARE(branches, 6);
        const auto at = [&rows](quint64 address) {
            for (const DisassemblyResponse::Instruction &row : rows) {
                if (row.address == address)
                    return row.bytes;
            }
            return QByteArray();
        };
        QCOMPARE(at(0x40058d), QByteArray::fromHex("ba00000000"));
        QCOMPARE(at(0x40057a), QByteArray::fromHex("8b00"));

        runScene("disassembly");
        const QImage first = checkedImage(QStringLiteral("kyr_disassembly_dialog.png"), true);
        QVERIFY(QFile::remove(QStringLiteral("kyr_disassembly_dialog.png")));
        runScene("disassembly");
        QCOMPARE(checkedImage(QStringLiteral("kyr_disassembly_dialog.png"), true), first);
    }
};

CORVETH_TEST_MAIN(TestKyrScreenshotsDialogs)
#include "tst_kyrscreenshotsdialogs.moc"
