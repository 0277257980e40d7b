#pragma once

// The Current Stack list: one row per frame of the current thread, the
// frame number and the function. Clicking a row selects that frame. While
// locked the list keeps its rows through a clear.

#include <QPair>
#include <QTreeWidget>

class StackArgsListView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit StackArgsListView(QWidget *parent = nullptr);

    // The frames, innermost first: frame number and function.
    void setFrames(const QList<QPair<int, QString>> &frames);
    void setLocked(bool locked) { m_locked = locked; }
    bool isLocked() const { return m_locked; }

    // "#<frame> <function>" of the current row; empty without one.
    QString currentScopeText() const;

public slots:
    // Drops the remembered frames and empties the list, unless locked.
    void clear();
    // Re-reads the frames of the current thread.
    void updateStackCombo();

signals:
    void stackClicked(int frame);

private:
    QList<QPair<int, QString>> m_frames;
    bool m_locked = false;
};
