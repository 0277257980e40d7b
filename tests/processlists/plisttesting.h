#pragma once

// A process list for the tests: a view whose item tool tips are set by the
// test, with a first row of all items as in the process-group bar.

#include "debugger/gui/processes/plistrow.h"
#include "debugger/gui/processes/plistview.h"

#include <QMap>
#include <QTest>

class TestProcessList : public PListView
{
    Q_OBJECT

public:
    explicit TestProcessList(QWidget *parent = nullptr) : PListView(parent, "testlist")
    {
        setItemNouns(QStringLiteral("process"), QStringLiteral("processes"));
        resize(800, 400);
    }

    QString getItemToolTip(int item) const override { return toolTips.value(item); }

    // Numbers, as the process-group bar reads them, unless labels are used.
    int getItemFromText(const QString &text) const override
    {
        if (isUsingItemLabels())
            return PListView::getItemFromText(text);
        bool ok = false;
        const int item = text.toInt(&ok);
        return ok ? item : -1;
    }

    // A row holding the items of the text form ("0-11999").
    PListRow *rowWith(const QString &name, const QString &itemsText, bool fixed = false)
    {
        PListRow *row = addRow(name, fixed, false);
        addItems(row, ProcessSet(itemsText));
        setSizes(false);
        return row;
    }

    using PListView::suppressSelectionSignals;

    QMap<int, QString> toolTips;
};

namespace PListTesting {

// The centre of an item's box.
inline QPoint boxCentre(const PListRow *row, int item)
{
    return row->itemRect(item).center();
}

inline void press(PListRow *row, const QPoint &pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mousePress(row, Qt::LeftButton, modifiers, pos);
}

inline void click(PListRow *row, const QPoint &pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mousePress(row, Qt::LeftButton, modifiers, pos);
    QTest::mouseRelease(row, Qt::LeftButton, modifiers, pos);
}

}  // namespace PListTesting
