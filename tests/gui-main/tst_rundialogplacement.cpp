// Where the Run dialog opens, on an X server of the test's own with a
// laptop's screen: centred over the main window at the size it opens at,
// every time, whatever its sections, the launch mode, the user or the
// screen's edge did to its place before, and whole on the screen; while it
// stays where it was put it follows the main window as that is placed.

#include "app/services.h"
#include "debugger/gui/filemenu.h"
#include "debugger/gui/kyrmaingui.h"
#include "libs/util-gui/detailswidget.h"
#include "shellfixture.h"
#include "testsupport.h"
#include "xvfbtesting.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

#include <memory>

using namespace TestSupport;

namespace {

// The window's queued layout requests and the fits they bring handled.
void settle()
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QString describe(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

class TestRunDialogPlacement : public QObject
{
    Q_OBJECT

private slots:
    void opensCentredOverTheMainWindow();
};

void TestRunDialogPlacement::opensCentredOverTheMainWindow()
{
    TemporaryHome home;
    ShellFixture::prepare(home.path());
    const auto config = std::make_unique<KyrConfig>(home.path() + QStringLiteral("/system.conf"),
                                                    home.path() + QStringLiteral("/user.conf"));
    auto *gui = qobject_cast<KyrMainGUI *>(ShellFixture::startTool(DebuggerTool::instance()));
    // The window goes before the configuration it reads, however the test
    // ends.
    const auto stop = qScopeGuard([] { ShellFixture::stopTool(); });
    QVERIFY(gui);
    QWidget *window = gui->mainWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QAction *run = gui->debuggerFileMenu()->newSessionActions().value(0);
    QVERIFY(run);
    QDialog *dialog = gui->runDialog();
    QVERIFY(dialog);
    const QRect room = window->screen()->availableGeometry();
    const auto section = [dialog](const char *name) { return dialog->findChild<DetailsWidget *>(QLatin1String(name)); };
    QVERIFY(section("environmentDetailsWidget") && section("memoryDebuggingDetailsWidget")
            && section("cudaDetailsWidget"));
    // Centred over the main window's frame, its own frame counted, as far
    // as the screen lets it; empty when it is.
    const auto offCentre = [&](const QString &after) {
        settle();
        const QRect frame = dialog->frameGeometry();
        const QRect over = window->frameGeometry();
        const QPoint centred((over.left() + over.right() + 1 - frame.width()) / 2,
                             (over.top() + over.bottom() + 1 - frame.height()) / 2);
        const QPoint onScreen(qBound(room.left(), centred.x(), room.right() + 1 - frame.width()),
                              qBound(room.top(), centred.y(), room.bottom() + 1 - frame.height()));
        if (room.contains(frame) && (frame.topLeft() - onScreen).manhattanLength() <= 1)
            return QString();
        return QStringLiteral("after %1 it is at %2 over a main window at %3")
            .arg(after, describe(frame), describe(over));
    };
    // File > New Session > Run..., closed first.
    const auto open = [&](const QString &after) {
        dialog->hide();
        run->trigger();
        if (!QTest::qWaitForWindowExposed(dialog))
            return QStringLiteral("after %1 it does not open").arg(after);
        return offCentre(after);
    };

    QCOMPARE(open(QStringLiteral("the start")), QString());
    QCOMPARE(open(QStringLiteral("closing")), QString());
    // Two sections opened make it taller; it opens taller, centred again.
    for (const char *name : {"environmentDetailsWidget", "memoryDebuggingDetailsWidget"})
        section(name)->setState(DetailsWidget::Expanded);
    settle();
    QCOMPARE(open(QStringLiteral("two sections opened")), QString());
    for (const char *name : {"environmentDetailsWidget", "memoryDebuggingDetailsWidget"})
        section(name)->setState(DetailsWidget::Collapsed);
    settle();
    QCOMPARE(open(QStringLiteral("the sections closed")), QString());
    config->setManualLaunchModeEnabled(true);
    QCOMPARE(open(QStringLiteral("a switch to manual launch")), QString());
    config->setManualLaunchModeEnabled(false);
    QCOMPARE(open(QStringLiteral("the switch back")), QString());

    // CUDA ticked and its section opened grow it past the screen's foot,
    // which moves it up; unticked, it opens centred, not at the higher
    // place.
    section("cudaDetailsWidget")->findChild<QCheckBox *>()->click();
    for (const char *name : {"environmentDetailsWidget", "memoryDebuggingDetailsWidget", "mpiDetailsWidget"})
        section(name)->setState(DetailsWidget::Expanded);
    settle();
    QVERIFY2(room.contains(dialog->frameGeometry()), qPrintable(describe(dialog->frameGeometry())));
    section("cudaDetailsWidget")->findChild<QCheckBox *>()->click();
    for (const char *name : {"environmentDetailsWidget", "memoryDebuggingDetailsWidget", "mpiDetailsWidget"})
        section(name)->setState(DetailsWidget::Collapsed);
    settle();
    QCOMPARE(open(QStringLiteral("the CUDA layout")), QString());

    // Where the user put it, it stays while it is open; opened again, it
    // is centred.
    const QPoint moved = dialog->pos() + QPoint(40, 30);
    dialog->move(moved);
    settle();
    QCOMPARE(dialog->pos(), moved);
    QCOMPARE(open(QStringLiteral("the user moved it")), QString());

    // The window system places and sizes the main window after the dialog
    // opened (as at a start with a program named): the dialog follows.
    window->setGeometry(QRect(room.topLeft() + QPoint(60, 40), room.size() * 3 / 4));
    QVERIFY(QTest::qWaitFor([&] { return offCentre(QStringLiteral("the main window moved")).isEmpty(); }));
    dialog->hide();
}

CORVETH_TEST_SERVICES(TestRunDialogPlacement, registerProgramServices();)
CORVETH_TEST_XVFB_MAIN_ON_SCREEN(TestRunDialogPlacement, "1280x800x24")
#include "tst_rundialogplacement.moc"
