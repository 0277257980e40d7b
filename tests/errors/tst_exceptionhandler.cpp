#include "common/errors/consoleexceptionhandler.h"
#include "common/errors/exceptionhandler.h"
#include "common/errors/stringexceptionhandler.h"
#include "testmain.h"

#include "common/productinfo.h"
#include "common/syscalls.h"
#include "config/argparser.h"
#include "config/interactivetoolargparser.h"
#include "debugger/model/vsystem2.h"
#include "libs/util/qshutdown.h"
#include "offlinetesting.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <unistd.h>

namespace {

// A front end that records what it was asked to show.
class ShowErrorRecorder : public ExceptionHandler
{
public:
    explicit ShowErrorRecorder(bool interactive) : ExceptionHandler(interactive) {}
    void showError(const Exception &, const ExceptionUiInfo &info) override
    {
        shown.append(info);
    }
    QList<ExceptionUiInfo> shown;
};

class BatchParser : public InteractiveToolArgParser
{
public:
    BatchParser() : InteractiveToolArgParser(QStringList{QStringLiteral("kyr")}, 0) {}
    bool isInteractive() const override { return false; }
};

ProcessRankSet ranks(int from, int to)
{
    ProcessRankSet set;
    set.addRange(from, to);
    return set;
}

} // namespace

class TestExceptionHandler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void outermostCode_data();
    void outermostCode();
    void dispatchByOutermostCode_data();
    void dispatchByOutermostCode();
    void nullIsIgnored();
    void criticalExitCode_data();
    void criticalExitCode();
    void truncateText_data();
    void truncateText();
    void messagesOfEmptyList();
    void wrapperLinkIsEscaped();
    void codeLists();

    void consoleOutput_data();
    void consoleOutput();
    void stringHandler();
};

void TestExceptionHandler::init()
{
    QShutdownGroup::globalInstance()->setExitCode(0);
    sc_unsetenv("MORVANE_OFFLINE_DISABLE_AUTOQUIT");
}

void TestExceptionHandler::cleanup()
{
    ArgParser::setInstance(nullptr);
    QShutdownGroup::globalInstance()->setExitCode(0);
    sc_unsetenv("MORVANE_OFFLINE_DISABLE_AUTOQUIT");
}

void TestExceptionHandler::outermostCode_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("code");
    QTest::newRow("single") << "1054" << 1054;
    QTest::newRow("path") << "20001, 5" << 20001;
    QTest::newRow("blanks") << "  3017, 9011" << 3017;
    QTest::newRow("sign") << "-12, 3" << -12;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("no digits") << "abc" << 0;
    QTest::newRow("huge") << "99999999999999999999" << 0x7fffffff;
}

void TestExceptionHandler::outermostCode()
{
    QFETCH(QString, path);
    QFETCH(int, code);
    QCOMPARE(ExceptionHandler::outermostCode(path), code);
}

void TestExceptionHandler::dispatchByOutermostCode_data()
{
    // The run output names the missing MPC wrapper: only the family of
    // 5001-5999, reached by an outermost 5016, turns it into its message;
    // everything else ends in the internal-error message.
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("wrapperMessage");
    QTest::newRow("5016 outermost") << "5016, 9011" << true;
    QTest::newRow("5016 inner") << "12345, 5016" << false;
    QTest::newRow("sampler out of range") << "20036" << false;
    QTest::newRow("code its family declines") << "4017" << false;
    QTest::newRow("empty path") << "" << false;
}

void TestExceptionHandler::dispatchByOutermostCode()
{
    QFETCH(QString, path);
    QFETCH(bool, wrapperMessage);

    Exception e(path, QStringList{QStringLiteral("first"), QStringLiteral("second")});
    e.setRunOutput(QStringLiteral("mpcrun: Cannot open /opt/mpc/bin/mpcrun_opt/mpcrun_mpiexec_morvane\n"));
    ShowErrorRecorder handler(true);
    handler.handleException(&e);

    QCOMPARE(handler.shown.size(), 1);
    const ExceptionHandler::ExceptionUiInfo info = handler.shown.first();
    QCOMPARE(info.type, 1);
    if (wrapperMessage) {
        // Shown through the rich-text road: the plain text is derived.
        QVERIFY(info.htmlMessage.contains(QLatin1String("<tt>mpcrun_mpiexec_morvane</tt>")));
        QVERIFY(info.message.startsWith(QLatin1String("The Morvane wrapper script mpcrun_mpiexec_morvane is missing")));
        QVERIFY(!info.message.contains(QLatin1Char('<')));
    } else {
        QVERIFY(info.message.startsWith(QStringLiteral("Internal error: %1\n").arg(path)));
        QCOMPARE(info.details, QStringLiteral("first\nsecond"));
    }
}

void TestExceptionHandler::nullIsIgnored()
{
    ShowErrorRecorder handler(true);
    QSignalSpy critical(&handler, &ExceptionHandler::criticalError);
    handler.handleException(nullptr);
    QVERIFY(handler.shown.isEmpty());
    QCOMPARE(critical.count(), 0);
}

