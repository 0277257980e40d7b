#pragma once

// The Tracepoint Output dock's content: the table over a filter line. The
// filter follows the line half a second after the last keystroke: the
// line's text as a whole word, matched literally and case-sensitively.

#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class TracepointLogView;
class TracepointTextFilter;

class TracepointLogPanel : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(TracepointLogPanel)

public:
    TracepointLogPanel(QWidget *parent, TracepointLogView *view, TracepointTextFilter *filter);
    ~TracepointLogPanel() override;

    TracepointLogView *view() const { return m_view; }
    QLineEdit *filterLine() const { return m_lineEdit; }
    QTimer *filterTimer() { return &m_timer; }

    // The expression for a filter line: the text between word boundaries.
    static QString filterPattern(const QString &text);

public slots:
    void updateFilter();

private:
    TracepointLogView *m_view = nullptr;
    TracepointTextFilter *m_filter = nullptr;
    QTimer m_timer;
    QLineEdit *m_lineEdit = nullptr;
    QLabel *m_label = nullptr;
};
