#pragma once

// The GPU kernel progress dock: how far each kernel's threads have come.
// It keeps the dimensions of every kernel it has seen.

#include "protocol/replies/gputhreadidx.h"

#include <QDockWidget>
#include <QMap>

class GpuThreadWidget;
class MainGUI;

class KernelProgressView : public QDockWidget
{
    Q_OBJECT

public:
    KernelProgressView(MainGUI *gui, QWidget *window, GpuThreadWidget *threads);

    QMap<QString, GpuThreadIdx> kernelDimensions() const { return m_dimensions; }

public slots:
    void psvModelChanged();

signals:
    void launchAssistant(const QString &page);

private:
    MainGUI *m_gui = nullptr;
    GpuThreadWidget *m_threads = nullptr;
    QMap<QString, GpuThreadIdx> m_dimensions;
};
