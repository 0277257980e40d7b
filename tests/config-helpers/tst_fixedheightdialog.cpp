#include <QTest>

#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWindow>

#include "config/fixedheightdialog.h"
#include "testmain.h"

class TestFixedHeightDialog : public QObject
{
    Q_OBJECT

private slots:
    void heightFollowsLayout();
    void constraintOffAndOn();
    void opensAtTheHeightItKeeps();
    void slotIsInvokableByName();
};

namespace {

// A dialog whose size hint is taller than its minimum size hint, so that the
// two heights the dialog can take are told apart.
struct Fixture
{
    FixedHeightDialog dialog;
    QVBoxLayout *layout = new QVBoxLayout(&dialog);

    Fixture()
    {
        layout->addWidget(new QLabel(QStringLiteral("Host name:")));
        layout->addWidget(new QLineEdit);
        layout->addWidget(new QTextEdit);
        dialog.resize(300, 400);
        dialog.show();
    }

    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); }
};

} // namespace

void TestFixedHeightDialog::heightFollowsLayout()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
    f.settle();
    const int fixed = f.dialog.minimumSizeHint().height();
    QVERIFY(fixed < f.dialog.sizeHint().height());
    QCOMPARE(f.dialog.minimumHeight(), fixed);
    QCOMPARE(f.dialog.maximumHeight(), fixed);
    QCOMPARE(f.dialog.height(), fixed);
    QVERIFY(!f.dialog.isSizeGripEnabled());

    // Only sideways: neither taller nor shorter.
    f.dialog.resize(500, fixed + 200);
    QCOMPARE(f.dialog.width(), 500);
    QCOMPARE(f.dialog.height(), fixed);
    f.dialog.resize(400, fixed / 2);
    QCOMPARE(f.dialog.height(), fixed);

    // New contents ask for a new layout, and the height follows it.
    f.layout->addWidget(new QLineEdit);
    f.layout->addWidget(new QLineEdit);
    // (The new children are shown by a queued call, so more than one
    // layout request may pass before the height settles.)
    QVERIFY(QTest::qWaitFor([&] {
        return f.dialog.height() > fixed && f.dialog.height() == f.dialog.minimumSizeHint().height();
    }));
    QCOMPARE(f.dialog.minimumHeight(), f.dialog.height());
    QCOMPARE(f.dialog.maximumHeight(), f.dialog.height());
}

void TestFixedHeightDialog::constraintOffAndOn()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
    f.settle();

    f.dialog.setFixedHeightConstraint(false);
    QVERIFY(f.dialog.isSizeGripEnabled());
    // Free, but no lower than the contents need, the window's own word to
    // the window system too.
    QCOMPARE(f.dialog.minimumHeight(), f.dialog.minimumSizeHint().height());
    QCOMPARE(f.dialog.windowHandle()->minimumHeight(), f.dialog.minimumSizeHint().height());
    QCOMPARE(f.dialog.maximumHeight(), QWIDGETSIZE_MAX);
    QCOMPARE(f.dialog.height(), f.dialog.sizeHint().height());
    f.dialog.resize(f.dialog.width(), f.dialog.minimumSizeHint().height() / 2);
    QCOMPARE(f.dialog.height(), f.dialog.minimumSizeHint().height());

    // Free again, and later layout requests leave the height alone, while
    // the least height follows the contents.
    f.dialog.resize(f.dialog.width(), f.dialog.sizeHint().height() + 150);
    const int tall = f.dialog.height();
    QVERIFY(tall > f.dialog.sizeHint().height());
    const int least = f.dialog.minimumHeight();
    f.layout->addWidget(new QLineEdit);
    QVERIFY(QTest::qWaitFor([&] {
        f.settle();
        return f.dialog.minimumHeight() > least;
    }));
    QCOMPARE(f.dialog.minimumHeight(), f.dialog.minimumSizeHint().height());
    QCOMPARE(f.dialog.height(), tall);

    f.dialog.setFixedHeightConstraint(true);
    QVERIFY(!f.dialog.isSizeGripEnabled());
    const int fixed = f.dialog.minimumSizeHint().height();
    QCOMPARE(f.dialog.height(), fixed);
    QCOMPARE(f.dialog.minimumHeight(), fixed);
    QCOMPARE(f.dialog.maximumHeight(), fixed);
}

// When show() returns the dialog stands at the height it keeps, with no
// layout request delivered yet: the window system was asked for that height
// (not the 400 pixels the dialog had before), and the dialog is centred on
// the screen with it.
void TestFixedHeightDialog::opensAtTheHeightItKeeps()
{
    FixedHeightDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Host name:")));
    layout->addWidget(new QLineEdit);
    layout->addWidget(new QTextEdit);
    dialog.resize(300, 400);
    dialog.show();
    const int fixed = dialog.minimumSizeHint().height();
    QVERIFY(fixed < 400);
    QCOMPARE(dialog.height(), fixed);
    QVERIFY(dialog.windowHandle());
    QCOMPARE(dialog.windowHandle()->geometry().height(), fixed);

    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(dialog.height(), fixed);
    const QRect screen = dialog.screen()->availableGeometry();
    QVERIFY2(qAbs(dialog.frameGeometry().center().y() - screen.center().y()) <= 1,
             qPrintable(QStringLiteral("dialog %1 px high at y %2 on a screen of %3 px")
                            .arg(dialog.height()).arg(dialog.y()).arg(screen.height())));
}

void TestFixedHeightDialog::slotIsInvokableByName()
{
    FixedHeightDialog dialog;
    const QMetaObject *meta = dialog.metaObject();
    const int index = meta->indexOfSlot("setFixedHeightConstraint(bool)");
    QVERIFY(index >= 0);
    QCOMPARE(meta->method(index).parameterNames(), QList<QByteArray>({"on"}));
    QVERIFY(QMetaObject::invokeMethod(&dialog, "setFixedHeightConstraint", Q_ARG(bool, false)));
    QVERIFY(dialog.isSizeGripEnabled());
}

CORVETH_TEST_MAIN(TestFixedHeightDialog)
#include "tst_fixedheightdialog.moc"
