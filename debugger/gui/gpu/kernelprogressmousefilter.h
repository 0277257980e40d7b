#pragma once

// Hands the kernel table's tooltip and mouse-press events to the kernel
// progress view; every event continues on its way.

#include <QObject>

class KernelProgressView;

class KernelProgressMouseFilter : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(KernelProgressMouseFilter)

public:
    explicit KernelProgressMouseFilter(KernelProgressView *view);
    ~KernelProgressMouseFilter() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KernelProgressView *mView = nullptr;
};
