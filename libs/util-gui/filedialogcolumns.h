#pragma once

// The detail view of a file dialog shows the sizes, types and dates of the
// folder it lists whole. The view's columns start at the widths of sample
// texts, measured as the view draws a cell (with the margins a cell adds
// round its text), and the columns after the name grow to the texts of the
// rows the view lists whenever those change: a size such as "355 bytes" or
// a date in the user's locale is not cut to "355...tes". A column the user
// widened keeps its width.

#include "libs/util-gui/kyrutilgui_global.h"

#include <QStringList>

class QFileDialog;
class QTreeView;

namespace FileDialogColumns {

// Gives the view's columns the widths of `samples` (one a column, the
// first as plain text, the name column also showing an icon) and keeps the
// other columns as wide as their texts from then on.
KYR_UTIL_GUI_EXPORT void fit(QTreeView *view, const QStringList &samples);

// Fits the columns again once the event loop has laid out the rows: for a
// folder entered whose rows the model had already listed.
KYR_UTIL_GUI_EXPORT void refit(QTreeView *view);

// The same as fit for the detail view of Qt's own dialog, when it is shown with
// Qt's widgets (a dialog of the desktop's has no such view).
KYR_UTIL_GUI_EXPORT void fitDialog(QFileDialog *dialog);

// The samples of the detail views: a long name, a size, a type and a date.
KYR_UTIL_GUI_EXPORT QStringList detailSamples();

} // namespace FileDialogColumns
