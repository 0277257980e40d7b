// Actions that follow a view's selection or model, the ordered action list
// with ids, and the toggle over alternative widgets.

#include "gui/actionlist.h"
#include "gui/modelaction.h"
#include "gui/multiwidgettoggleaction.h"
#include "gui/nonemptymodelaction.h"
#include "testmain.h"

#include <QItemSelectionModel>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

// Each test builds its own models, widgets and actions and changes the thing an action follows,
// then checks the enabled or checked state. Selection and row changes take effect at once, while
// the widget toggle is refreshed through updateChecked.
class TestModelActions : public QObject
{
    Q_OBJECT

private slots:
    void withoutSelectionModelAlwaysDisabled()
    {
        ModelAction action(nullptr, QStringLiteral("View array"), nullptr);
        QVERIFY(!action.isEnabled());
        QSignalSpy triggered(&action, &ModelAction::triggered);
        // Called directly, because trigger() does nothing on a disabled action. Without a
        // selection model the signal still comes, carrying an invalid index.
        action.onTriggered(false);
        QCOMPARE(triggered.count(), 1);
        QVERIFY(!triggered.first().first().toModelIndex().isValid());
    }

    void followsTheSelection()
    {
        QStandardItemModel model;
        auto *top = new QStandardItem(QStringLiteral("a"));
        top->appendRow(new QStandardItem(QStringLiteral("b")));
        model.appendRow(top);
        model.appendRow(new QStandardItem(QStringLiteral("c")));
        QItemSelectionModel selection(&model);
        ModelAction any(&selection, QIcon(), QStringLiteral("Compare"), nullptr);
        // Has no parent, so the test deletes it at the end. Until then its enabled state must
        // match that of the action it is set on.
        auto *menu = new QMenu;
        any.setMenu(menu);
        TopLevelModelAction topLevel(&selection, nullptr);
        QVERIFY(!any.isEnabled());
        QVERIFY(!topLevel.isEnabled());

        // The item "b", row 0 below "a". It has a parent, so it enables the general action but not
        // the top-level one.
        const QModelIndex child = model.index(0, 0, model.index(0, 0));
        selection.setCurrentIndex(child, QItemSelectionModel::ClearAndSelect);
        QVERIFY(any.isEnabled());
        QVERIFY(menu->isEnabled());
        QVERIFY(!topLevel.isEnabled());
        selection.setCurrentIndex(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
        QVERIFY(topLevel.isEnabled());

        QSignalSpy triggered(&topLevel, &ModelAction::triggered);
        topLevel.trigger();
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(triggered.first().first().toModelIndex(), model.index(1, 0));

        // Clears the selection but keeps the current index, so the actions must follow what is
        // selected, not what is current.
        selection.clearSelection();
        QVERIFY(!any.isEnabled());
        QVERIFY(!menu->isEnabled());
        delete menu;
    }

    void nonEmptyFollowsTheRows()
    {
        QStandardItemModel model;
        NonEmptyModelAction action(&model, QStringLiteral("Export"), nullptr);
        QVERIFY(!action.isEnabled());
        model.appendRow(new QStandardItem(QStringLiteral("x")));
        QVERIFY(action.isEnabled());
        // QStandardItemModel::clear() resets the model instead of removing rows, so the action has
        // to notice resets as well as insertions.
        model.clear();
        QVERIFY(!action.isEnabled());
        NonEmptyModelAction modelless(nullptr, nullptr);
        QVERIFY(!modelless.isEnabled());
    }

    void actionListOrder()
    {
        QAction a(QStringLiteral("a")), b(QStringLiteral("b")), c(QStringLiteral("c")), d(QStringLiteral("d")),
            e(QStringLiteral("e")), f(QStringLiteral("f"));
        ActionList list;
        list.append(QStringLiteral("a"), &a);
        list.append(QStringLiteral("b"), &b);
        list.insertBefore(QStringLiteral("b"), QStringLiteral("c"), &c);
        // An id that isn't in the list puts the new action at the front: d, a, c, b.
        list.insertBefore(QStringLiteral("missing"), QStringLiteral("d"), &d);
        // An empty id, in contrast, puts it at the end: d, a, c, b, e.
        list.insertBefore(QString(), QStringLiteral("e"), &e);
        // Reuses the id "a" without replacing the first holder. Both stay in the list, and the
        // lookup below returns the one nearer the front.
        list.prepend(QStringLiteral("a"), &f);
        QCOMPARE(list.actions(), (QList<QAction *>{&f, &d, &a, &c, &b, &e}));
        QCOMPARE(list.action(QStringLiteral("a")), &f);
    }

    void togglesTheCurrentWidget()
    {
        QWidget a, b;
        // Shown before the action is built, because the constructor takes the visible widget as
        // the current one.
        b.show();
        MultiWidgetToggleAction action(nullptr, {{QStringLiteral("a"), &a}, {QStringLiteral("b"), &b}},
                                       QStringLiteral("Views"), true);
        QVERIFY(action.isChecked());
        QCOMPARE(action.text(), QStringLiteral("b"));
        action.trigger();
        QVERIFY(!b.isVisible());
        // The widget is hidden by now; this brings the check mark into line. The text stays "b",
        // since hiding a widget doesn't change which one is current.
        action.updateChecked();
        QVERIFY(!action.isChecked());
        QCOMPARE(action.text(), QStringLiteral("b"));
        // Makes "a" current while it is still hidden, so the next trigger shows it.
        action.setCurrentWidget(QStringLiteral("a"));
        action.trigger();
        QVERIFY(a.isVisible());
        action.updateChecked();
        QVERIFY(action.isChecked());

        // An unknown id leaves no current widget, and execute() must then cope with null.
        action.setCurrentWidget(QStringLiteral("none"));
        QVERIFY(!action.currentWidget());
        action.execute();  // nothing to show
        action.setEnabled(false);
        action.updateChecked();
        // With no current widget and the action disabled, the text returns to the title given to
        // the constructor.
        QCOMPARE(action.text(), QStringLiteral("Views"));
        QVERIFY(!action.isChecked());

        QWidget hidden;
        // No widget is visible at construction, so none is adopted for the text and the title is
        // used.
        MultiWidgetToggleAction none(nullptr, {{QStringLiteral("h"), &hidden}}, QStringLiteral("Views"), true);
        QVERIFY(!none.isChecked());
        QCOMPARE(none.text(), QStringLiteral("Views"));
    }
};

CORVETH_TEST_MAIN(TestModelActions)
#include "tst_modelactions.moc"
