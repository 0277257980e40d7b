// An MPI implementation's name as a user reads it in the debugger's window:
// the Attach dialog, opened from the start page, names the configured MPI
// as Options and Run do, by its display name, not by the name the
// configuration file stores (which for some implementations differs).

#include "../gui-main/shellfixture.h"

#include "app/services.h"
#include "config/kyrconfig.h"
#include "debugger/gui/control/attachdialog.h"
#include "debugger/gui/kyrmaingui.h"
#include "gui/welcomepage.h"
#include "libs/util-gui/flatbutton.h"
#include "modalanswers.h"
#include "testmain.h"
#include "screensize.h"
#include "testsupport.h"

#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <qpa/qwindowsysteminterface.h>

#include <memory>

// Named: the folder's tests are built as one unit.
namespace mpinames {

void settle()
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}


} // namespace mpinames

class TestMpiNames : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ShellFixture::Home> m_home;
    MainGUI *m_gui = nullptr;

private slots:
    void initTestCase()
    {
        registerProgramServices();
        m_home = std::make_unique<ShellFixture::Home>();
        m_gui = ShellFixture::startTool(DebuggerTool::instance());
        QVERIFY(m_gui);
        MainWindow::instance()->show();
        m_gui->setupStartupActions();
        mpinames::settle();
    }

    void cleanupTestCase()
    {
        ShellFixture::stopTool();
        m_gui = nullptr;
        m_home->closeConfiguration();
    }

    // Rows whose two names differ, and the row the names were mixed up
    // the other way round in.
    void attachNamesTheMpiByItsDisplayName_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("shown");
        for (const QSize &screen : {QSize(1600, 1000), QSize(1280, 800)}) {
            const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
            QTest::newRow(qPrintable(QStringLiteral("Cray, %1").arg(size)))
                << screen << "cray" << "Cray X-Series (MPI/shmem/CAF)";
            QTest::newRow(qPrintable(QStringLiteral("Open MPI, %1").arg(size))) << screen << "openmpi" << "Open MPI";
        }
    }

    void attachNamesTheMpiByItsDisplayName()
    {
        QFETCH(QSize, screen);
        QFETCH(QString, configured);
        QFETCH(QString, shown);
        QVERIFY(TestSupport::useScreen(screen));
        KyrConfig *config = m_home->config();
        config->setMPIName(configured);
        QCOMPARE(config->mpiVersionInfo().displayName(), shown);
        QVERIFY(config->mpiVersionInfo().name() != shown);

        m_gui->showWelcomePage();
        WelcomePage *page = m_gui->welcomePage();
        QVERIFY(page);
        // The start page's session entries wait for the portal.
        QVERIFY(TestSupport::waitUntil([page] { return page->form().attachButton->isEnabled(); }, 10000));
        AttachDialog *attach = static_cast<KyrMainGUI *>(m_gui)->attachDialog();
        QVERIFY(attach);
        // The dialog scans the hosts as it opens. No remote programs are
        // installed for this window, so the scan ends in its abort box,
        // which is closed before the next row opens the dialog again.
        QString box;
        TestSupport::whenModal<QMessageBox>([&box](QMessageBox *opened) { box = opened->objectName(); });
        page->form().attachButton->click();
        QVERIFY(TestSupport::waitUntil([attach] { return attach->isVisible(); }, 10000));
        auto *mpi = attach->findChild<QLabel *>(QStringLiteral("mCurrentMPI"));
        QVERIFY(mpi);
        const QString text = mpi->text();
        QVERIFY(TestSupport::waitUntil([&box] { return !box.isEmpty(); }, TestSupport::scaledTimeout(30000)));
        QCOMPARE(box, QStringLiteral("scanAbortedBox"));
        attach->hide();
        mpinames::settle();
        QCOMPARE(text, shown);
    }
};

CORVETH_TEST_MAIN(TestMpiNames)
#include "tst_mpinames.moc"
