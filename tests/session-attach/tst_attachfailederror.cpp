// The box that says the debugger could not attach on a host: the host name
// shown as text, the box in an interactive run, and the logbook message
// instead of a window in an unattended one.

#include "modalanswers.h"
#include "offlinetesting.h"
#include "sampletool.h"
#include "testmain.h"

#include "gui/attachfailederror.h"
#include "gui/offlinesupport.h"

#include <QtTest>

using namespace TestSupport;

// Calls the same function in both run modes and compares the wording that reaches the user. The
// sample tool has to be current first, as the expected texts carry its product name. Each test
// then installs its own argument parser, whose flag picks the message box (true) or the log
// (false).
class TestAttachFailedError : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        MorvaneTool::registerTool(&m_tool);
        MorvaneTool::setCurrent(&m_tool);
    }
    // The tool is a member of this object, so the global pointer to it is cleared before the
    // member goes away.
    void cleanupTestCase() { MorvaneTool::setCurrent(nullptr); }

    void interactiveBoxEscapesTheHost()
    {
        ArgParser::setInstance(new RunModeParser(true));
        QString text;
        QString title;
        // The answer has to be arranged before the call below, which does not return while the
        // modal box is open. Title and text are copied out because the box is gone by the time
        // they are compared.
        whenModal<QMessageBox>([&](QMessageBox *box) {
            text = box->text();
            title = box->windowTitle();
            pressButton(box, QMessageBox::Ok);
        });
        // One name holds each character that needs care in rich text: "<", ">" and "&" become
        // entities and the line feed becomes "<br />", giving "n&lt;1&gt;&amp;<br />2".
        showAttachFailedError(QStringLiteral("n<1>&\n2"));
        QCOMPARE(title, QStringLiteral("Cannot connect to remote process"));
        QCOMPARE(text, QStringLiteral("<p>Tavik Kyr could not attach to processes on <tt>n&lt;1&gt;&amp;<br />2</tt>.</p>"
                                      "<p>To debug your program, Tavik Kyr needs to attach to a process on this "
                                      "node.</p><p>Please check the documentation for more information on "
                                      "connecting to remote hosts.</p>"));
    }

    void unattendedRunLogsThePlainText()
    {
        ArgParser::setInstance(new RunModeParser(false));
        RecordingLog log;
        OfflineSupport::instance()->registerLog(&log);
        showAttachFailedError(QStringLiteral("node<7>"));
        // The log is a local registered by address, so it is removed before the test's scope ends.
        OfflineSupport::instance()->removeLog(&log);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(log.messages.size(), 1);
        // The angle brackets stay as they are here, and line feeds stand where the box has
        // paragraphs.
        QCOMPARE(log.messages.first().text(),
                 QStringLiteral("Tavik Kyr could not attach to processes on node<7>.\nTo debug your program, Tavik "
                                "Kyr needs to attach to a process on this node.\nPlease check the documentation "
                                "for more information on connecting to remote hosts."));
    }

private:
    SampleTool m_tool = SampleTool("debugger").withProduct("Tavik Kyr", "Kyr");
};

CORVETH_TEST_MAIN(TestAttachFailedError)
#include "tst_attachfailederror.moc"
