#pragma once

// A stacked panel that shows either its content widget or, in its place, a
// centred message. It starts on the (empty) message page.

#include <QPointer>
#include <QStackedWidget>

class QLabel;

class DisabledPanel : public QStackedWidget
{
    Q_OBJECT

public:
    explicit DisabledPanel(QWidget *parent = nullptr);

    // Replaces the content (the previous one is taken out of the stack, not
    // deleted); the current page stays.
    void setWidget(QWidget *content);
    QWidget *widget() const { return m_content.data(); }
    QLabel *messageLabel() const { return m_label; }

public slots:
    void showMessage(const QString &message);
    // Does nothing while there is no content.
    void showWidget();

private:
    QLabel *m_label = nullptr;
    QPointer<QWidget> m_content;
};
