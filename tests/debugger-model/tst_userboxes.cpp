// The boxes the system model shows the user: the debugger-version warning
// and a refused value edit. Both show the backend's text as plain text.

#include "modelsession.h"

#include "testmain.h"

#include <QApplication>
#include <QMessageBox>
#include <QtTest>

namespace {

// The tests script an answer in a ModelSession, send a request through the model and read the
// resulting box back by its object name. shownBox looks among the visible top-level widgets, so it
// gives null until the answer has come back and the box is up, and again once the box is closed.
QMessageBox *shownBox(const char *objectName)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String(objectName) && widget->isVisible())
            return qobject_cast<QMessageBox *>(widget);
    }
    return nullptr;
}

QMessageBox *versionBox()
{
    return shownBox("DebuggerVersionCheckMessageBox");
}

} // namespace

class TestUserBoxes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installScriptedLaunchSide(); }

    void aWarningIsShownAsPlainText()
    {
        ModelSession session(1);
        session.far->answer(QStringLiteral("check version"), QStringLiteral("debugger-version-old.xml"));
        session.system->checkDebuggerVersion(VMaster::fromRank(0));
        QCOMPARE(session.describeLast(), QStringLiteral("check version debugger 0 yes: "));
        QTRY_VERIFY(versionBox());
        QMessageBox *box = versionBox();
        // text() returns the string with its tags in either format, so only this check tells plain
        // text from rich text, where <b> would become bold type.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->text(), QStringLiteral("<b>gdb 7.2</b> is older than the supported 13.2 & may fail."));
        QCOMPARE(box->windowTitle(), QStringLiteral("Version Warning"));
        QVERIFY(session.system->pendingProcesses().isEmpty());
        // A closed box is not visible, so shownBox passes over it when the next test expects no
        // warning.
        box->close();
    }

    void aBlankAnswerShowsNothing()
    {
        ModelSession session(1);
        session.far->answer(QStringLiteral("check version"), QStringLiteral("debugger-version-blank.xml"));
        session.system->checkDebuggerVersion(VMaster::fromRank(0));
        ModelSession::settle();
        QVERIFY(session.system->pendingProcesses().isEmpty());
        // This holds from the start, so it proves something only after settle() has let the blank
        // answer arrive.
        QVERIFY(!versionBox());
    }

    void aRefusedValueEditShowsTheBackendText()
    {
        ModelSession session(2);
        session.far->answer(QStringLiteral("set variable"), QStringLiteral("success-refused.xml"));
        // The call is static and addresses ranks 0 and 1 together; one refusal text is expected
        // for the pair.
        VProcess::setVariableForProcesses(ProcessSet(QStringLiteral("0-1")), QStringLiteral("x"),
                                          QStringLiteral("3"));
        QTRY_VERIFY(shownBox("EditValueMessageBox"));
        QMessageBox *box = shownBox("EditValueMessageBox");
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->text(), QStringLiteral("<i>x</i> is read-only"));
        QCOMPARE(box->windowTitle(), QStringLiteral("Edit Value"));
        box->close();
    }
};

CORVETH_TEST_MAIN(TestUserBoxes)
#include "tst_userboxes.moc"
