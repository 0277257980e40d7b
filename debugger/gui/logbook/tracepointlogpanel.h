#pragma once

// The Tracepoint Output dock's content: a filter field over the table.

#include <QWidget>

class TracepointLogView;
class TracepointTextFilter;

class TracepointLogPanel : public QWidget
{
    Q_OBJECT

public:
    TracepointLogPanel(QWidget *parent, TracepointLogView *view, TracepointTextFilter *filter);

    TracepointLogView *view() const { return m_view; }

private:
    TracepointLogView *m_view = nullptr;
    TracepointTextFilter *m_filter = nullptr;
};
