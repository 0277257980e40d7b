// Drag data of variables (text lines in UTF-8, settings records read only
// from this program's own drags and never beyond their bytes), the item
// delegate's fonts and selection, and the type tooltip that waits for the
// type and shows it as plain text.

#include "variabletesting.h"

#include "debugger/gui/variables/variabledrag.h"
#include "debugger/gui/variables/variableitemdelegate.h"
#include "debugger/gui/variables/variablemodel.h"
#include "debugger/gui/variables/variableviewtooltip.h"
#include "protocol/replies/value.h"
#include "testmain.h"

#include <QDataStream>
#include <QDropEvent>
#include <QHelpEvent>
#include <QTextCodec>
#include <QToolTip>
#include <QTreeView>
#include <QtTest>

namespace {

// Sets nothing but the expression, so the vector and the other settings stay as a new record
// starts with them.
QList<VariableDragSettings> dragRecords(const QStringList &expressions)
{
    QList<VariableDragSettings> records;
    for (const QString &expression : expressions) {
        VariableDragSettings record;
        record.setExpression(expression);
        records << record;
    }
    return records;
}

// The list starts with a "stale" entry, so a decode that appends to it or leaves it alone shows in
// the comparison. A refused decode comes back as the one entry "<failed>", which keeps it apart
// from a drop that succeeds with no expressions.
QStringList decodedDrop(const QMimeData *data, Qt::DropAction action = Qt::CopyAction)
{
    QDropEvent event(QPointF(1, 1), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    // The constructor takes the possible actions, not the chosen one, so the action under test is
    // set here.
    event.setDropAction(action);
    QStringList expressions{QStringLiteral("stale")};
    if (!VariableDrag::decodeExpressions(&event, expressions))
        return {QStringLiteral("<failed>")};
    return expressions;
}

} // namespace

class TestVariableDrag : public QObject
{
    Q_OBJECT

private slots:
    void textIsUtf8LinesWhateverTheLocale()
    {
        // A locale whose encoding cannot hold the text.
        QTextCodec *before = QTextCodec::codecForLocale();
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
        // ISO-8859-1 has no π, and it writes ö in one byte where UTF-8 takes two, so any use of
        // the locale's encoding changes the bytes compared below.
        const QStringList expressions{QStringLiteral("größe[1]"), QStringLiteral("π·r")};
        VariableDrag drag(dragRecords(expressions));
        // The last expression ends in a newline too. Decoding must not turn that into an extra
        // empty expression, which the round trip below checks.
        QCOMPARE(drag.data(VariableDrag::textType), QStringLiteral("größe[1]\nπ·r\n").toUtf8());
        QCOMPARE(drag.data(VariableDrag::variableTextType), drag.data(VariableDrag::textType));
        QCOMPARE(decodedDrop(&drag), expressions);
        // The codec is state of the whole process, so later test functions would otherwise run
        // under ISO-8859-1.
        QTextCodec::setCodecForLocale(before);
    }

    void decodingExpressions()
    {
        VariableDrag one(dragRecords({QStringLiteral("x")}));
        QDropEvent event(QPointF(1, 1), Qt::CopyAction, &one, Qt::LeftButton, Qt::NoModifier);
        QString first = QStringLiteral("unchanged");
        QVERIFY(VariableDrag::decode(&event, first));
        QCOMPARE(first, QStringLiteral("x"));
        // An ignored drop counts as decoded: the stale entry goes and the list ends up empty,
        // without the failure mark.
        QCOMPARE(decodedDrop(&one, Qt::IgnoreAction), QStringList());

        // Another program's plain text: its lines.
        QMimeData plain;
        plain.setText(QStringLiteral("a\n\nb"));
        QCOMPARE(decodedDrop(&plain), QStringList({"a", "", "b"}));

        QMimeData image;
        image.setData(QStringLiteral("image/png"), "png");
        QCOMPARE(decodedDrop(&image), QStringList{QStringLiteral("<failed>")});
        QMimeData empty;
        empty.setData(VariableDrag::settingsType, QByteArray());
        QDropEvent emptyEvent(QPointF(1, 1), Qt::CopyAction, &empty, Qt::LeftButton, Qt::NoModifier);
        first = QStringLiteral("unchanged");
        // The settings format is present but holds no bytes, and there is no text to fall back on.
        // Decoding fails and must leave the caller's string as it was.
        QVERIFY(!VariableDrag::decode(&emptyEvent, first));
        QCOMPARE(first, QStringLiteral("unchanged"));
    }