void TestExceptionHandler::criticalExitCode_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<bool>("batchRun");
    QTest::addColumn<bool>("autoQuitOff");
    QTest::addColumn<int>("shownType");
    QTest::addColumn<bool>("critical");
    QTest::addColumn<int>("exitCode");

    // Interactive: the internal error is critical, but the user decides.
    QTest::newRow("interactive run") << "12345" << true << false << false << 1 << true << 0;
    // Unattended: a warning, unless the code is on a critical list.
    QTest::newRow("batch, plain code") << "12345" << false << true << false << 2 << false << 0;
    // 1040 is declined by its family; 4031 is a warning once the session
    // has its processes.
    QTest::newRow("batch, primary list") << "1040, 3" << false << true << false << 2 << true << 1;
    QTest::newRow("batch, secondary list") << "4031" << false << true << false << 2 << true << 1;
    QTest::newRow("batch, auto quit off") << "4031" << false << true << true << 2 << true << 0;
    QTest::newRow("interactive handler in batch run") << "12345" << true << true << false << 1 << true << 1;
}

void TestExceptionHandler::criticalExitCode()
{
    QFETCH(QString, path);
    QFETCH(bool, interactive);
    QFETCH(bool, batchRun);
    QFETCH(bool, autoQuitOff);
    QFETCH(int, shownType);
    QFETCH(bool, critical);
    QFETCH(int, exitCode);

    if (batchRun)
        ArgParser::setInstance(new BatchParser);
    if (autoQuitOff)
        sc_setenv("MORVANE_OFFLINE_DISABLE_AUTOQUIT", "1", 1);

    VSystem2 session{LaunchParams()};
    session.setStartupComplete(true);
    Exception e(path, QStringList{QStringLiteral("boom")});
    e.setProcesses(ranks(2, 5));
    ShowErrorRecorder handler(interactive);
    QSignalSpy spy(&handler, &ExceptionHandler::criticalError);
    handler.handleException(&e);

    QCOMPARE(handler.shown.size(), 1);
    QCOMPARE(handler.shown.first().type, shownType);
    QCOMPARE(spy.count(), critical ? 1 : 0);
    if (critical)
        QCOMPARE(spy.first().first().value<ProcessRankSet>(), ranks(2, 5));
    QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), exitCode);
}

void TestExceptionHandler::truncateText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString l79(79, QLatin1Char('x'));
    const QString l400(400, QLatin1Char('y'));
    const QString l500(500, QLatin1Char('z'));
    QTest::newRow("short line") << l79 << l79;
    QTest::newRow("six lines") << "a\nb\nc\nd\ne\nf" << "a\nb\nc\nd\ne...";
    QTest::newRow("five lines") << "a\nb\nc\nd\ne" << "a\nb\nc\nd\ne...";
    QTest::newRow("six lines, final line feed") << "a\nb\nc\nd\ne\nf\n" << "a\nb\nc\nd\ne...\n";
    QTest::newRow("500 characters") << l500 << l500.left(401) + "...";
    QTest::newRow("400 characters") << l400 << l400 + "...";
    QTest::newRow("only dots") << "  ...  " << "See Details.";
    QTest::newRow("empty") << "" << "";
}

void TestExceptionHandler::truncateText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ExceptionHandler::truncateText(text, 5, 80), expected);
}

void TestExceptionHandler::messagesOfEmptyList()
{
    Exception none(QStringLiteral("5025"), QStringList());
    QCOMPARE(ExceptionHandler::firstMessage(none), QString());
    QCOMPARE(ExceptionHandler::lastMessage(none), QString());
    Exception two(QStringLiteral("5025"), QStringList{QStringLiteral("outer"), QStringLiteral("inner")});
    QCOMPARE(ExceptionHandler::firstMessage(two), QStringLiteral("outer"));
    QCOMPARE(ExceptionHandler::lastMessage(two), QStringLiteral("inner"));

    // An exception without messages still gets its one message.
    ShowErrorRecorder handler(false);
    handler.handleException(&none);
    QCOMPARE(handler.shown.size(), 1);
    QCOMPARE(handler.shown.first().details, QString());
}

void TestExceptionHandler::wrapperLinkIsEscaped()
{
    Exception e(QStringLiteral("5016"), QStringList());
    e.setRunOutput(QStringLiteral("Invalid launcher : mpiexec_morvane"));
    ShowErrorRecorder handler(true);
    ExceptionHandler::ExceptionUiInfo info;
    QVERIFY(handler.parseMpcWrapperError(5016, e, info));
    QCOMPARE(info.type, 1);
    QVERIFY(info.htmlMessage.contains(QStringLiteral("<a href=\"%1\">here</a>")
                                          .arg(ExceptionHandler::mpcWrapperDownloadAddress().toHtmlEscaped())));
    QVERIFY(info.htmlMessage.endsWith(
        QLatin1String(" and copy it into the <tt>bin/mpcrun_opt/</tt> directory of your MPC installation.")));

    ExceptionHandler::ExceptionUiInfo other;
    QVERIFY(!handler.parseMpcWrapperError(5017, e, other));
    e.setRunOutput(QStringLiteral("invalid launcher : mpiexec_morvane"));  // case matters
    QVERIFY(!handler.parseMpcWrapperError(5016, e, other));
    QCOMPARE(other.type, 4);
}

