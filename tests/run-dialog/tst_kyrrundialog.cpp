// The debugger's run dialog: CUDA and ROCm exclude each other, CUDA with
// memory debugging asks for a library with thread support, a run-settings
// map sets the memory-debugging settings, and the memory-debugging summary
// tells them.

#include "common/optionnames.h"
#include "common/processset.h"
#include "config/kyrconfig.h"
#include "debugger/gui/sessiondialogs/kyrrundialog.h"
#include "gui/maingui.h"
#include "libs/util-gui/detailswidget.h"
#include "portal/portal.h"
#include "sampletool.h"
#include "testmain.h"
#include "testsupport.h"

#include <QtTest>

#include <memory>

using namespace TestSupport;

class TestKyrRunDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cudaAndRocmExcludeEachOther();
    void memoryLanguageWithCuda_data();
    void memoryLanguageWithCuda();
    void runSettingsMap_data();
    void runSettingsMap();
    void memoryDebuggingSummary_data();
    void memoryDebuggingSummary();

private:
    DetailsWidget *section(const char *name) const
    {
        return m_dialog->findChild<DetailsWidget *>(QLatin1String(name));
    }

    std::unique_ptr<TemporaryHome> m_home;
    SampleTool m_tool{QStringLiteral("kyr")};
    std::unique_ptr<KyrConfig> m_config;
    std::unique_ptr<KyrRunDialog> m_dialog;
    QList<KyrRun::MessageRequest> m_asked;
};

void TestKyrRunDialog::initTestCase()
{
    m_home = std::make_unique<TemporaryHome>();
    QVERIFY(Portal::instance());
    m_tool.asDebugger();
    MorvaneTool::setCurrent(&m_tool);
}

void TestKyrRunDialog::init()
{
    m_config = std::make_unique<KyrConfig>(m_home->path() + QStringLiteral("/system.conf"),
                                           m_home->path() + QStringLiteral("/user.conf"));
    m_dialog = std::make_unique<KyrRunDialog>(nullptr, nullptr);
    m_dialog->readConfig();
    QVERIFY(!section("memoryDebuggingDetailsWidget")->isChecked());
    m_asked.clear();
    m_dialog->setMessageFunction([this](const KyrRun::MessageRequest &request) {
        m_asked << request;
        return int(QMessageBox::Cancel);
    });
}

void TestKyrRunDialog::cleanup()
{
    m_dialog.reset();
    m_config.reset();
}

void TestKyrRunDialog::cudaAndRocmExcludeEachOther()
{
    DetailsWidget *cuda = section("cudaDetailsWidget");
    DetailsWidget *rocm = section("rocmDetailsWidget");
    cuda->setChecked(true);
    rocm->setChecked(true);
    QVERIFY(!cuda->isChecked());
    QCOMPARE(rocm->additionalSummaryText(), QStringLiteral("This option cannot be used alongside CUDA."));
    cuda->setChecked(true);
    QVERIFY(!rocm->isChecked());
    QVERIFY(rocm->additionalSummaryText().isEmpty());
}

// Memory debugging is checked first, then CUDA; the question is answered
// Cancel.
void TestKyrRunDialog::memoryLanguageWithCuda_data()
{
    QTest::addColumn<QString>("preload");
    QTest::addColumn<bool>("asked");
    QTest::newRow("C++ without threads") << "dmallocxx" << true;
    QTest::newRow("C without threads") << "dmalloc" << true;
    QTest::newRow("with threads") << "dmallocth" << false;
    QTest::newRow("no preload") << "" << false;
}

