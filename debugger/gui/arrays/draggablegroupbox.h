#pragma once

// The group box of one dimension row: like DraggableWidget, it leaves
// pointer and touch input to the list so that the row can be dragged.

#include <QGroupBox>

class DraggableGroupBox : public QGroupBox
{
    Q_OBJECT

public:
    explicit DraggableGroupBox(QWidget *parent = nullptr);
    ~DraggableGroupBox() override;

protected:
    bool event(QEvent *event) override;

private:
    Q_DISABLE_COPY(DraggableGroupBox)
};
