#pragma once

// The container of one dimension row in the array expression editor's
// list. Mouse, wheel, context-menu, tablet and touch events are left
// unhandled so that they reach the list, which drags the whole row.

#include <QWidget>

class DimensionWidget;

class DraggableWidget : public QWidget
{
    Q_OBJECT

public:
    DraggableWidget(DimensionWidget *dimension, QWidget *parent = nullptr);
    ~DraggableWidget() override;

    DimensionWidget *dimensionWidget() const { return m_dimension; }

    // The event types passed on to the parent widgets unhandled.
    static bool isPassedToList(int eventType);

protected:
    bool event(QEvent *event) override;

private:
    Q_DISABLE_COPY(DraggableWidget)

    DimensionWidget *m_dimension = nullptr;
};
