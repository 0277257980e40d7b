#pragma once

// Frames a variable view with a label above it.

#include <QWidget>

class QLabel;
class QVBoxLayout;

class VariableViewContainer : public QWidget
{
    Q_OBJECT

public:
    explicit VariableViewContainer(QWidget *parent = nullptr);

    void setView(QWidget *view);
    QWidget *view() const { return m_view; }
    void setLabelHidden(bool hidden);
    QLabel *label() const { return m_label; }

private:
    QVBoxLayout *m_layout = nullptr;
    QLabel *m_label = nullptr;
    QWidget *m_view = nullptr;
};
