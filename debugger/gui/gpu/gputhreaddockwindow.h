#pragma once

// The dock around the GPU thread selector: closable only, without a drawn
// title bar; it forwards the selector's help requests.

#include <QDockWidget>

class GpuThreadWidget;

class GpuThreadDockWindow : public QDockWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(GpuThreadDockWindow)

public:
    explicit GpuThreadDockWindow(QWidget *window);
    ~GpuThreadDockWindow() override;

    GpuThreadWidget *gpuThreadWidget() const { return mWidget; }

signals:
    void launchAssistant(const QString &page);

private:
    GpuThreadWidget *mWidget = nullptr;
};
