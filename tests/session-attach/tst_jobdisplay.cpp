// The summary of a job found by an attach scan: the folded host list, the
// processes per node, the title, the labels' rich text, and the entries of
// a job by rank, also for a job of ten thousand hosts.

#include "testmain.h"

#include "debugger/gui/sessiondialogs/jobdisplay.h"

#include <QLabel>
#include <QtTest>

namespace {

// Going through a set drops the order and the duplicates of the list, so the order of the names in
// a folded text is the work of compressHostNames alone.
QSet<QString> names(const QStringList &list)
{
    return QSet<QString>(list.begin(), list.end());
}

// Ranks run on from host to host in the map's key order, and each pid is 100 plus the rank. With
// {a: 2, b: 1} host a gets ranks 0 and 1, host b gets rank 2, the pids are 100 to 102 and
// numProcesses is 3.
AttachJob jobOn(const QMap<QString, int> &processesPerHost, const QString &application = "/work/bin/solver")
{
    AttachJob job;
    job.application = application;
    int rank = 0;
    for (auto it = processesPerHost.constBegin(); it != processesPerHost.constEnd(); ++it) {
        job.hosts.insert(it.key());
        for (int i = 0; i < it.value(); ++i, ++rank)
            job.processes << ProcTableEntry(100 + rank, 1, "solver", application, it.key(), QString(), rank);
    }
    job.numProcesses = rank;
    return job;
}

} // namespace

class TestJobDisplay : public QObject
{
    Q_OBJECT

private slots:
    void hostFolding_data()
    {
        QTest::addColumn<QStringList>("hosts");
        QTest::addColumn<QString>("text");

        QTest::addRow("range") << QStringList{"node1", "node2", "node3", "node4"} << "node1-4";
        QTest::addRow("too few to fold") << QStringList{"node2", "node1"} << "node1, node2";
        QTest::addRow("other names first") << QStringList{"node1", "login", "node3", "node4", "node2"}
                                           << "login, node1-4";
        // Only the last run of digits counts as the number; the 1 of rack1 stays in the prefix. 7,
        // 8 and 9 fold to 7-9, and 11 follows after a bare comma because it shares the prefix but
        // leaves a gap.
        QTest::addRow("prefix up to the last digits")
            << QStringList{"rack1-node7", "rack1-node8", "rack1-node9", "rack1-node11"} << "rack1-node7-9,11";
        // Zero-padded numbers keep their width and fold only with their own
        // width, so every name in the text exists.
        QTest::addRow("leading zeros") << QStringList{"cn007", "cn008", "cn009", "cn010", "cn7", "cn8", "cn9"}
                                       << "cn7-9, cn007-010";
        // 100 and 101 have no leading zero but are three digits wide like 098 and 099, so all four
        // make one range.
        QTest::addRow("plain number of a padded width") << QStringList{"n098", "n099", "n100", "n101"}
                                                        << "n098-101";
        QTest::addRow("widths apart") << QStringList{"n01", "n02", "n03", "n001", "n002", "n003"}
                                      << "n01-03, n001-003";
        // A name of digits only has no prefix to share, and eleven digits exceed a 32-bit integer.
        // Both names are listed whole, ahead of the folded group.
        QTest::addRow("digits only and too long to read")
            << QStringList{"42", "n99999999999", "a1", "a2", "a3"} << "42, n99999999999, a1-3";
        QTest::addRow("none") << QStringList{} << "";
    }
    void hostFolding()
    {
        QFETCH(QStringList, hosts);
        QFETCH(QString, text);
        QCOMPARE(JobDisplay::compressHostNames(names(hosts)), text);
    }

