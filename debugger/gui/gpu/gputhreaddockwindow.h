#pragma once

// The GPU thread dock around the GPU thread selector.

#include "debugger/gui/gpu/gputhreadwidget.h"

#include <QDockWidget>

class GpuThreadDockWindow : public QDockWidget
{
    Q_OBJECT

public:
    explicit GpuThreadDockWindow(QWidget *window) : QDockWidget(window), m_widget(new GpuThreadWidget(this))
    {
        setObjectName(QStringLiteral("GpuThreadDockWindow"));
        setWindowTitle(tr("GPU Threads"));
        setWidget(m_widget);
    }

    GpuThreadWidget *gpuThreadWidget() const { return m_widget; }

signals:
    void launchAssistant(const QString &page);

private:
    GpuThreadWidget *m_widget = nullptr;
};
