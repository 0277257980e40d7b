// The go-to-line dialog: its form, what it emits for the texts a user
// types, and what showAndRaise keeps.

#include "gui/sourceviews/gotoline.h"
#include "testmain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestGotoLine : public QObject
{
    Q_OBJECT

private slots:
    void form();
    void entries_data();
    void entries();
    void showAndRaiseKeepsTheLastText();
};

void TestGotoLine::form()
{
    GotoLine plain(nullptr, nullptr, QStringLiteral("Goto Line"), QStringLiteral("&Go"));
    // Without a name the dialog calls itself "GotoLine"; a given name replaces that.
    QCOMPARE(plain.objectName(), QStringLiteral("GotoLine"));
    QVERIFY(plain.isModal());
    GotoLine run(nullptr, "RunToLine", QStringLiteral("Run To Line"), QStringLiteral("Run"));
    QCOMPARE(run.objectName(), QStringLiteral("RunToLine"));
    QCOMPARE(run.windowTitle(), QStringLiteral("Run To Line"));
    QCOMPARE(run.goButton->text(), QStringLiteral("Run"));
    QCOMPARE(run.textLabel1->text(), QStringLiteral("&Line Number:"));
    // The "&L" shortcut of the label moves the focus to its buddy, so without this link it would
    // do nothing.
    QCOMPARE(run.textLabel1->buddy(), static_cast<QWidget *>(run.lineEdit));
    QCOMPARE(run.pushButton51->text(), QStringLiteral("&Cancel"));
    QSignalSpy line(&run, &GotoLine::gotoLine);
    // The dialog is shown first because one that was never shown counts as hidden, which would
    // make the check after Cancel meaningless.
    run.show();
    run.pushButton51->click();
    QVERIFY(run.isHidden());
    QCOMPARE(line.count(), 0);
}

void TestGotoLine::entries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("emitted"); // -1: nothing, the dialog stays open
    QTest::newRow("a line") << "42" << 42;
    // Zero is accepted when typed, although showAndRaise() does not put a zero into the field.
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("negative") << "-3" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("trailing letter") << "12a" << -1;
    // This number does not fit into a 32-bit int, so it is refused like text that is no number.
    QTest::newRow("too large") << "99999999999" << -1;
}

void TestGotoLine::entries()
{
    QFETCH(QString, text);
    QFETCH(int, emitted);
    GotoLine dialog(nullptr, nullptr, QStringLiteral("Goto Line"), QStringLiteral("&Go"));
    QSignalSpy line(&dialog, &GotoLine::gotoLine);
    dialog.showAndRaise(0);
    dialog.lineEdit->setText(text);
    dialog.goButton->click();
    if (emitted < 0) {
        QCOMPARE(line.count(), 0);
        QVERIFY(dialog.isVisible());
        // Refused text stays in the field and is selected, so the next key typed replaces it. For
        // the empty entry the selection is empty as well.
        QCOMPARE(dialog.lineEdit->selectedText(), text);
    } else {
        QCOMPARE(line.count(), 1);
        QCOMPARE(line.first().first().toInt(), emitted);
        QVERIFY(dialog.isHidden());
    }
}

void TestGotoLine::showAndRaiseKeepsTheLastText()
{
    GotoLine dialog(nullptr, nullptr, QStringLiteral("Goto Line"), QStringLiteral("&Go"));
    dialog.showAndRaise(17);
    QCOMPARE(dialog.lineEdit->text(), QStringLiteral("17"));
    dialog.hide();
    // Zero and negative lines leave the earlier text alone: after 17, both calls show "17" again,
    // selected.
    for (int line : {0, -4}) {
        dialog.showAndRaise(line);
        QCOMPARE(dialog.lineEdit->text(), QStringLiteral("17"));
        QCOMPARE(dialog.lineEdit->selectedText(), QStringLiteral("17"));
        dialog.hide();
    }
    // An explicit clear() is what empties the field.
    dialog.clear();
    QCOMPARE(dialog.lineEdit->text(), QString());
}

CORVETH_TEST_MAIN(TestGotoLine)
#include "tst_gotoline.moc"