    void elision_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("elided");
        const QString eighty = QString(39, 'a') + ", " + QString(39, 'b'); // 80 characters
        QTest::addRow("80 stays") << eighty << eighty;
        // The text is 81 characters long and its comma is at index 39. The cut drops the comma and
        // all that follows it.
        QTest::addRow("81 cut at the comma") << eighty + 'b' << QString(39, 'a') + "...";
        // Keeping the 78 characters before the comma would give 81 with the dots, so nothing but
        // the dots is left. The next row, with the comma at 77, comes to exactly 80.
        QTest::addRow("no comma before 78") << QString(78, 'x') + ",yyy" << "...";
        QTest::addRow("comma at 77") << QString(77, 'x') + ",yyy" << QString(77, 'x') + "...";
    }
    void elision()
    {
        QFETCH(QString, text);
        QFETCH(QString, elided);
        QCOMPARE(JobDisplay::elideHostList(text), elided);
    }

    void processesPerNode_data()
    {
        QTest::addColumn<QVariantMap>("perHost");
        QTest::addColumn<QString>("text");
        QTest::addRow("even") << QVariantMap{{"a", 4}, {"b", 4}} << "<strong>4</strong>";
        QTest::addRow("three with 4, one with 8")
            << QVariantMap{{"a", 4}, {"b", 4}, {"c", 4}, {"d", 8}}
            << "<strong>4</strong> on 3 nodes, <strong>8</strong> on 1 node";
        // The commonest count comes first: 4, on two nodes. 6 and 2 are tied at one node each, and
        // there the larger count goes first.
        QTest::addRow("most common between")
            << QVariantMap{{"a", 2}, {"b", 4}, {"c", 4}, {"d", 6}}
            << "<strong>4</strong> on 2 nodes, <strong>6</strong> on 1 node, <strong>2</strong> on 1 node";
    }
    void processesPerNode()
    {
        QFETCH(QVariantMap, perHost);
        QFETCH(QString, text);
        QMap<QString, int> counts;
        for (auto it = perHost.constBegin(); it != perHost.constEnd(); ++it)
            counts.insert(it.key(), it.value().toInt());
        JobDisplay display(nullptr, jobOn(counts));
        QCOMPARE(display.processesPerNodeText(), text);
    }

    void titleAndLabels()
    {
        // The host name holds the characters that rich text treats specially, so a label that did
        // not escape it would show different text.
        AttachJob job = jobOn({{"n<1>&", 1}});
        job.label = "queued";
        JobDisplay display(nullptr, job);
        QCOMPARE(display.title(), QStringLiteral("solver (1 process on 1 node) [queued]"));
        // findChildren gives the labels in the order they were added to their parent, and the
        // indexes below depend on that order.
        const QList<QLabel *> labels = display.findChildren<QLabel *>();
        QCOMPARE(labels.size(), 4);
        QCOMPARE(labels.at(0)->text(), QStringLiteral("Application: /work/bin/<strong>solver</strong>"));
        QCOMPARE(labels.at(1)->text(), QStringLiteral("Number of processes: <strong>1</strong>"));
        // Host names are text, not markup.
        QCOMPARE(labels.at(3)->text(), QStringLiteral("Nodes used: <strong>1</strong> (n&lt;1&gt;&amp;)"));
        QVERIFY(labels.at(3)->wordWrap());

        // Without a slash in the application there is no directory part, so the whole name is
        // bold. The label escapes it, while the title is plain text and keeps it as it is.
        JobDisplay bare(nullptr, jobOn({{"a", 2}, {"b", 2}}, "a<b>"));
        QCOMPARE(bare.title(), QStringLiteral("a<b> (4 processes on 2 nodes)"));
        QCOMPARE(bare.findChildren<QLabel *>().first()->text(), QStringLiteral("Application: <strong>a&lt;b&gt;</strong>"));
    }

    void entriesForRanks()
    {
        // Three entries at positions 0, 1 and 2 with ranks 5, -6 and 0; a negative rank makes the
        // middle one unranked.
        AttachJob job;
        job.processes << ProcTableEntry(10, 1, "p", "e", "h", "", 5) << ProcTableEntry(11, 1, "p", "e", "h", "", -6)
                      << ProcTableEntry(12, 1, "p", "e", "h", "", 0);
        // Reduces a list to its pids in order, so one comparison checks both which entries were
        // chosen and where they stand. A rank without an entry shows as -1.
        auto pids = [](const AttachList &list) {
            QList<int> result;
            for (const ProcTableEntry &entry : list)
                result << entry.pid();
            return result;
        };
        // As many ranks as entries: every entry, whatever the ranks.
        QCOMPARE(pids(job.entriesForRanks(ProcessSet(QStringLiteral("7-9")))), (QList<int>{10, 11, 12}));
        // The unranked entry stands at its position (1); a later rank 0
        // replaces nothing else; rank 3 has no entry.
        QCOMPARE(pids(job.entriesForRanks(ProcessSet(QStringLiteral("0-1,3,5")))), (QList<int>{12, 11, -1, 10}));
    }

    // Ten thousand hosts of one job: both stay quick and correct.
    void tenThousandHosts()
    {
        AttachJob job;
        QStringList hosts;
        for (int i = 0; i < 10000; ++i) {
            const QString host = QStringLiteral("cn%1").arg(i + 1, 5, 10, QLatin1Char('0'));
            hosts << host;
            job.hosts.insert(host);
            // Ranks run against the order of the list: position i holds rank 9999 - i and pid 1000
            // + i. Taking entries by position instead of by rank would therefore give wrong pids.
            job.processes << ProcTableEntry(1000 + i, 1, "p", "e", host, "", 9999 - i);
        }
        job.numProcesses = 10000;
        // One host is missing from the middle.
        job.hosts.remove("cn05000");
        QCOMPARE(JobDisplay::compressHostNames(job.hosts), QStringLiteral("cn00001-04999,05001-10000"));

        // Half of the ranks are asked for, so the rule for as many ranks as entries does not
        // apply. Rank 0 is at position 9999, pid 10999, and rank 4999 is at position 5000, pid
        // 6000.
        const AttachList some = job.entriesForRanks(ProcessSet(QStringLiteral("0-4999")));
        QCOMPARE(some.size(), 5000);
        QCOMPARE(some.first().pid(), 1000 + 9999);
        QCOMPARE(some.last().pid(), 1000 + 5000);
    }
};

CORVETH_TEST_MAIN(TestJobDisplay)
#include "tst_jobdisplay.moc"
