// The run with a window manager of the test's own (xvfbtesting.h) and the
// keys pressed through the X server (realinput.h): the manager activates a
// window it maps, a key goes to the window it activated, and a dialog
// closed from its own dialog hands the keyboard back as a desktop does.

#include "realinput.h"
#include "testsupport.h"
#include "xvfbtesting.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace TestSupport;

class TestWindowManagerRun : public QObject
{
    Q_OBJECT

private slots:
    void keysReachTheWindowTheManagerActivated();
};

void TestWindowManagerRun::keysReachTheWindowTheManagerActivated()
{
    QVERIFY(RealInput::available());
    QWidget main;
    main.setWindowTitle(QStringLiteral("main"));
    main.resize(400, 300);
    main.show();
    QVERIFY(RealInput::waitForActive(&main));

    QDialog dialog(&main);
    auto *field = new QLineEdit(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(field);
    dialog.setModal(true);
    dialog.show();
    QVERIFY(RealInput::waitForActive(&dialog));
    QVERIFY(RealInput::press(Qt::Key_H));
    QVERIFY(RealInput::press(Qt::Key_I, Qt::ShiftModifier));
    QCOMPARE(field->text(), QStringLiteral("hI"));
    QVERIFY(RealInput::press(Qt::Key_Escape));
    QTRY_VERIFY(!dialog.isVisible());
    QVERIFY(RealInput::waitForActive(&main));
}

CORVETH_TEST_XVFB_WM_MAIN_ON_SCREEN(TestWindowManagerRun, "1280x800x24")

#include "tst_windowmanagerrun.moc"
