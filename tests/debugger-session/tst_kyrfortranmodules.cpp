// The Fortran modules answers on their way through the debugger window:
// "get modules" to the process, the list passed to the pane only while
// the session runs and shown in the dock when it is not empty, and a
// module's contents asked for on its first expansion.

#include "sessiontesting.h"
#include "testmain.h"

#include "debugger/gui/variables/fortranmodulespane.h"
#include "gui/featuredockwidget.h"

#include <QTest>

#include <memory>

namespace {

class ModulesGUI : public SessionGUI
{
    Q_OBJECT

public:
    using SessionGUI::SessionGUI;
    using MainGUI::mSessionRunning;
};

QString modulesAnswer(int uid, int supportLevel, const QStringList &modules)
{
    QString items;
    for (int i = 0; i < modules.size(); ++i)
        items += QStringLiteral("<item index=\"%1\" type=\"QString\">%2</item>").arg(i).arg(modules.at(i));
    return QStringLiteral("<response name=\"modules\" command=\"get modules\" uid=\"%1\" nodes=\"0\">"
                          "<parameter name=\"modules\" type=\"QStringList\">%2</parameter>"
                          "<parameter name=\"support level\" type=\"int\">%3</parameter></response>")
        .arg(uid)
        .arg(items)
        .arg(supportLevel);
}

} // namespace

class TestKyrFortranModules : public QObject
{
    Q_OBJECT

private slots:
    void answersReachThePane_data();
    void answersReachThePane();
};

void TestKyrFortranModules::answersReachThePane_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("supportLevel");
    QTest::addColumn<QStringList>("modules");
    QTest::addColumn<int>("shown");
    QTest::newRow("running") << true << 1 << QStringList{"b", "a"} << 2;
    QTest::newRow("no support") << true << 0 << QStringList{"a"} << 0;
    QTest::newRow("empty list") << true << 1 << QStringList() << 0;
    QTest::newRow("not running") << false << 1 << QStringList{"a"} << 0;
}

void TestKyrFortranModules::answersReachThePane()
{
    QFETCH(bool, running);
    QFETCH(int, supportLevel);
    QFETCH(QStringList, modules);
    QFETCH(int, shown);
    KyrTestWorld world(true);
    ModelSession session(1, true);
    // With no main window the dock has no parent: the test owns it, and it
    // goes after the window logic that uses it.
    std::unique_ptr<FeatureDockWidget> dock;
    ModulesGUI gui(world.parser);
    gui.createFortranModulesDock();
    dock.reset(gui.modulesDock());
    gui.mSessionRunning = running;
    FortranModulesPane *pane = gui.fortranModulesPane();
    QVERIFY(pane);

    pane->getModules(VProcess::fromRank(0));
    QCOMPARE(session.describeLast(), QStringLiteral("get modules debugger 0 yes: "));
    session.far->playText(modulesAnswer(session.lastSent().uid, supportLevel, modules));
    ModelSession::settle();
    QTRY_COMPARE(pane->moduleCount(), shown);
    QCOMPARE(gui.fortranModulesAvailable(), shown > 0);
    if (!shown)
        return;

    QTreeWidgetItem *first = pane->tree()->topLevelItem(0)->child(0);
    QCOMPARE(first->text(0), QStringLiteral("a"));
    first->setExpanded(true);
    QCOMPARE(session.describeLast(), QStringLiteral("get module info debugger 0 yes: module=a"));
    session.far->playText(QStringLiteral("<response name=\"module info\" command=\"get module info\" uid=\"%1\" nodes=\"0\">"
                                         "<parameter name=\"module procs\" type=\"QStringList\"><item index=\"0\" "
                                         "type=\"QString\">subroutine go;/src/a.f90;3;</item></parameter>"
                                         "<parameter name=\"module vars\" type=\"QStringList\"></parameter></response>")
                              .arg(session.lastSent().uid));
    auto *module = dynamic_cast<FortranModule *>(first);
    QTRY_COMPARE(module->proceduresGroup()->childCount(), 1);
}

CORVETH_TEST_MAIN(TestKyrFortranModules)
#include "tst_kyrfortranmodules.moc"