void TestExceptionHandler::codeLists()
{
    QCOMPARE(ExceptionHandler::primaryCriticalCodes(),
             (QList<int>{1054, 1030, 1035, 1046, 1045, 1040, 3030, 3023, 1059}));
    QCOMPARE(ExceptionHandler::secondaryCriticalCodes(), (QList<int>{4031, 4026, 4016, 16003, 16019, 5034, 3017}));
    QCOMPARE(ExceptionHandler::reportPriorityCodes(),
             (QList<int>{5100, 4033, 3029, 16013, 16012, 16017, 5041, 5016, 5086, 5062, 16004, 16002, 16005}));
    QVERIFY(ExceptionHandler::isCriticalCode(1059));
    QVERIFY(ExceptionHandler::isCriticalCode(16019));
    QVERIFY(!ExceptionHandler::isCriticalCode(5100));
    QVERIFY(ExceptionHandler::isReportPriorityCode(5100));
    QVERIFY(!ExceptionHandler::isReportPriorityCode(1054));
}

void TestExceptionHandler::consoleOutput_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("withRanks");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("expected");

    const QString r = ranks(0, 3).toString();
    QTest::newRow("warning") << 2 << false << "disk low" << "" << "" << "Warning: disk low\n";
    QTest::newRow("fatal from ranks") << 1 << true << "lost" << "" << "more"
                                      << QStringLiteral("[%1]: Fatal Error: lost\nmore\n").arg(r);
    QTest::newRow("plain from ranks") << 3 << true << "note" << "" << "" << QStringLiteral("[%1]: note\n").arg(r);
    QTest::newRow("consideration") << 5 << false << "try this" << "" << "" << "Consideration: try this\n";
    QTest::newRow("rich text only") << 3 << false << "" << "<p>one<br>two <tt>x</tt></p>" << ""
                                    << "one\ntwo x\n";
}

void TestExceptionHandler::consoleOutput()
{
    QFETCH(int, type);
    QFETCH(bool, withRanks);
    QFETCH(QString, message);
    QFETCH(QString, html);
    QFETCH(QString, details);
    QFETCH(QString, expected);

    Exception e(QStringLiteral("5000"), QStringList());
    if (withRanks)
        e.setProcesses(ranks(0, 3));
    ExceptionHandler::ExceptionUiInfo info;
    info.type = type;
    info.message = message;
    info.htmlMessage = html;
    info.details = details;

    ConsoleExceptionHandler handler;
    QVERIFY(!handler.interactive());
    const QByteArray printed = TestSupport::captureStderr([&] {
        if (html.isEmpty())
            handler.showError(e, info);
        else
            handler.showErrorWithDetails(e, info);
    });
    QCOMPARE(QString::fromLocal8Bit(printed).trimmed(), expected.trimmed());
    QVERIFY(printed.endsWith('\n'));
}

void TestExceptionHandler::stringHandler()
{
    StringExceptionHandler handler(false);
    StringExceptionHandlerInterface *face = qobject_cast<StringExceptionHandlerInterface *>(&handler);
    QVERIFY(face);
    QVERIFY(handler.qt_metacast("StringExceptionHandlerInterface"));
    QCOMPARE(face->typeText(), QString());
    QCOMPARE(face->message(), QString());

    Exception e(QStringLiteral("12345"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
    e.setProcesses(ranks(1, 1));
    face->handleException(&e);
    // Unattended: the internal error comes as a warning.
    QCOMPARE(face->typeText(), QStringLiteral("warning"));
    QCOMPARE(face->message(),
             QStringLiteral("Internal error: 12345\nIf you can reproduce this problem, contact support at %1.")
                 .arg(QLatin1String(ProductInfo::supportContact)));
    QCOMPARE(face->details(), QStringLiteral("a\nb"));
    QCOMPARE(face->processes(), ranks(1, 1));

    StringExceptionHandler critical(true);
    critical.handleException(&e);
    QCOMPARE(critical.typeText(), QStringLiteral("critical"));

    ExceptionHandler::ExceptionUiInfo info;
    info.type = 3;
    info.htmlMessage = QStringLiteral("<p>see <b>this</b></p>");
    critical.showErrorWithDetails(e, info);
    QCOMPARE(critical.typeText(), QString());
    QCOMPARE(critical.message(), QStringLiteral("see this"));

    QCOMPARE(face->primaryCriticalCodes(), ExceptionHandler::primaryCriticalCodes());
    QCOMPARE(face->secondaryCriticalCodes(), ExceptionHandler::secondaryCriticalCodes());
    QCOMPARE(face->reportPriorityCodes(), ExceptionHandler::reportPriorityCodes());
    QVERIFY(face->isCriticalCode(4031));
    QVERIFY(face->isReportPriorityCode(16005));
}

CORVETH_TEST_GUILESS_MAIN(TestExceptionHandler)
#include "tst_exceptionhandler.moc"
