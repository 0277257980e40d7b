#pragma once

// The cross-process comparison window.

#include <QWidget>

class KyrCPCWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KyrCPCWidget(QWidget *parent = nullptr) : QWidget(parent, Qt::Window)
    {
        setWindowTitle(tr("Cross-Process Comparison"));
    }

    bool isInteractionEnabled() const { return m_interaction; }

public slots:
    void enableInteraction() { m_interaction = true; }
    void disableInteraction() { m_interaction = false; }

private:
    bool m_interaction = false;
};
