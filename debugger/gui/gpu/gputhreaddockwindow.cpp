/*
 * Names the dock, wraps a new GpuThreadWidget in it and relays that widget's help signal.
 */
#include "debugger/gui/gpu/gputhreaddockwindow.h"

#include "debugger/gui/gpu/gputhreadwidget.h"

GpuThreadDockWindow::GpuThreadDockWindow(QWidget *window) : QDockWidget(window)
{
    setObjectName(QStringLiteral("GPU Thread DockWindow"));
    setWindowTitle(tr("GPU Threads"));
    setFeatures(QDockWidget::DockWidgetClosable);
    // An empty title bar widget replaces the one Qt would draw.
    setTitleBarWidget(new QWidget(this));
    mWidget = new GpuThreadWidget(this);
    setWidget(mWidget);
    connect(mWidget, &GpuThreadWidget::launchAssistant, this, &GpuThreadDockWindow::launchAssistant);
}

GpuThreadDockWindow::~GpuThreadDockWindow() = default;
