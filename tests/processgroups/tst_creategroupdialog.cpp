// The create-group dialog: the name checked against the other groups while
// it is typed, the live check of the typed ranks, subgroup and edit
// requests, and the ways out of the dialog.

#include "modelsession.h"

#include "debugger/gui/processes/creategroupdialog.h"
#include "debugger/gui/processes/groupnamevalidator.h"
#include "gui/rankswidget.h"
#include "testmain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// These helpers find widgets by object name, and their callers use the pointers unchecked, so a
// renamed widget in the dialog must be renamed here too.
QLineEdit *nameEdit(CreateGroupDialog &dialog)
{
    return dialog.findChild<QLineEdit *>(QStringLiteral("mGroupNameEdit"));
}

QLineEdit *ranksEdit(CreateGroupDialog &dialog)
{
    // The line edit sits inside the ranks widget, so the search first finds that widget and then
    // looks within it.
    return dialog.findChild<RanksWidget *>(QStringLiteral("mRanksWidget"))->findChild<QLineEdit *>(
        QStringLiteral("mSubsetEdit"));
}

QPushButton *button(CreateGroupDialog &dialog, const char *name)
{
    return dialog.findChild<QPushButton *>(QLatin1String(name));
}

QString labelText(CreateGroupDialog &dialog)
{
    return dialog.findChild<QLabel *>(QStringLiteral("createLabel"))->text();
}

} // namespace