void TestKyrRunDialog::memoryLanguageWithCuda()
{
    QFETCH(QString, preload);
    QFETCH(bool, asked);
    m_config->setMemoryDebuggingPreload(preload);
    QCOMPARE(m_config->memoryDebuggingPreload(), preload);
    DetailsWidget *memory = section("memoryDebuggingDetailsWidget");
    DetailsWidget *cuda = section("cudaDetailsWidget");
    memory->setChecked(true);
    cuda->setChecked(true);
    QCOMPARE(m_asked.size(), asked ? 1 : 0);
    QVERIFY(memory->isChecked());
    // Cancel gives up the section whose check started the question.
    QCOMPARE(cuda->isChecked(), !asked);
    if (asked) {
        QVERIFY(m_asked.at(0).text.contains(QLatin1String("cannot be used with CUDA")));
        QVERIFY(m_asked.at(0).text.contains(QLatin1String("please change the 'Language' in the")));
        QCOMPARE(m_asked.at(0).buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(m_asked.at(0).defaultButton, QMessageBox::Cancel);
        QCOMPARE(m_asked.at(0).title, m_tool.productName());
    }
}

void TestKyrRunDialog::runSettingsMap_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<bool>("memoryDebugging");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("guardPages");
    QTest::addColumn<QString>("ranks");

    const QString before = QStringLiteral("check-guard-bottom,guard-pages=4");
    QTest::newRow("guard pages on") << QVariantMap{{"memdebug", true}, {"guard_pages", true}} << true << "low"
                                    << "check-guard-top,guard-pages=1" << "0-9";
    QTest::newRow("guard pages off") << QVariantMap{{"memdebug", true}, {"guard_pages", false}} << true << "low"
                                     << "off" << "0-9";
    QTest::newRow("settings without memdebug are ignored")
        << QVariantMap{{"mem_setting", "high"}, {"guard_pages", true}, {"mem_subset", "0-3"}} << false << "low"
        << before << "0-9";
    QTest::newRow("level, interval and ranks")
        << QVariantMap{{"memdebug", "1"}, {"mem_setting", "high"}, {"mem_interval", 5}, {"mem_subset", "0-3,7"}}
        << true << "high" << before << "0-3,7";
}

void TestKyrRunDialog::runSettingsMap()
{
    QFETCH(QVariantMap, settings);
    QFETCH(bool, memoryDebugging);
    QFETCH(QString, level);
    QFETCH(QString, guardPages);
    QFETCH(QString, ranks);
    m_config->setMemoryDebuggingSetting(QStringLiteral("low"));
    m_config->setMemoryDebuggingGuardPageOptions(QStringLiteral("check-guard-bottom,guard-pages=4"));
    m_config->setMemoryDebuggingSubset(ProcessRankSet(QStringLiteral("0-9")));
    m_dialog->applyRunSettings(settings);
    QCOMPARE(section("memoryDebuggingDetailsWidget")->isChecked(), memoryDebugging);
    QCOMPARE(m_config->memoryDebuggingSetting(), level);
    QCOMPARE(m_config->memoryDebuggingGuardPageOptions(), guardPages);
    QCOMPARE(m_config->memoryDebuggingSubset().toString(), ranks);
    if (settings.contains(QStringLiteral("mem_interval")) && memoryDebugging)
        QCOMPARE(m_config->memoryDebuggingInterval(), 5);
}

void TestKyrRunDialog::memoryDebuggingSummary_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("guardPages");
    QTest::addColumn<QString>("ranks");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("backtraces");
    QTest::addColumn<QString>("summary");

    QTest::newRow("all ranks, no guard pages")
        << "runtime" << "off" << "" << 0 << false << "<b>Memory Debugging:</b> Fast / Balanced, No guard pages";
    QTest::newRow("one page before, ranks 0-3")
        << "low" << "check-guard-bottom,guard-pages=1" << "0-3" << 0 << false
        << "<b>Memory Debugging:</b> Balanced, 1 guard page before, Processes: 0-3";
    QTest::newRow("pages after, backtraces, interval")
        << "custom:check-heap" << "check-guard-top,guard-pages=3" << "" << 100 << true
        << "<b>Memory Debugging:</b> Custom, 3 guard pages after, Backtraces, Interval: 100";
}

void TestKyrRunDialog::memoryDebuggingSummary()
{
    QFETCH(QString, level);
    QFETCH(QString, guardPages);
    QFETCH(QString, ranks);
    QFETCH(int, interval);
    QFETCH(bool, backtraces);
    QFETCH(QString, summary);
    DetailsWidget *memory = section("memoryDebuggingDetailsWidget");
    m_dialog->updateMemoryDebuggingSummaryText();
    QCOMPARE(memory->summaryText(), QStringLiteral("<b>Memory Debugging</b>"));

    memory->setChecked(true);
    m_config->setMemoryDebuggingPreload(QString());
    m_config->setMemoryDebuggingSetting(level);
    m_config->setMemoryDebuggingGuardPageOptions(guardPages);
    m_config->setMemoryDebuggingSubset(ranks.isEmpty() ? ProcessConstants::allRanks : ProcessRankSet(ranks));
    m_config->setMemoryDebuggingInterval(interval);
    m_config->setMemoryDebuggingBacktracesEnabled(backtraces);
    // The configuration reports its changes from the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(memory->summaryText(), summary, 10000);
}

CORVETH_TEST_MAIN(TestKyrRunDialog)
#include "tst_kyrrundialog.moc"
