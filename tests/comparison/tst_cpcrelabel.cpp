// Using a comparison's values as the processes' new ranks: which tables
// label every process once with a non-negative integer, and the road from
// the window's button to the backend's renumbering.

#include "comparisontesting.h"

#include "testmain.h"

#include <QAction>
#include <QSignalSpy>
#include <QtTest>

using namespace ComparisonTesting;

namespace {

// "value:ranks" pairs separated by ";", as rows of the table.
QList<CPCVariableData> rowsOf(const QString &text)
{
    QList<CPCVariableData> rows;
    for (const QString &pair : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = pair.split(QLatin1Char(':'));
        rows << CPCVariableData{parts.at(0), ProcessSet(parts.at(1)), PointerNotPointer};
    }
    return rows;
}

QString mapText(const QMap<int, int> &map)
{
    QStringList pairs;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        pairs << QStringLiteral("%1>%2").arg(it.key()).arg(it.value());
    return pairs.join(QLatin1Char(' '));
}

const QString alreadyUsing = QStringLiteral(" is already using the values below to label each process.");

} // namespace

class TestCPCRelabel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_session = std::make_unique<ComparisonSession>(4);
    }
    void cleanupTestCase()
    {
        m_session.reset();
    }

    void rankMaps_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("map");
        QTest::addColumn<QString>("reason");
        const QString notUnique = QStringLiteral("The values are not unique to each process.");
        const QString notInteger = QStringLiteral("At least one of the values below isn't a positive integer.");
        QTest::newRow("no rows") << "" << "" << QString();
        QTest::newRow("shared value") << "5:0-1;6:2-3" << "" << notUnique;
        QTest::newRow("negative") << "-1:0;1:1;2:2;3:3" << "" << notInteger;
        QTest::newRow("not a number") << "abc:0" << "" << notInteger;
        QTest::newRow("one process twice") << "2:0;3:0" << "" << notUnique;
        QTest::newRow("same labels") << "0:0;1:1;2:2;3:3" << "" << alreadyUsing;
        QTest::newRow("reversed") << "3:0;2:1;1:2;0:3" << "0>3 1>2 2>1 3>0" << QString();
        QTest::newRow("zero is a label") << "0:1;1:0" << "0>1 1>0 2>2 3>3" << QString();
        QTest::newRow("outside label taken") << "2:0;3:1" << ""
                                             << "At least one of the values below conflicts with the label of a "
                                                "process outside this group.";
    }

    void rankMaps()
    {
        QFETCH(QString, rows);
        QFETCH(QString, map);
        QFETCH(QString, reason);
        QString found;
        const QMap<int, int> result = CPCActor::rankMap(rowsOf(rows), &found);
        QCOMPARE(mapText(result), map);
        if (reason == alreadyUsing)
            QVERIFY2(found.endsWith(reason), qPrintable(found));
        else
            QCOMPARE(found, reason);
    }

    // The Use-as button on a table whose process lists may be shortened:
    // everything is fetched again, then the backend is told the new
    // numbering and the processes carry their new ranks.
    void theButtonRelabelsAfterARefetch()
    {
        ComparisonSession &s = *m_session;
        int mark = s.mark();
        s.compare(QStringLiteral("4 - rank - 1"));
        const QList<SentText> first = s.sentSince(mark, QStringLiteral("evaluate expression"));
        QCOMPARE(first.size(), 1);
        QCOMPARE(first.first().nodes, QStringLiteral("0-3"));
        QCOMPARE(parameters(first.first().text).value(QStringLiteral("full")), QStringLiteral("no"));
        QVERIFY(s.sentSince(mark, QStringLiteral("sample expression")).isEmpty());
        const QList<Held> values = {Held(QStringLiteral("3"), QStringLiteral("0")), Held(QStringLiteral("2"), QStringLiteral("1")),
                                    Held(QStringLiteral("1"), QStringLiteral("2")), Held(QStringLiteral("0"), QStringLiteral("3"))};
        s.reply(variablesReply(QStringLiteral("evaluate expression"), first.first().uid, QStringLiteral("0-3"), values, 4));
        QTRY_COMPARE(s.model()->rowCount(), 4);
        QVERIFY(s.window()->useAsRankAction()->isEnabled());

        mark = s.mark();
        QSignalSpy done(s.actor.get(), &CPCActor::comparisonDone);
        s.window()->useAsRankAction()->trigger();
        QCOMPARE(s.actor->pendingOperation(), QByteArray("assignNewRanks"));
        QTRY_COMPARE(s.sentSince(mark, QStringLiteral("evaluate expression")).size(), 1);
        const SentText all = s.sentSince(mark, QStringLiteral("evaluate expression")).first();
        QVERIFY(!parameters(all.text).contains(QStringLiteral("full")));
        s.reply(variablesReply(QStringLiteral("evaluate expression"), all.uid, QStringLiteral("0-3"), values));
        QTRY_COMPARE(s.sentSince(mark, QStringLiteral("remap node ids")).size(), 1);
        QVERIFY(s.boxes.isEmpty());
        const QString remap = s.sentSince(mark, QStringLiteral("remap node ids")).first().text;
        QVERIFY2(remap.contains(QLatin1String("<nodeid old=\"0\" new=\"3\"/>")), qPrintable(remap));
        QCOMPARE(vprocessAt(0)->rank(), 3);
        QVERIFY(s.window()->useAsRankAction()->toolTip().endsWith(alreadyUsing));
        QVERIFY(!s.window()->useAsRankAction()->isEnabled());
        QVERIFY(s.window()->createGroupsAction()->isEnabled());
    }

private:
    std::unique_ptr<ComparisonSession> m_session;
};

CORVETH_TEST_MAIN(TestCPCRelabel)
#include "tst_cpcrelabel.moc"