class TestCreateGroupDialog : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and again for each data row, so every case starts with a new
    // session of 8 processes, ranks 0 to 7.
    void init()
    {
        m_session.reset(new ModelSession(8, true));
        // "Work 2" exists so that the first numbered name after "Work" is already taken.
        for (const char *name : {"Work", "Work 2", "Odd"})
            new VProcessGroup(QLatin1String(name), Qt::red);
    }
    void cleanup() { m_session.reset(); }

    void opensOnAllProcessesWithTheGivenName()
    {
        CreateGroupDialog dialog(nullptr, QStringLiteral("User Defined 1"));
        QCOMPARE(dialog.objectName(), QStringLiteral("CreateGroupDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Create a New Group"));
        QCOMPARE(labelText(dialog), QStringLiteral("Create a group with these processes:"));
        // The two-number form excludes its end: (0, 8) means ranks 0 to 7.
        QCOMPARE(dialog.ranks(), ProcessRankSet(0, 8));
        QCOMPARE(dialog.groupName(), QStringLiteral("User Defined 1"));
        QVERIFY(button(dialog, "mAcceptButton")->isDefault());
    }

    void namesAreCheckedAgainstTheOtherGroups_data()
    {
        QTest::addColumn<QString>("ownName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("free");
        QTest::addColumn<QString>("fixedUp");
        QTest::newRow("free") << QString() << "Mine" << true << "Mine";
        QTest::newRow("taken, next number free") << QString() << "Odd" << false << "Odd 2";
        // "Work" is taken and so is "Work 2", so the numbering moves on to 3.
        QTest::newRow("taken, numbers taken too") << QString() << "Work" << false << "Work 3";
        QTest::newRow("case counts") << QString() << "work" << true << "work";
        QTest::newRow("edited group keeps its name") << "Work" << "Work" << true << "Work";
        QTest::newRow("edited group, another's name") << "Work" << "Odd" << false << "Odd 2";
        // An empty name clashes with no group, so the check accepts it and the fix-up leaves it
        // empty.
        QTest::newRow("empty") << QString() << "" << true << "";
    }
    void namesAreCheckedAgainstTheOtherGroups()
    {
        QFETCH(QString, ownName);
        QFETCH(QString, typed);
        QFETCH(bool, free);
        QFETCH(QString, fixedUp);
        CreateGroupDialog dialog(nullptr, typed);
        // A null own name means a new group; otherwise edit mode exempts the group's current name
        // from the check.
        if (!ownName.isNull())
            dialog.setEditMode(ownName);
        QCOMPARE(nameEdit(dialog)->hasAcceptableInput(), free);
        QCOMPARE(dialog.groupName(), free ? typed : QString());
        // Null marks a refused name, while an accepted empty name is empty but not null. The
        // comparison above cannot tell the two apart because QString treats them as equal.
        QCOMPARE(dialog.groupName().isNull(), !free);

        // Finishing the edit offers the next free numbered name.
        const GroupNameValidator *validator = qobject_cast<const GroupNameValidator *>(nameEdit(dialog)->validator());
        QVERIFY(validator);
        QString text = typed;
        // Called directly, without moving focus or pressing Return. A free name must come back
        // unchanged.
        validator->fixup(text);
        QCOMPARE(text, fixedUp);
    }

    void theAcceptButtonFollowsTheRanksText()
    {
        CreateGroupDialog dialog(nullptr, QStringLiteral("G"));
        QPushButton *accept = button(dialog, "mAcceptButton");
        // All cases run in one dialog, so a valid text must also recover from the invalid one
        // before it. Rank 9 is beyond the last rank, 7, and "3," is unfinished; both give an empty
        // set, not the last valid ranks.
        const struct {
            const char *text;
            bool valid;
            ProcessRankSet ranks;
        } cases[] = {
            {"", false, ProcessRankSet()},
            {"1-2", true, ProcessRankSet(1, 3)},
            {"9", false, ProcessRankSet()},
            {"3,", false, ProcessRankSet()},
            {"0,7", true, ProcessRankSet(QStringLiteral("0,7"))},
        };
        for (const auto &c : cases) {
            ranksEdit(dialog)->setText(QLatin1String(c.text));
            QVERIFY2(accept->isEnabled() == c.valid, c.text);
            QVERIFY2(dialog.ranks() == c.ranks, c.text);
        }
    }

    void aSubgroupChoosesOnlyAmongItsParentsRanks()
    {
        CreateGroupDialog dialog(nullptr, QStringLiteral("G"));
        dialog.setParentGroup(QStringLiteral("Work"));
        // The first set is the proposed choice, the second the ranks allowed by the parent. Their
        // overlap remains: 1-6 within 4-7 leaves 4, 5 and 6, written (4, 7) below.
        dialog.setRanks(ProcessRankSet(QStringLiteral("1-6")), ProcessRankSet(QStringLiteral("4-7")));
        QCOMPARE(labelText(dialog), QStringLiteral("Create a subgroup of Work using these processes:"));
        QCOMPARE(dialog.ranks(), ProcessRankSet(4, 7));
        // Rank 2 was in the proposed choice but is not one of the parent's ranks, so typing it
        // disables the button.
        ranksEdit(dialog)->setText(QStringLiteral("2"));
        QVERIFY(!button(dialog, "mAcceptButton")->isEnabled());
    }

    void editModeRelabelsTheAcceptButton()
    {
        CreateGroupDialog dialog(nullptr, QStringLiteral("Work"));
        // Until edit mode is set, "Work" counts as taken by another group.
        QVERIFY(dialog.groupName().isNull());
        dialog.setEditMode(QStringLiteral("Work"));
        QCOMPARE(dialog.groupName(), QStringLiteral("Work"));
        QCOMPARE(button(dialog, "mAcceptButton")->text(), QStringLiteral("&Edit Group"));
    }

    void helpAndTheWaysOut()
    {
        CreateGroupDialog dialog(nullptr, QStringLiteral("G"));
        QSignalSpy help(&dialog, &CreateGroupDialog::launchAssistant);
        button(dialog, "pushButton")->click();
        QCOMPARE(help.count(), 1);
        // Only the page is pinned; the section after the # is left open.
        QVERIFY(help.first().first().toString().startsWith(
            QLatin1String("kyr/controlling_program_execution/process_control_and_process_groups.html#")));

        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int result;
        } keys[] = {
            {Qt::Key_C, Qt::AltModifier, QDialog::Rejected},
            {Qt::Key_Escape, Qt::NoModifier, QDialog::Rejected},
            {Qt::Key_A, Qt::AltModifier, QDialog::Accepted},
        };
        for (const auto &k : keys) {
            // Rejected is 0 and Accepted is 1, so -1 ensures that the result seen later comes from
            // this key press and not from the previous round.
            dialog.setResult(-1);
            dialog.show();
            QApplication::setActiveWindow(&dialog);
            // Shortcuts reach only the active window, so the key must wait for activation.
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            QTest::keyClick(&dialog, k.key, k.modifiers);
            // A button's shortcut clicks it after its press animation.
            QTRY_COMPARE(dialog.result(), k.result);
            QVERIFY(!dialog.isVisible());
        }
    }

private:
    // Dialogs are locals of the test functions, so they are gone before cleanup() ends the session
    // they draw their processes from.
    std::unique_ptr<ModelSession> m_session;
};

CORVETH_TEST_MAIN(TestCreateGroupDialog)
#include "tst_creategroupdialog.moc"
