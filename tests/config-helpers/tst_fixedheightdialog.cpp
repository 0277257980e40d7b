#include <QTest>

#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QTextEdit>
#include <QVBoxLayout>

#include "config/fixedheightdialog.h"
#include "testmain.h"

class TestFixedHeightDialog : public QObject
{
    Q_OBJECT

private slots:
    void heightFollowsLayout();
    void constraintOffAndOn();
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
    QCOMPARE(f.dialog.minimumHeight(), 0);
    QCOMPARE(f.dialog.maximumHeight(), QWIDGETSIZE_MAX);
    QCOMPARE(f.dialog.height(), f.dialog.sizeHint().height());

    // Free again, and later layout requests leave the height alone.
    f.dialog.resize(f.dialog.width(), f.dialog.sizeHint().height() + 150);
    const int tall = f.dialog.height();
    QVERIFY(tall > f.dialog.sizeHint().height());
    f.layout->addWidget(new QLineEdit);
    f.settle();
    QCOMPARE(f.dialog.height(), tall);

    f.dialog.setFixedHeightConstraint(true);
    QVERIFY(!f.dialog.isSizeGripEnabled());
    const int fixed = f.dialog.minimumSizeHint().height();
    QCOMPARE(f.dialog.height(), fixed);
    QCOMPARE(f.dialog.minimumHeight(), fixed);
    QCOMPARE(f.dialog.maximumHeight(), fixed);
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
