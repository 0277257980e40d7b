// The list of all processes on its own: which row a process joins by its
// job key, and that the front end's own process is not listed.

#include "testmain.h"

#include "debugger/gui/control/attachprocessesmodel.h"

#include <QAbstractItemModelTester>
#include <QtTest>

namespace {

const qint64 ownPid = 4242;

ProcTableEntry process(const QString &host, int pid, const QString &jobKey = QString())
{
    return ProcTableEntry(pid, 1, QStringLiteral("p%1").arg(pid), QStringLiteral("/bin/p"), host, jobKey, -6);
}

// The listed rows by pid, children in brackets: "9[10 11] 12".
QString shape(const AttachProcessesModel &model)
{
    QStringList rows;
    for (int i = 0; i < model.topLevelCount(); ++i) {
        const int record = model.topLevelRecord(i);
        QString text = model.text(record, AttachProcessesModel::Pid);
        QStringList children;
        for (int c = 0; c < model.childCount(record); ++c)
            children << model.text(model.childRecord(record, c), AttachProcessesModel::Pid);
        if (!children.isEmpty())
            text += QLatin1Char('[') + children.join(QLatin1Char(' ')) + QLatin1Char(']');
        rows << text;
    }
    return rows.join(QLatin1Char(' '));
}

} // namespace

class TestAttachProcessesModel : public QObject
{
    Q_OBJECT

private slots:
    void jobRows_data()
    {
        QTest::addColumn<AttachList>("processes");
        QTest::addColumn<QString>("expected");
        const QString a = QStringLiteral("a");
        QTest::newRow("under the job's row") << AttachList{process(a, 9), process(a, 10, "a:9"), process(a, 11, "a:9")}
                                             << "9[10 11]";
        // The key names the row as "host:pid" with the pid written plainly.
        QTest::newRow("pid written otherwise")
            << AttachList{process(a, 9), process(a, 10, "a:09"), process(a, 11, "a:+9"), process(a, 12, "a:9 ")}
            << "9 10 11 12";
        QTest::newRow("host with colons")
            << AttachList{process("fe80::1", 9), process("fe80::1", 10, "fe80::1:9")} << "9[10]";
        QTest::newRow("same pid on another host") << AttachList{process(a, 9), process("b", 10, "b:9")} << "9 10";
        QTest::newRow("job row listed later") << AttachList{process(a, 10, "a:9"), process(a, 9)} << "9 10";
        QTest::newRow("not a host and pid")
            << AttachList{process(a, 9), process(a, 10, "[pals]9"), process(a, 11, "a:")} << "9 10 11";
        // The list has two levels: a row under a child stays top-level.
        QTest::newRow("job row is a child")
            << AttachList{process(a, 9), process(a, 10, "a:9"), process(a, 11, "a:10")} << "9[10] 11";
        QTest::newRow("own process")
            << AttachList{process("localhost", int(ownPid)), process(a, int(ownPid)), process("localhost", 7)}
            << "7 4242";
    }
    void jobRows()
    {
        QFETCH(AttachList, processes);
        QFETCH(QString, expected);
        AttachProcessesModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setProcesses(processes, ownPid, AttachProcessesModel::Pid, Qt::AscendingOrder);
        QCOMPARE(shape(model), expected);
        // Every listed row is shown before a filter runs.
        int shown = 0;
        for (int record = 0; record < model.recordCount(); ++record)
            shown += model.indexOf(record).isValid() ? 1 : 0;
        QCOMPARE(shown, model.recordCount());
        // The shown rows stay a well-formed tree through a filter and a sort.
        model.applyFilter(QStringLiteral("1"), true);
        model.sort(AttachProcessesModel::Name, Qt::DescendingOrder);
        model.applyFilter(QString(), false);
        QCOMPARE(model.rowCount(), model.topLevelCount());
    }
};

CORVETH_TEST_MAIN(TestAttachProcessesModel)
#include "tst_attachprocessesmodel.moc"