    void settingsComeOnlyFromThisProgramsDrags()
    {
        QList<VariableDragSettings> records = dragRecords({QStringLiteral("a"), QStringLiteral("b")});
        // The vector goes to the second record alone, so finding it there again shows that
        // settings travel with their own expression.
        records[1].setVector(5);
        VariableDrag drag(records);
        const QList<VariableDragSettings> back = VariableDrag::settingsFromMimeData(&drag);
        QCOMPARE(back.size(), 2);
        QCOMPARE(back.at(1).expression(), QStringLiteral("b"));
        QCOMPARE(back.at(1).vector(), 5);

        // The same bytes from elsewhere are not read, and a drop of them
        // takes only the text.
        QMimeData foreign;
        // This object is a plain QMimeData holding a copy of the payload that was just read back
        // from the drag, so the payload cannot be the reason for the different result.
        foreign.setData(VariableDrag::settingsType, drag.data(VariableDrag::settingsType));
        foreign.setData(VariableDrag::textType, "c\n");
        QVERIFY(VariableDrag::settingsFromMimeData(&foreign).isEmpty());
        VariableModel model;
        model.setEvaluateMode(true);
        // Row -1 without a parent is how Qt reports a drop on the empty area of a view, so the
        // text becomes a new top-level row.
        QVERIFY(model.dropMimeData(&foreign, Qt::CopyAction, -1, 0, QModelIndex()));
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("c"));
        // The copied records name a and b, the text names c. One row called c with vector 0 shows
        // that nothing was taken from the records.
        QCOMPARE(model.item(model.index(0, 0)).vector(), 0);
    }

    void aPayloadGivesNoMoreRecordsThanItHoldsWhole()
    {
        VariableDrag drag(dragRecords({QStringLiteral("first"), QStringLiteral("second")}));
        const QByteArray whole = drag.data(VariableDrag::settingsType);
        // With the last byte cut off, the second record is incomplete and dropped, while the first
        // is whole and kept: two records become one.
        QCOMPARE(VariableDrag::decodeSettings(whole.left(whole.size() - 1)).size(), 1);
        // A length field that claims more text than there is.
        QByteArray lying;
        {
            QDataStream stream(&lying, QIODevice::WriteOnly);
            stream << quint32(0x7ffffffe);
            // writeRawData adds no length of its own, so the buffer is the four bytes of the
            // number above and these four, far less than the number claims.
            stream.writeRawData("abcd", 4);
        }
        QVERIFY(VariableDrag::decodeSettings(lying).isEmpty());
        QVERIFY(VariableDrag::decodeSettings(QByteArray(19, '\0')).isEmpty());
    }

    void delegateBoldItalicAndSelectionOfTheFirstColumn()
    {
        VariableModel model;
        VarSpec changed;
        changed.name = QStringLiteral("c");
        changed.value = QStringLiteral("1");
        changed.changed = true;
        model.setChildren(makeReply({changed}), QModelIndex());
        QStyleOptionViewItem option;
        option.state |= QStyle::State_Selected;
        // Column 1 is the value: a changed value turns bold and the selection is taken off.
        // Italics stay out because no statistics say that processes differ.
        const QStyleOptionViewItem value = VariableItemDelegate::adjustedOption(option, model.index(0, 1));
        QVERIFY(value.font.bold());
        QVERIFY(!value.font.italic());
        QVERIFY(!(value.state & QStyle::State_Selected));
        const QStyleOptionViewItem name = VariableItemDelegate::adjustedOption(option, model.index(0, 0));
        QVERIFY(!name.font.bold());
        QVERIFY(name.state & QStyle::State_Selected);
    }

    void toolTipWaitsForTheTypeAndShowsPlainText()
    {
        VariableModel model;
        RecordingActor actor;
        model.setActor(&actor);
        // An appended expression has no type yet, so the tooltip has to ask the actor for it.
        model.appendExpression(QStringLiteral("v"));
        QTreeView view;
        view.setModel(&model);
        view.resize(400, 200);
        view.show();
        // The tooltip event needs a real row position, which visualRect gives once the view is
        // shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *tip = new VariableViewToolTip(&view);
        // A scroll area gets its help events on the viewport, so a filter on the view itself would
        // not see them.
        view.viewport()->installEventFilter(tip);

        const QPoint at = view.visualRect(model.index(0, 1)).center();
        QHelpEvent first(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
        // sendEvent delivers at once, so the waiting state and the request can be checked right
        // after it. The event counts as handled although no tooltip is up yet.
        QVERIFY(QCoreApplication::sendEvent(view.viewport(), &first));
        QVERIFY(tip->isWaiting());
        QCOMPARE(actor.types, QStringList{QStringLiteral("v")});
        QVERIFY(!QToolTip::isVisible());

        // The answer goes to the index that the actor noted with the request. It ends the waiting,
        // and the tooltip may follow a little later, hence the polling below.
        model.setValueType(actor.typeIndex, QStringLiteral("std::vector<int>"));
        QVERIFY(!tip->isWaiting());
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
        // The angle brackets must arrive as entities, or Qt's rich text would take <int> for a tag
        // and leave it out.
        QVERIFY2(QToolTip::text().contains(QLatin1String("std::vector&lt;int&gt;")), qPrintable(QToolTip::text()));
        QToolTip::hideText();
    }
};

CORVETH_TEST_MAIN(TestVariableDrag)
#include "tst_variabledrag.moc"
