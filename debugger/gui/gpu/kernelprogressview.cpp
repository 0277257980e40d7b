#include "debugger/gui/gpu/kernelprogressview.h"

#include <QTreeWidget>

KernelProgressView::KernelProgressView(MainGUI *gui, QWidget *window, GpuThreadWidget *threads)
    : QDockWidget(window), m_gui(gui), m_threads(threads)
{
    setObjectName(QStringLiteral("KernelProgressView"));
    setWindowTitle(tr("GPU Kernel Progress"));
    auto *tree = new QTreeWidget(this);
    tree->setHeaderLabels({tr("Kernel"), tr("Progress")});
    setWidget(tree);
}

void KernelProgressView::psvModelChanged() {}
