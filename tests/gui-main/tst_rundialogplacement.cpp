// Where the Run dialog opens, on an X server of the test's own: the first
// time centred over the main window at the size it opens at, then where it
// was when it closed, however its sections changed its height meanwhile,
// and whole on the screen.

#include "app/services.h"
#include "debugger/gui/filemenu.h"
#include "debugger/gui/kyrmaingui.h"
#include "libs/util-gui/detailswidget.h"
#include "shellfixture.h"
#include "testsupport.h"
#include "xvfbtesting.h"

#include <QAction>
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
    void opensWhereItClosed();
};

void TestRunDialogPlacement::opensWhereItClosed()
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
    // File > New Session > Run...: the place it opened at.
    const auto open = [&] {
        run->trigger();
        if (!QTest::qWaitForWindowExposed(dialog))
            return QRect();
        settle();
        return dialog->frameGeometry();
    };
    const auto section = [dialog](const char *name) { return dialog->findChild<DetailsWidget *>(QLatin1String(name)); };
    QVERIFY(section("environmentDetailsWidget") && section("memoryDebuggingDetailsWidget"));

    // The first time where Qt places a dialog of the size it opens at over
    // the main window: centred, its frame counted.
    const QRect first = open();
    QVERIFY(room.contains(first));
    QDialog placed(window);
    placed.resize(dialog->size());
    placed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&placed));
    const QRect centred = placed.frameGeometry();
    placed.hide();
    QVERIFY2(first == centred, qPrintable(describe(first) + QStringLiteral(", centred at ") + describe(centred)));
    const auto reopen = [&](const QString &after) {
        dialog->hide();
        const QRect opened = open();
        return opened.topLeft() == first.topLeft() && room.contains(opened)
            ? QString()
            : QStringLiteral("after %1 it opens at %2, first at %3").arg(after, describe(opened), describe(first));
    };

    QCOMPARE(reopen(QStringLiteral("closing")), QString());
    // Two sections opened make it taller; it opens taller at the same place.
    for (const char *name : {"environmentDetailsWidget", "memoryDebuggingDetailsWidget"})
        section(name)->setState(DetailsWidget::Expanded);
    settle();
    QCOMPARE(reopen(QStringLiteral("two sections opened")), QString());
    for (const char *name : {"environmentDetailsWidget", "memoryDebuggingDetailsWidget"})
        section(name)->setState(DetailsWidget::Collapsed);
    settle();
    QCOMPARE(reopen(QStringLiteral("the sections closed")), QString());
    config->setManualLaunchModeEnabled(true);
    QCOMPARE(reopen(QStringLiteral("a switch to manual launch")), QString());
    config->setManualLaunchModeEnabled(false);
    QCOMPARE(reopen(QStringLiteral("the switch back")), QString());

    // Where the user put it, it opens again.
    const QPoint moved = dialog->pos() + QPoint(40, 30);
    dialog->move(moved);
    settle();
    dialog->hide();
    QVERIFY(open().isValid());
    QCOMPARE(dialog->pos(), moved);
    dialog->hide();
}

CORVETH_TEST_SERVICES(TestRunDialogPlacement, registerProgramServices();)
CORVETH_TEST_XVFB_MAIN(TestRunDialogPlacement)
#include "tst_rundialogplacement.moc"
