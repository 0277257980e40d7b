// The "add watch" command: its arguments for unpinned, pinned and
// placeholder-pinned watchpoints, the language word, and that the system
// model sends it through the builder the GUI installs.

#include "modelsession.h"

#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/model/action.h"
#include "debugger/model/modelhooks.h"
#include "gui/guiservices.h"
#include "gui/watchaddcommand.h"
#include "testmain.h"

#include <QtTest>

namespace {

// Builds watchpoint records, turns them into commands with buildAddWatchCommand and compares the
// command's XML, flattened to one line by ModelSession::describe. watchRecord sets the same id and
// condition for every record, so the rows differ in pinning, address, type and language alone. The
// last test takes the longer way through ModelHooks, which needs the GUI services registered
// first.
SimpleBreakpoint watchRecord(bool pinned, const QString &address, const QString &type, int language = 1)
{
    SimpleBreakpoint record;
    record.setType(SimpleBreakpoint::WatchpointType);
    record.setId(8);
    record.setLanguage(language);
    record.setCondition(QStringLiteral("counter"));
    record.setPinned(pinned);
    record.setPinAddress(address);
    record.setPinType(type);
    return record;
}

QString watchText(Command command)
{
    return ModelSession::describe(command.toXml());
}

} // namespace

class TestWatchAddCommand : public QObject
{
    Q_OBJECT

private slots:
    void arguments_data()
    {
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        // Commands write their arguments in name order.
        const QString head = QStringLiteral("add watch debugger  yes: ");
        // Address and type are filled in here on purpose: without the pinned flag they must not
        // reach the command.
        QTest::newRow("not pinned") << false << "0x601040" << "int" << 1
                                    << head + "condition=counter; id=8; language=c; type=2";
        // With a usable address and type the pin replaces the condition, which is not sent.
        QTest::newRow("pinned") << true << "0x601040" << "int" << 2
                                << head + "id=8; language=c++; pin=true; pin address=0x601040; pin type=int; type=2";
        // A placeholder in angle brackets is no address, so the command falls back to the
        // condition. pin=true is still sent.
        QTest::newRow("pinned to a placeholder") << true << "<optimised out>" << "int" << 1
                                                 << head + "condition=counter; id=8; language=c; pin=true; type=2";
        // Both parts are needed: a real address without a type also falls back to the condition,
        // and so does a placeholder type in the next row.
        QTest::newRow("pinned without a type") << true << "0x10" << "" << 1
                                               << head + "condition=counter; id=8; language=c; pin=true; type=2";
        QTest::newRow("placeholder type") << true << "0x10" << "<multiple types>" << 1
                                          << head + "condition=counter; id=8; language=c; pin=true; type=2";
        // A number with no language word gives an empty word; the argument itself is still
        // written.
        QTest::newRow("language out of range") << false << "" << "" << 9
                                               << head + "condition=counter; id=8; language=; type=2";
    }
    void arguments()
    {
        QFETCH(bool, pinned);
        QFETCH(QString, address);
        QFETCH(QString, type);
        QFETCH(int, language);
        QFETCH(QString, text);
        Action owner;
        const Command command = buildAddWatchCommand(watchRecord(pinned, address, type, language), &owner);
        // The command must carry the very action it was built for, so the pointers are compared.
        QCOMPARE(command.action(), &owner);
        QCOMPARE(watchText(command), text);
    }

    void watchpointTypeIsSent()
    {
        SimpleBreakpoint record = watchRecord(false, QString(), QString());
        record.setWatchpointType(SimpleBreakpoint::ReadWatchpoint);
        // Arguments are sorted by name and "type" comes last, so checking the end of the text is
        // enough. The other records leave the watchpoint type unset and send 2.
        QVERIFY(watchText(buildAddWatchCommand(record, nullptr)).endsWith(QLatin1String("; type=0")));
    }

    void theModelSendsItThroughTheInstalledBuilder()
    {
        installScriptedLaunchSide();
        // Has to run before the hook is used, because it installs the builder that watchAddCommand
        // calls.
        registerGuiServices();
        Breakpoint watchpoint;
        watchpoint.setType(SimpleBreakpoint::WatchpointType);
        watchpoint.setId(3);
        watchpoint.setCondition(QStringLiteral("x"));
        const Command command = ModelHooks::instance()->watchAddCommand(watchpoint);
        // No language was set on this watchpoint, and the default is sent as "auto".
        QCOMPARE(watchText(command), QStringLiteral("add watch debugger  yes: condition=x; id=3; language=auto; type=2"));
        // The hook outlives this test, so the builder is taken out again to leave nothing behind
        // for tests that run later.
        ModelHooks::installWatchAddBuilder(nullptr);
    }
};

CORVETH_TEST_MAIN(TestWatchAddCommand)
#include "tst_watchaddcommand.moc"
