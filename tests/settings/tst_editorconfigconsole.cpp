// The code viewer's settings in a console run (no GUI application, as in
// offline and export runs): the default-font rule and the font upgrade
// leave the font alone instead of asking a font database there is none of.

#include "config/editorconfig.h"
#include "testmain.h"

#include <QTest>

class TestEditorConfigConsole : public QObject
{
    Q_OBJECT

private slots:
    void fontsAreLeftAloneWithoutAGui()
    {
        EditorConfig config;
        config.setDefaults();
        QCOMPARE(config.fontFamily(), QString());
        QCOMPARE(config.fontSize(), 10);
        config.readConfigValue(QStringLiteral("fonts"), QStringLiteral("family"), QStringLiteral("Fixed"));
        config.readConfigValue(QStringLiteral("fonts"), QStringLiteral("size"), QStringLiteral("14"));
        config.readConfigValue(QStringLiteral("editor"), QStringLiteral("external"), QStringLiteral("xdg-open"));
        config.upgrade(0);
        config.upgrade(5);
        QCOMPARE(config.fontFamily(), QStringLiteral("Fixed"));
        QCOMPARE(config.fontSize(), 14);
        // The other upgrade steps still run.
        QCOMPARE(config.externalEditor(false), QString());
    }
};

CORVETH_TEST_GUILESS_MAIN(TestEditorConfigConsole)

#include "tst_editorconfigconsole.moc"
