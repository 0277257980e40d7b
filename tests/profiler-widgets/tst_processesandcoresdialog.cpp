/*
 * Checks the texts that the dialog derives from its process, node and core counts, and its
 * explanation of the recorded cores. The tests feed the setters and read the labels by object
 * name, so renaming a widget in the dialog breaks them. Totals follow from processes times cores
 * per process and are updated whenever one of the two changes. The explanation combines several
 * setters, so it is read after the last of them.
 */
#include "profiler/gui/widgets/processesandcoresdialog.h"
#include "testmain.h"
#include "testsupport.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

using TestSupport::namedChild;

class ProcessesAndCoresDialogTest : public QObject
{
    Q_OBJECT

    static QString text(ProcessesAndCoresDialog &dialog, const char *name)
    {
        // Looks the label up on every call, so the text is the current one.
        return namedChild<QLabel>(&dialog, name)->text();
    }

private slots:
    void showsTheCounts()
    {
        ProcessesAndCoresDialog dialog;
        QSignalSpy help(&dialog, &ProcessesAndCoresDialog::launchAssistant);
        // Only the file name is shown, and its angle brackets must be escaped because the label
        // holds HTML.
        dialog.setProgramName(QStringLiteral("/home/user/bin/a<b>.out"));
        dialog.setNumProcesses(3);
        // Zero means that the node count is unknown, so a question mark and an explanation replace
        // the number.
        dialog.setNumNodes(0);
        dialog.setCoresPerProcess(4);
        QCOMPARE(text(dialog, "mTextHeaderAndTarget"),
                 QStringLiteral("Performance data for <tt>a&lt;b&gt;.out</tt> is being shown for:"));
        QCOMPARE(text(dialog, "mTextNodesValue"), QStringLiteral("?"));
        QCOMPARE(text(dialog, "mTextNodesLabel"), QStringLiteral("Node count unavailable in pre-Orq 4.3 data files"));
        QCOMPARE(text(dialog, "mTextProcessesLabel"), QStringLiteral("processes"));
        // 3 processes with 4 cores each.
        QCOMPARE(text(dialog, "mTextCoresValue"), QStringLiteral("12"));
        QCOMPARE(text(dialog, "mTextCoresLabel"), QStringLiteral("cores"));
        QCOMPARE(text(dialog, "mTextCoresPerProcessLabel"), QStringLiteral(" cores per process)"));

        // A value above the maximum raises it; a lower maximum then brings
        // the value and the totals down with it.
        auto *spin = namedChild<QSpinBox>(&dialog, "mSpinCoresPerProc");
        dialog.setCoresPerProcess(1200);
        QCOMPARE(spin->maximum(), 1200);
        dialog.setMaxCoresPerProcess(2);
        QCOMPARE(dialog.coresPerProcess(), 2);
        // The 1200 was cut to 2 by the new maximum, so the total is 3 times 2.
        QCOMPARE(text(dialog, "mTextCoresValue"), QStringLiteral("6"));

        // Counts of one switch the labels to the singular.
        dialog.setNumProcesses(1);
        dialog.setNumNodes(1);
        dialog.setCoresPerProcess(1);
        QCOMPARE(text(dialog, "mTextProcessesLabel"), QStringLiteral("process"));
        QCOMPARE(text(dialog, "mTextNodesLabel"), QStringLiteral("node"));
        QCOMPARE(text(dialog, "mTextCoresLabel"), QStringLiteral("core"));
        QCOMPARE(text(dialog, "mTextCoresPerProcessLabel"), QStringLiteral(" core per process)"));

        // The dialog opens no help itself; it emits a signal that carries the page to show.
        namedChild<QPushButton>(&dialog, "helpButton")->click();
        QCOMPARE(help.count(), 1);
        QCOMPARE(help.at(0).at(0).toString(),
                 QStringLiteral("orq/processes_and_cores_view/index.html#processes-and-cores-window"));
    }

    // The maximum decides whether the closing hint appears: the rows with 8 have it, while those
    // with 1 leave nothing to change and go without.
    void explainsTheRecordedCores_data()
    {
        QTest::addColumn<double>("recorded");
        QTest::addColumn<int>("configured");
        QTest::addColumn<int>("logical");
        QTest::addColumn<int>("physical");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("guess");
        const QString hint = "You can show data for more or fewer cores per process by changing the value above. ";
        const QString noPhysical = "<p>Each node has at most <b>16</b> logical cores. This system does not report the "
                                   "number of physical cores available.";
        // A fractional count gets a tilde and three decimals in the system's number format, so the
        // expected text is built with the same locale. A physical count of 0 means that it was not
        // reported.
        QTest::newRow("fractional") << 3.5 << 4 << 16 << 0 << 8
                                    << noPhysical + "<p>Data was recorded for <b>~" + QLocale::system().toString(3.5, 'f', 3)
                                           + "</b> cores per process, but it appears the application was configured to "
                                             "use <b>4</b> cores simultaneously. "
                                           + hint;
        // More logical than physical cores, 16 against 8, is explained by hyperthreading. Recorded
        // and configured counts agree, so the remark about the configuration is left out.
        QTest::newRow("as configured") << 4.0 << 4 << 16 << 8 << 8
                                       << "<p>Each node has at most <b>8</b> physical cores, increased to <b>16</b> "
                                          "logical cores by hyperthreading.<p>Data was recorded for <b>4</b> cores per "
                                          "process. "
                                              + hint;
        // Equal logical and physical counts need no mention of hyperthreading. The configured
        // count of 1 takes the singular "core".
        QTest::newRow("configured for one") << 4.0 << 1 << 8 << 8 << 1
                                            << "<p>Each node has at most <b>8</b> physical cores.<p>Data was recorded "
                                               "for <b>4</b> cores per process, but it appears the application was "
                                               "configured to use <b>1</b> core. ";
        // Without a logical count the sentence about the node is dropped, even though 4 physical
        // cores are known.
        QTest::newRow("one core, no logical count") << 1.0 << 1 << 0 << 4 << 1
                                                    << "<p>Data was recorded for <b>1</b> core per process. ";
    }

    void explainsTheRecordedCores()
    {
        QFETCH(double, recorded);
        QFETCH(int, configured);
        QFETCH(int, logical);
        QFETCH(int, physical);
        QFETCH(int, maximum);
        ProcessesAndCoresDialog dialog;
        dialog.setNumProcesses(2);
        // Starting from 1 keeps the value within the smallest maximum used in the rows, so setting
        // the maximum next does not have to lower it.
        dialog.setCoresPerProcess(1);
        dialog.setMaxCoresPerProcess(maximum);
        dialog.setCoresPerNode(logical, physical);
        dialog.setRecordedCoresPerProcess(recorded);
        dialog.setConfiguredCoresPerProcess(configured);
        // Read only now, because the text depends on the node, recorded and configured counts
        // together.
        QTEST(text(dialog, "mTextGuess"), "guess");
    }
};

CORVETH_TEST_MAIN(ProcessesAndCoresDialogTest)
#include "tst_processesandcoresdialog.moc"
