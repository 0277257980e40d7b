// The session's debugger-version check: a warning from the backend is
// shown in a box, as plain text, and the check's action goes away once
// answered.

#include "modelsession.h"

#include "testmain.h"

#include <QApplication>
#include <QMessageBox>
#include <QtTest>

namespace {

QMessageBox *versionBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("DebuggerVersionCheckMessageBox") && widget->isVisible())
            return qobject_cast<QMessageBox *>(widget);
    }
    return nullptr;
}

} // namespace

class TestVersionCheck : public QObject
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
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->text(), QStringLiteral("<b>gdb 7.2</b> is older than the supported 12.1 & may fail."));
        QCOMPARE(box->windowTitle(), QStringLiteral("Version Warning"));
        QVERIFY(session.system->pendingProcesses().isEmpty());
        box->close();
    }

    void aBlankAnswerShowsNothing()
    {
        ModelSession session(1);
        session.far->answer(QStringLiteral("check version"), QStringLiteral("debugger-version-blank.xml"));
        session.system->checkDebuggerVersion(VMaster::fromRank(0));
        ModelSession::settle();
        QVERIFY(session.system->pendingProcesses().isEmpty());
        QVERIFY(!versionBox());
    }
};

CORVETH_TEST_MAIN(TestVersionCheck)
#include "tst_versioncheck.moc"
