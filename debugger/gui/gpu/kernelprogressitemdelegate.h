#pragma once

// Paints the "Progress" column of the kernel progress view: one kernel's
// progress as a bar, white where no kernel instance is, green where there
// are some (darker for more), and a blue marker over the GPU threads the
// debugger is focused on when the current thread runs this kernel.

#include "protocol/commands/commandargs.h"
#include "protocol/replies/gputhreadrange.h"

#include <QColor>
#include <QStyledItemDelegate>

class QTableWidget;

class KernelProgressItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY(KernelProgressItemDelegate)

public:
    explicit KernelProgressItemDelegate(QTableWidget *table);
    ~KernelProgressItemDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    void setProgressData(const DimensionMap &dimensions, int scale, int maxCount);
    // The focused GPU threads within the kernel, or an unset range.
    GpuThreadRange currentRange(const QString &kernel) const;
    static QColor progressColour(int count, int maxCount);

    int progressScale() const { return mProgressScale; }
    int maxInstanceCount() const { return mMaxInstanceCount; }

private:
    QTableWidget *mKernelTable = nullptr;
    DimensionMap mKernelDimensions;
    int mProgressScale = 1;
    int mMaxInstanceCount = 1;
};
