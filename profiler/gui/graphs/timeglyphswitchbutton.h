#pragma once

// The small toggle in the regions legend that switches the regions-focused
// time-glyph mode; its icon shows the state.

#include <QPixmap>
#include <QPushButton>

class TimeglyphSwitchButton : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY(TimeglyphSwitchButton)

public:
    explicit TimeglyphSwitchButton(QWidget *parent = nullptr);
    ~TimeglyphSwitchButton() override;

    bool state() const { return m_state; }

public slots:
    void buttonAction(bool checked);

private:
    QPixmap m_uncheckedPixmap;
    QPixmap m_checkedPixmap;
    bool m_state = false;
};
