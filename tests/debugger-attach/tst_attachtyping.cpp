// Typing into Attach's text fields in the debugger's real window, under a
// window manager, with keys pressed as a keyboard presses them: the letters
// stay in the field typed into, and so does the keyboard, while the list of
// all processes that the application field filters changes under it (rows
// left, none left, rows back); and the application field stays open once
// its letters left no row, after a switch of the pages and after a rescan.
// Attach is opened from File > Attach and from the start page's ATTACH,
// over nodes played by the SSH stand-in whose processes' programs are not
// known, so that the application field is open for typing.

#include "../gui-main/shellfixture.h"
#include "attachscan.h"

#include "app/services.h"
#include "config/kyrconfig.h"
#include "debugger/gui/control/attachdialog.h"
#include "debugger/gui/filemenu.h"
#include "debugger/gui/kyrmaingui.h"
#include "gui/welcomepage.h"
#include "libs/util-gui/flatbutton.h"
#include "realinput.h"
#include "testmain.h"
#include "testsupport.h"
#include "xvfbtesting.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTabBar>

#include <functional>

using namespace TestSupport;
using AttachScan::Process;

// Named: the folder's tests are built as one unit.
namespace attachtyping {

const QString node = QStringLiteral("127.42.42.1");

QString focusName()
{
    QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("nothing");
}

// What is wrong with `field` after typing: empty when it holds `text` and
// has the keyboard.
QString typedInto(QLineEdit *field, const QString &text)
{
    if (field->text() == text && field->hasFocus())
        return QString();
    return QStringLiteral("%1 holds \"%2\" for \"%3\", the keyboard in %4")
        .arg(field->objectName(), field->text(), text, focusName());
}

// Presses the letters of `text` (lower case) one by one.
bool type(const QString &text)
{
    for (const QChar c : text) {
        if (!RealInput::press(Qt::Key(Qt::Key_A + (c.unicode() - 'a'))))
            return false;
    }
    return true;
}

} // namespace attachtyping

using namespace attachtyping;

class TestAttachTyping : public QObject
{
    Q_OBJECT

private slots:
    void typedLettersStayInTheField_data();
    void typedLettersStayInTheField();
};

void TestAttachTyping::typedLettersStayInTheField_data()
{
    QTest::addColumn<bool>("fromStartPage");
    QTest::addRow("File > Attach") << false;
    QTest::addRow("start page ATTACH") << true;
}

void TestAttachTyping::typedLettersStayInTheField()
{
    QFETCH(bool, fromStartPage);
    QVERIFY(RealInput::available());
    ShellFixture::Home home;
    AttachScan::Nodes nodes;
    QVERIFY2(nodes.isReady(), qPrintable(stageDirectory()));
    // Two programs whose executables the listing does not name.
    QVERIFY(nodes.answer(node, AttachScan::listing(QStringLiteral("a"), {Process{10, 1, "solver", "", "", -6},
                                                                        Process{11, 1, "editor", "", "", -6}})));
    home.config()->setNodeListFile(home.path() + QStringLiteral("/nodes"));
    home.config()->setNodeMap(HostInfoMap{{node, true}});

    auto *gui = qobject_cast<KyrMainGUI *>(ShellFixture::startTool(DebuggerTool::instance()));
    const auto stop = qScopeGuard([] { ShellFixture::stopTool(); });
    QVERIFY(gui);
    gui->setupStartupActions();
    QWidget *window = gui->mainWindow();
    window->show();
    QVERIFY(RealInput::waitForActive(window));

    AttachDialog *attach = gui->attachDialog();
    QVERIFY(attach);
    QSignalSpy scanned(attach, &AttachDialog::scanCompleted);
    if (fromStartPage) {
        gui->showWelcomePage();
        WelcomePage *page = gui->welcomePage();
        QVERIFY(page);
        QVERIFY(waitUntil([page] { return page->form().attachButton->isEnabled(); }, 10000));
        page->form().attachButton->click();
    } else {
        gui->debuggerFileMenu()->newSessionActions().value(2)->trigger();
    }
    QVERIFY(waitUntil([attach] { return attach->isVisible(); }, 10000));
    const auto close = qScopeGuard([attach] { attach->reject(); });
    QVERIFY(waitUntil([&scanned] { return !scanned.isEmpty(); }, scaledTimeout(30000)));
    QVERIFY(RealInput::waitForActive(attach));
    // No jobs: the list of all processes is shown.
    QCOMPARE(attach->findChild<QTabWidget *>(QStringLiteral("mTabWidget"))->currentIndex(), 1);

    auto *application = attach->findChild<QLineEdit *>(QStringLiteral("mAppNameProcesses"));
    auto *filter = attach->findChild<QLineEdit *>(QStringLiteral("mFilterEdit"));
    QVERIFY(application && filter);
    QVERIFY2(application->isVisible() && application->isEnabled(), "the application field is not open for typing");

    // Each field: the letters leave one row, none, then (with Backspace
    // not among the keys, a clear) rows again.
    for (QLineEdit *field : {application, filter}) {
        field->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY2(field->hasFocus(), qPrintable(field->objectName()));
        QVERIFY(type(QStringLiteral("sol")));
        QCOMPARE(typedInto(field, QStringLiteral("sol")), QString());
        QVERIFY(type(QStringLiteral("x")));
        QCOMPARE(typedInto(field, QStringLiteral("solx")), QString());
        field->clear();
        QVERIFY(type(QStringLiteral("ed")));
        QCOMPARE(typedInto(field, QStringLiteral("ed")), QString());
        field->clear();
    }

    // Letters that leave no row, then the other page and back, with
    // clicks on the tabs: the field stays open and takes more letters.
    auto *tabs = attach->findChild<QTabWidget *>(QStringLiteral("mTabWidget"));
    const auto clickTab = [tabs](int index) {
        QTabBar *bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
        return tabs->currentIndex() == index;
    };
    application->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(application->hasFocus());
    QVERIFY(type(QStringLiteral("solx")));
    QVERIFY(clickTab(0));
    QVERIFY(clickTab(1));
    QVERIFY2(application->isEnabled(), qPrintable(QStringLiteral("it is closed holding \"%1\", the filter \"%2\"")
                                                      .arg(application->text(), filter->text())));
    QTest::mouseClick(application, Qt::LeftButton, Qt::NoModifier, application->rect().center());
    QVERIFY(type(QStringLiteral("y")));
    QCOMPARE(typedInto(application, QStringLiteral("solxy")), QString());

    // The same after a rescan's end.
    auto *rescan = attach->findChild<QPushButton *>(QStringLiteral("mRescanButton"));
    QVERIFY(rescan && rescan->isEnabled());
    scanned.clear();
    QTest::mouseClick(rescan, Qt::LeftButton);
    QVERIFY(waitUntil([&scanned] { return !scanned.isEmpty(); }, scaledTimeout(30000)));
    QVERIFY(application->isEnabled());
    QTest::mouseClick(application, Qt::LeftButton, Qt::NoModifier, application->rect().center());
    QVERIFY(type(QStringLiteral("z")));
    QCOMPARE(typedInto(application, QStringLiteral("solxyz")), QString());
}

CORVETH_TEST_SERVICES(TestAttachTyping, registerProgramServices();)
CORVETH_TEST_XVFB_WM_MAIN_ON_SCREENS(TestAttachTyping, "1600x1000x24", "1280x800x24")

#include "tst_attachtyping.moc"
