// Group files and the session element "groups": the exact text written,
// reading it back into the same groups, what a load replaces and keeps,
// the lenient reading of odd contents, documents that are refused with the
// groups left as they were, and files that cannot be opened or written.

#include "groupbartesting.h"

#include "gui/groupcolours.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

namespace {

// The document as a text: without an encoding in its declaration. Files
// declare the UTF-8 they are written in.
QString document(const QString &children)
{
    // The children go in as they are, so a caller comparing saved text must supply the four-space
    // indentation and the line ends; texts that are only loaded may leave them out.
    return QStringLiteral("<?xml version=\"1.0\"?>\n<groups>\n%1</groups>\n").arg(children);
}

QString fileDocument(const QString &children)
{
    // Only the declaration differs between a saved file and the text of saveToString(), so one
    // string of children serves as the expectation for both.
    return document(children).replace(QLatin1String("<?xml version=\"1.0\"?>"),
                                      QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

QString groupText(const QString &name, const QColor &colour, const QString &ranks)
{
    // The colour is written as the decimal value of its 32-bit ARGB number: opaque red is
    // 0xFFFF0000 and so appears as 4294901760.
    return QStringLiteral("    <group>\n        <name>%1</name>\n        <color>%2</color>\n"
                          "        <processes>%3</processes>\n    </group>\n")
        .arg(name)
        .arg(colour.rgba())
        .arg(ranks);
}

void writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    // QVERIFY returns from this helper only: a failed open marks the test as failed, but the
    // calling function goes on. The file is flushed and closed when `file` goes out of scope.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

} // namespace

// Each test starts with a bar of eight processes, ranks 0 to 7, whose first row "All" is already
// there. rowsText() gives the bar's rows and groupsText() the model's groups; where both are
// compared, they must agree after a load.
class TestGroupFiles : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and again for each data row, so every case
    // begins with a new bar.
    void init() { m_bar.reset(new GroupBarSession(8)); }
    void cleanup() { m_bar.reset(); }

    void onlyTheFirstRowSavesTheCountersAlone()
    {
        // "All" has taken colour 1, which leaves the counter at 2. The row itself does not appear
        // as a group in the text.
        QCOMPARE(m_bar->bar->saveToString(),
                 document(QStringLiteral("    <colorcount>2</colorcount>\n    <viewmode>AutomaticView</viewmode>\n")));
    }

    void theTextWrittenAndReadBack()
    {
        KyrProcessGroupWidget *bar = m_bar->bar.get();
        bar->addGroup(QStringLiteral("Work"), ProcessRankSet(QStringLiteral("1-3,6")));
        // The last argument marks the row as automatically added. It uses up colour 3 although it
        // is not saved, so the next group gets colour 4 and the counter ends at 5.
        bar->addGroup(QStringLiteral("Odd"), ProcessRankSet(QStringLiteral("1,3,5")), true);
        bar->addGroup(QStringLiteral("Ünïcode"), ProcessRankSet(7));
        bar->setRanksChanged(true, QStringLiteral("rank * 2"));
        bar->setViewName(QStringLiteral("SummaryView"));
        const QString children = QStringLiteral("    <colorcount>5</colorcount>\n"
                                                "    <viewmode>SummaryView</viewmode>\n"
                                                "    <manual>rank * 2</manual>\n")
            + groupText(QStringLiteral("Work"), groupColor(2), QStringLiteral("1-3,6"))
            + groupText(QStringLiteral("Ünïcode"), groupColor(4), QStringLiteral("7"));
        const QString expected = document(children);
        QCOMPARE(bar->saveToString(), expected);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("groups.kgf"));
        QVERIFY(bar->saveGroupsFile(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Decoding the raw bytes as UTF-8 checks the encoding too: the name with umlauts would
        // come out differently if the file were written in another one.
        QCOMPARE(QString::fromUtf8(file.readAll()), fileDocument(children));

        // Another bar of the same session reads the same groups back; the
        // automatically added row is not in the file and stays out.
        m_bar.reset();
        // The old session must be gone by now: reset(new ...) builds the new object before
        // deleting the old one, and two sessions would briefly share the groups that
        // VProcessGroup::find() looks up.
        m_bar.reset(new GroupBarSession(8));
        QVERIFY(m_bar->bar->loadGroupsFile(path));
        const QStringList rows = {QStringLiteral("All=0-7"), QStringLiteral("Work=1-3,6"), QStringLiteral("Ünïcode=7")};
        QCOMPARE(m_bar->rowsText(), rows);
        QCOMPARE(GroupBarSession::groupsText(), rows);
        // The colours are compared by rgba() because == on QColor also compares the colour model
        // and 16-bit components, which the 32-bit number in the file cannot carry.
        QCOMPARE(m_bar->row(QStringLiteral("Work"))->getRowColor().rgba(), groupColor(2).rgba());
        QCOMPARE(VProcessGroup::find(QStringLiteral("Work"))->color().rgba(), groupColor(2).rgba());
        QCOMPARE(m_bar->row(QStringLiteral("Work"))->getRowColorHL().rgba(), lighterColor(groupColor(2)).rgba());
        QCOMPARE(KyrProcessGroupWidget::colourCounter(), 5);
        QCOMPARE(m_bar->bar->getViewName(), QStringLiteral("SummaryView"));
        QVERIFY(m_bar->bar->isRanksChanged());
        QCOMPARE(m_bar->bar->manualRanksExpression(), QStringLiteral("rank * 2"));
        // Saving what was loaded gives the same text again, so the order, colours, counter, view
        // and expression survive the round trip.
        QCOMPARE(m_bar->bar->saveToString(), expected);

        // Loading again replaces the groups: no numbered names arise.
        QVERIFY(m_bar->bar->loadGroupsFile(path));
        QCOMPARE(m_bar->rowsText(), rows);
        QCOMPARE(GroupBarSession::groupsText(), rows);
    }

    void aLoadReplacesTheGroupsAndKeepsOnlyTheSessionsRanks()
    {
        KyrProcessGroupWidget *bar = m_bar->bar.get();
        bar->addGroup(QStringLiteral("Old"), ProcessRankSet(2));
        // The spy is attached after "Old" was added, so the single signal counted below comes from
        // the load.
        QSignalSpy added(bar, &KyrProcessGroupWidget::processAdded);
        // With ranks 0 to 7, "Far" has no rank left and gets no row, "Near" shrinks from 6-12 to
        // 6-7, and "All" keeps 0-7 whatever the file says. Tag and attribute names match in any
        // case. In "ByRank" the name attribute goes before the text: 5 is taken instead of 0, 9 is
        // read instead of 1 and dropped, 4 is taken and 99 dropped, which leaves 4-5.
        const QString text = document(QStringLiteral("<colorcount>9</colorcount>"
                                                     "<group><name>Far</name><processes>8-20</processes></group>"
                                                     "<group><name>Near</name><processes>6-12</processes>"
                                                     "<color>4294901760</color></group>"
                                                     "<group><name>All</name><processes>3</processes></group>"
                                                     "<GROUP><Name>Mixed</Name><PROCESSES>0</PROCESSES></GROUP>"
                                                     "<group><name>ByRank</name>"
                                                     "<process name=\"5\">0</process><process NAME=\"9\">1</process>"
                                                     "<process>4</process><process>99</process></group>"));
        QVERIFY(bar->loadFromString(text));
        const QStringList rows = {QStringLiteral("All=0-7"), QStringLiteral("Near=6-7"), QStringLiteral("Mixed=0"),
                                  QStringLiteral("ByRank=4-5")};
        QCOMPARE(m_bar->rowsText(), rows);
        QCOMPARE(GroupBarSession::groupsText(), rows);
        QCOMPARE(added.count(), 1);
        // The colour read is opaque red; the counter takes the file's value.
        QCOMPARE(m_bar->row(QStringLiteral("Near"))->getRowColor(), QColor(255, 0, 0));
        // The counter stays at 9 although groups without a colour of their own follow it in the
        // file.
        QCOMPARE(KyrProcessGroupWidget::colourCounter(), 9);
        // The first process of the first row is selected.
        QCOMPARE(bar->currentGroupName(), QStringLiteral("All"));
        QCOMPARE(m_bar->row(QStringLiteral("All"))->getSelectedList(), ProcessRankSet(0));
    }

    void elementsBeforeAnyNameAreSkippedWithAWarning()
    {
        // Expected messages must be registered before the load, and QtTest fails the test if one
        // does not come. One belongs to the processes element and one to the color element that
        // stand before the name.
        QTest::ignoreMessage(QtWarningMsg, "KyrProcessGroupWidget::load : no group name");
        QTest::ignoreMessage(QtWarningMsg, "KyrProcessGroupWidget::load : no group name");
        QVERIFY(m_bar->bar->loadFromString(
            document(QStringLiteral("<group><processes>1</processes><color>1</color><name>Late</name>"
                                    "<processes>2</processes></group>"))));
        // Rank 1 stood before the name and is lost; rank 2 stood after it and is the group's only
        // process.
        QCOMPARE(m_bar->rowsText(), QStringList({QStringLiteral("All=0-7"), QStringLiteral("Late=2")}));
    }

    void theManualRanksMark_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("expression");
        QTest::newRow("yes") << "yes" << true << "";
        QTest::newRow("empty") << "" << true << "";
        QTest::newRow("no keeps the expression") << "no" << false << "before";
        QTest::newRow("an expression") << "8-rank" << true << "8-rank";
    }
    void theManualRanksMark()
    {
        QFETCH(QString, content);
        QFETCH(bool, changed);
        QFETCH(QString, expression);
        // Every case starts with the mark set and the expression "before". Otherwise "no" could
        // not show that only the mark is cleared, nor "yes" that the old expression is dropped.
        m_bar->bar->setRanksChanged(true, QStringLiteral("before"));
        QVERIFY(m_bar->bar->loadFromString(document(QStringLiteral("<Manual>%1</Manual>").arg(content))));
        QCOMPARE(m_bar->bar->isRanksChanged(), changed);
        QCOMPARE(m_bar->bar->manualRanksExpression(), expression);
    }

    void aOneProcessSessionReadsOnlyTheCounters()
    {
        m_bar.reset();
        m_bar.reset(new GroupBarSession(1));
        // The group would fit, since rank 0 exists, but with a single process no row is made from
        // it. The view mode is matched without regard to case and comes back as "DetailedView".
        QVERIFY(m_bar->bar->loadFromString(document(QStringLiteral(
            "<group><name>Work</name><processes>0</processes></group><colorcount>4</colorcount>"
            "<viewmode>detailedview</viewmode><manual>yes</manual>"))));
        QCOMPARE(m_bar->rowsText(), QStringList({QStringLiteral("All=0")}));
        QCOMPARE(KyrProcessGroupWidget::colourCounter(), 4);
        QCOMPARE(m_bar->bar->getViewName(), QStringLiteral("DetailedView"));
        QVERIFY(m_bar->bar->isRanksChanged());
    }

    void refusedDocumentsLeaveTheGroups_data()
    {
        QTest::addColumn<QString>("text");
        // The root's name must match exactly, unlike the elements inside it. The first three texts
        // carry a colorcount of 7, so a counter of 7 afterwards would reveal a document applied in
        // part before it was refused.
        QTest::newRow("root with a capital") << "<Groups><colorcount>7</colorcount></Groups>";
        QTest::newRow("another root") << "<session><colorcount>7</colorcount></session>";
        QTest::newRow("truncated") << "<?xml version=\"1.0\"?>\n<groups>\n<colorcount>7</colorcount>\n<gro";
        QTest::newRow("empty") << "";
    }
    void refusedDocumentsLeaveTheGroups()
    {
        QFETCH(QString, text);
        // The two-number form leaves out its end: (1, 4) means ranks 1 to 3.
        m_bar->bar->addGroup(QStringLiteral("Work"), ProcessRankSet(1, 4));
        const QStringList before = m_bar->rowsText();
        QVERIFY(!m_bar->bar->loadFromString(text));
        QCOMPARE(m_bar->rowsText(), before);
        QCOMPARE(GroupBarSession::groupsText(), before);
        // Colour 1 went to "All" and 2 to "Work", so 3 is the value from before the load.
        QCOMPARE(KyrProcessGroupWidget::colourCounter(), 3);

        // From a file the user hears why nothing was loaded.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.kgf"));
        writeFile(path, text);
        QStringList messages;
        // The answer must be in place before the load, because the message box is modal and has to
        // be closed for the call to return.
        ModalAnswer answer(ModalAnswer::closingMessages(&messages));
        QVERIFY(!m_bar->bar->loadGroupsFile(path));
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(QDir::toNativeSeparators(path)), qPrintable(messages.first()));
        QCOMPARE(m_bar->rowsText(), before);
    }

