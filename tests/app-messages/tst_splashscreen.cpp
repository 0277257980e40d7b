/*
 * Takes the process's one current splash screen through being shown, replaced, closed and closed
 * again, where every step relies on the state left by the step before.
 */
#include "app/splashscreen.h"
#include "testmain.h"

#include <QPointer>
#include <QSplashScreen>
#include <QTest>

class TestSplashScreen : public QObject
{
    Q_OBJECT

private slots:
    void showReplaceClose()
    {
        QVERIFY(!currentSplashScreen());
        closeSplashScreen(); // nothing shown: harmless

        showSplashScreen();
        // A QPointer turns null when its object is destroyed, so the later checks prove deletion,
        // not merely hiding.
        QPointer<QSplashScreen> first = currentSplashScreen();
        QVERIFY(first);
        QVERIFY(first->isVisible());

        // Showing again replaces the first one, which is deleted.
        showSplashScreen();
        QPointer<QSplashScreen> second = currentSplashScreen();
        QVERIFY(second);
        QVERIFY(!first);
        QVERIFY(second->isVisible());

        closeSplashScreen();
        QVERIFY(!currentSplashScreen());
        QVERIFY(!second);
        closeSplashScreen(); // twice: harmless
        QVERIFY(!currentSplashScreen());
    }
};

CORVETH_TEST_MAIN(TestSplashScreen)
#include "tst_splashscreen.moc"
