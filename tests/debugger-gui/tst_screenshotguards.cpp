#include "debugger/gui/screenshots/screenshotguards.h"

#include "../gui-main/shellfixture.h"
#include "config/kyrconfig.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/featuredockwidget.h"
#include "gui/morphable.h"
#include "gui/playingproxywidget.h"
#include "portal/portal.h"
#include "testmain.h"
#include "testsupport.h"

#include <QFile>
#include <QTest>

#include <memory>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestScreenshotGuards : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ShellFixture::Home> m_home;

    KyrMainGUI *startDebugger()
    {
        return qobject_cast<KyrMainGUI *>(ShellFixture::startTool(DebuggerTool::instance()));
    }

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<ShellFixture::Home>();
    }
    void cleanupTestCase()
    {
        ShellFixture::stopTool();
        m_home->closeConfiguration();
    }
    void cleanup() { ShellFixture::stopTool(); }

    // The widget's own state comes back, whatever the guard set; a
    // process-dependent view's stand-in shows its view while the guard
    // lives and its message again after it.
    void widgetEnablerRestores_data()
    {
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("enable");
        QTest::newRow("enabled, enable") << true << true;
        QTest::newRow("disabled, enable") << false << true;
        QTest::newRow("enabled, disable") << true << false;
    }

    void widgetEnablerRestores()
    {
        QFETCH(bool, before);
        QFETCH(bool, enable);
        PlayingProxyWidget widget;
        auto *view = new QWidget;
        widget.setWidget(view);
        widget.setEnabled(before);
        QVERIFY(widget.currentWidget() != view);
        {
            const KyrScreenshots::WidgetEnabler enabler(&widget, enable);
            QCOMPARE(widget.isEnabled(), enable);
            QCOMPARE(widget.currentWidget(), view);
        }
        QCOMPARE(widget.isEnabled(), before);
        QCOMPARE(widget.currentWidget(), widget.messageLabel());
        {
            const KyrScreenshots::WidgetDisabler disabler(&widget, true);
            QVERIFY(!widget.isEnabled());
        }
        QCOMPARE(widget.isEnabled(), before);
        // A plain widget is only switched, and a widget gone before the
        // guard ends is left alone.
        auto *plain = new QWidget;
        {
            const KyrScreenshots::WidgetEnabler enabler(plain, enable);
            delete plain;
        }
    }

    void nestedSessionFlags()
    {
        KyrMainGUI *gui = startDebugger();
        QVERIFY(gui);
        QVERIFY(!gui->isSessionStarted());
        {
            const KyrScreenshots::SessionActive outer(gui);
            QVERIFY(gui->isSessionActive());
            {
                const KyrScreenshots::SessionActive inner(gui);
                QVERIFY(gui->isSessionActive());
            }
            QVERIFY(gui->isSessionStarted());
        }
        QVERIFY(!gui->isSessionStarted());
    }

    // The session's docks and views are enabled while it lives and get their
    // own states back after it, the playing docks show their message again,
    // and the session flag is set only while it is made.
    void sessionWidgetsComeBack()
    {
        KyrMainGUI *gui = startDebugger();
        QVERIFY(gui);
        const QList<QWidget *> widgets = {gui->localsDock(), gui->currentLineDock(), gui->stackDock(),
                                          gui->evaluateDock(), gui->breakpointDock(), gui->projectFilesDock()};
        QList<bool> before;
        for (QWidget *widget : widgets) {
            QVERIFY(widget);
            before << widget->isEnabled();
        }
        KyrGroupDockWindow *groups = gui->groupDockWindow();
        QVERIFY(groups);
        const bool groupsBefore = groups->isEnabled();
        {
            const KyrScreenshots::SessionWidgetsEnabled enabled(gui);
            QVERIFY(!gui->isSessionStarted());
            for (QWidget *widget : widgets)
                QVERIFY2(widget->isEnabled(), qPrintable(widget->objectName()));
        }
        for (int i = 0; i < widgets.size(); ++i)
            QCOMPARE(widgets.at(i)->isEnabled(), before.at(i));
        QCOMPARE(groups->isEnabled(), groupsBefore);
    }

    void focusModeAndCurrentProcess()
    {
        const int mode = Morphable::focusMode();
        {
            const KyrScreenshots::FocusModeSet thread(2);
            QCOMPARE(Morphable::focusMode(), 2);
            {
                const KyrScreenshots::FocusModeSet process(1);
                QCOMPARE(Morphable::focusMode(), 1);
            }
            QCOMPARE(Morphable::focusMode(), 2);
        }
        QCOMPARE(Morphable::focusMode(), mode);
        // Without any group there is nothing to set or to put back.
        QCOMPARE(VProcessGroup::count(), 0);
        { const KyrScreenshots::CurrentProcessSet current(nullptr, 3); }
        QCOMPARE(VProcessGroup::count(), 0);
    }

    // The node list names only the local host while the guard lives; then
    // the configured file, empty or not, is back and the temporary one gone.
    void temporaryNodeList_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::newRow("none") << QString();
        QTest::newRow("a file") << QStringLiteral("/some/nodes.txt");
    }

    void temporaryNodeList()
    {
        QFETCH(QString, configured);
        KyrConfig::instance()->setNodeListFile(configured);
        QString temporary;
        {
            const KyrScreenshots::TemporaryNodeList nodes;
            temporary = nodes.fileName();
            QVERIFY(!temporary.isEmpty());
            QCOMPARE(KyrConfig::instance()->nodeListFile(false), temporary);
            QCOMPARE(readAll(temporary), QByteArray("localhost"));
        }
        QCOMPARE(KyrConfig::instance()->nodeListFile(false), configured);
        QVERIFY(!QFile::exists(temporary));
    }
};

CORVETH_TEST_MAIN(TestScreenshotGuards)
#include "tst_screenshotguards.moc"