    void filesThatCannotBeOpenedAreReported()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("no/such/folder/groups.kgf"));
        // The two paths fail for different reasons: a folder cannot be opened as a file, and a
        // file cannot be created or read in a folder that does not exist.
        const struct {
            bool save;
            QString path;
        } cases[] = {
            {true, dir.path()},
            {true, missing},
            {false, dir.path()},
            {false, missing},
        };
        for (const auto &c : cases) {
            QStringList messages;
            ModalAnswer answer(ModalAnswer::closingMessages(&messages));
            const bool done = c.save ? m_bar->bar->saveGroupsFile(c.path) : m_bar->bar->loadGroupsFile(c.path);
            QVERIFY(!done);
            QCOMPARE(messages.size(), 1);
            QFile probe(c.path);
            // The probe opens the same path in the same mode and is expected to fail likewise. Its
            // errorString() supplies the system's wording, so no platform's text is written into
            // the test.
            probe.open(c.save ? QIODevice::WriteOnly : QIODevice::ReadOnly);
            const QString message = messages.first();
            QVERIFY2(message.contains(QDir::toNativeSeparators(c.path)) && message.contains(probe.errorString()),
                     qPrintable(message));
        }
        QCOMPARE(m_bar->rowsText(), QStringList({QStringLiteral("All=0-7")}));
    }

    void aFullDiskIsReportedByName()
    {
        m_bar->bar->addGroup(QStringLiteral("Work"), ProcessRankSet(1, 4));
        QStringList messages;
        ModalAnswer answer(ModalAnswer::closingMessages(&messages));
        // On Linux /dev/full opens normally and fails writes with ENOSPC, so the error comes after
        // a successful open, a case the previous test does not reach.
        QVERIFY(!m_bar->bar->saveGroupsFile(QStringLiteral("/dev/full")));
        // The reason as the file device gives it: Qt's own text, which for
        // some errors stays English in any locale.
        QCOMPARE(messages, QStringList(QStringLiteral("Could not write /dev/full: %1")
                                           .arg(qt_error_string(ENOSPC))));
    }

    void theSessionElementIsRegistered()
    {
        Saveable *saveable = Saveable::findBySaveName(QStringLiteral("groups"));
        // The cast makes the pointers comparable, as the Saveable part of a bar need not lie at
        // the bar's own address. Equality shows that the entry found is this test's bar and not an
        // earlier one.
        QCOMPARE(saveable, static_cast<Saveable *>(m_bar->bar.get()));
        QCOMPARE(saveable->category(), 0);
        QVERIFY(saveable->isPartial());
    }

private:
    std::unique_ptr<GroupBarSession> m_bar;
};

// The class is declared in a .cpp file, so its moc output has to be included after it.
CORVETH_TEST_MAIN(TestGroupFiles)
#include "tst_groupfiles.moc"
