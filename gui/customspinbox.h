#pragma once

// A spin box that reports Return and Enter, and can show that its value has
// been changed by the user (a bluish base colour).

#include <QPalette>
#include <QSpinBox>

class QKeyEvent;

class CustomSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit CustomSpinBox(QWidget *parent = nullptr);

signals:
    void enterPressed();

public slots:
    // Emits enterPressed() on the release of Return or Enter, before the
    // spin box's own handling.
    void keyReleaseEvent(QKeyEvent *event) override;
    void setChanged(bool changed);

private:
    QPalette m_normalPalette;
    QPalette m_changedPalette;
};
