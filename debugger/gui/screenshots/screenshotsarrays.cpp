// The array viewer scene: the example program's dynamicArray (its element k
// holds k * k) as a 10 x 10 slice, "dynamicArray[$i * 10 + $j]", with the
// controls of a finished evaluation.

#include "debugger/gui/kyrscreenshots.h"

#include "debugger/gui/arrays/arrayexpressioneditor.h"
#include "debugger/gui/arrays/mdarrayviewer.h"
#include "libs/util-gui/mdatable.h"
#include "protocol/replies/arrayexpression.h"

#include <QAction>
#include <QTabWidget>

#include <memory>

namespace {

// hello.c allocates DYNAMIC_SIZE (100) elements: ten rows of ten.
constexpr int mdaSceneTableSize = 10;

void enableArrayViewerChild(MDArrayViewer *viewer, const char *name, bool enabled)
{
    if (QWidget *child = viewer->findChild<QWidget *>(QLatin1String(name)))
        child->setEnabled(enabled);
}

// The controls as they stand once an evaluation has finished.
void setArrayViewerEvaluated(MDArrayViewer *viewer)
{
    viewer->visualizeAction()->setEnabled(true);
    viewer->exportAction()->setEnabled(true);
    viewer->gotoAction()->setEnabled(true);
    enableArrayViewerChild(viewer, "evaluateButton", true);
    enableArrayViewerChild(viewer, "cancelButton", false);
    enableArrayViewerChild(viewer, "mArrayExpression", true);
    enableArrayViewerChild(viewer, "autoUpdateCheckBox", true);
    enableArrayViewerChild(viewer, "filterCheckBox", true);
    enableArrayViewerChild(viewer, "filterLineEdit", false);
    QTabWidget *tabs = viewer->tabWidget();
    if (QWidget *statistics = tabs->findChild<QWidget *>(QStringLiteral("tab2")))
        tabs->setTabEnabled(tabs->indexOf(statistics), true);
    if (QWidget *data = tabs->findChild<QWidget *>(QStringLiteral("dataTab")))
        tabs->setCurrentWidget(data);
}

// hello.c's dynamicArray[k] = k * k, at row i and column j of the slice.
int mdaSceneValue(int i, int j)
{
    const int k = i * mdaSceneTableSize + j;
    return k * k;
}

void fillSquaresTable(MDATable *table)
{
    const int last = mdaSceneTableSize - 1;
    table->clear();
    table->setSparse(true);
    table->setLeftHeaderLines(1);
    table->setTopHeaderLines(1);
    table->setNumCols(mdaSceneTableSize);
    table->setNumRows(mdaSceneTableSize);
    table->setShowGrid(true);
    table->setLeftHeaderLineNameAndBounds(0, QStringLiteral("i"), 0, last);
    table->setTopHeaderLineNameAndBounds(0, QStringLiteral("j"), 0, last);
    table->showColumns(0, last);
    table->showRows(0, last);
    for (int i = 0; i < mdaSceneTableSize; ++i) {
        for (int j = 0; j < mdaSceneTableSize; ++j)
            table->setText(i, j, QString::number(mdaSceneValue(i, j)));
    }
    // As an evaluation leaves the table: its columns fit the widest value.
    table->adjustColumnWidth();
}

} // namespace

void KyrScreenshots::mdaData()
{
    const auto viewer = std::make_unique<MDArrayViewer>(nullptr, "mdaViewer");
    const ArrayExpression definition(QStringLiteral("dynamicArray[$i * 10 + $j]"), {QStringLiteral("i"), QStringLiteral("j")}, 0,
                                     {0, 0}, {mdaSceneTableSize - 1, mdaSceneTableSize - 1}, {0, 1}, false, {},
                                     {}, QString(), QString());
    viewer->editor()->setArrayExpression(definition);
    fillSquaresTable(viewer->table());
    showSettled(viewer.get());
    // The evaluation's end, as the viewer hears it once the slice has
    // arrived, well after the window has opened: the window grows until
    // the table shows all of it, the cell of row 9 and column 9 included.
    // The controls then take the states of the picture.
    viewer->setDataComplete(true);
    setArrayViewerEvaluated(viewer.get());
    grabWidget(viewer.get(), QStringLiteral("kyr_mda_data.png"), false);
}
