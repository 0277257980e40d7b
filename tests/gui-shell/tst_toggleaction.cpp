/*
 * Checks how ToggleAction gets its text and how it drives a widget. The title is read once at
 * construction, so a later rename does not show, and a text given explicitly is used instead.
 */
#include "gui/toggleaction.h"

#include "testmain.h"

#include <QtTest>

class TestToggleAction : public QObject
{
    Q_OBJECT

private slots:
    void textComesFromTheTitleAtConstruction();
    void triggerTogglesTheWidget();
};

void TestToggleAction::textComesFromTheTitleAtConstruction()
{
    QWidget widget;
    widget.setWindowTitle(QStringLiteral("Locals"));
    // The last argument decides whether the action is enabled.
    ToggleAction fromTitle(nullptr, &widget, false);
    widget.setWindowTitle(QStringLiteral("Renamed"));
    QCOMPARE(fromTitle.text(), QStringLiteral("Locals"));
    QVERIFY(!fromTitle.isEnabled());
    QVERIFY(fromTitle.isCheckable());
    ToggleAction given(nullptr, &widget, QStringLiteral("&Stacks"), true);
    QCOMPARE(given.text(), QStringLiteral("&Stacks"));
    QVERIFY(given.isEnabled());
}

void TestToggleAction::triggerTogglesTheWidget()
{
    QWidget widget;
    ToggleAction action(nullptr, &widget, QStringLiteral("Show"), true);
    QVERIFY(!action.isChecked());
    action.trigger();
    QVERIFY(widget.isVisible());
    action.trigger();
    QVERIFY(!widget.isVisible());
    widget.show();
    // The widget was shown without the action, so the check mark is brought into line with it
    // here.
    action.updateChecked();
    QVERIFY(action.isChecked());
}

CORVETH_TEST_MAIN(TestToggleAction)
#include "tst_toggleaction.moc"
