/*
 * Judges text typed for a row's item by looking it up in that row, through the owning view's label
 * lookup when the view shows labels.
 */
#include "debugger/gui/processes/plistrowitemvalidator.h"

#include "debugger/gui/processes/plistrow.h"
#include "debugger/gui/processes/plistview.h"

PListRowItemValidator::PListRowItemValidator(PListRow *parentRow) : QValidator(parentRow), row(parentRow) {}

QValidator::State PListRowItemValidator::validate(QString &input, int &) const
{
    if (input.isEmpty())
        return Intermediate;
    // A list that shows items by label is entered by label as well.
    PListView *view = row->getOwner();
    if (view && view->isUsingItemLabels()) {
        const int item = view->getItemFromText(input);
        return item != -1 && row->contains(item) ? Acceptable : Intermediate;
    }
    bool ok = false;
    const int item = input.toInt(&ok, 10);
    if (!ok)
        return Invalid;
    // Typing 12 passes through 1, so an unheld number must not block further typing.
    return row->contains(item) ? Acceptable : Intermediate;
}
