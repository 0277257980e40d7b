#pragma once

// A holder that takes one child's size hints as its own and gives the child
// its whole area.

#include <QPointer>
#include <QWidget>

class FixedHeightProxyWidget : public QWidget
{
public:
    explicit FixedHeightProxyWidget(QWidget *parent = nullptr);

    // The child (parented by the caller); null for none.
    void setWidget(QWidget *child);
    QWidget *widget() const { return m_child.data(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;

private:
    QPointer<QWidget> m_child;
};
