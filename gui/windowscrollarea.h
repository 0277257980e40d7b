#pragma once

// A frameless scroll area whose size hint is its content's, so that a
// dialog's layout grows with the content. The area itself is no Tab stop:
// without a frame it could show no focus mark, and the field that takes
// the keyboard is scrolled into view.

#include <QScrollArea>

class WindowScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit WindowScrollArea(QWidget *parent = nullptr);

    void setWidget(QWidget *widget);
    bool eventFilter(QObject *watched, QEvent *event) override;
    QSize sizeHint() const override;
};
