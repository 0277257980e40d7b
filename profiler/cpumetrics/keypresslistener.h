#pragma once

// An event filter that turns presses of chosen keys into a signal and
// consumes them, so a list can act on Return or Space itself instead of
// passing them on to the dialog's default button.

#include <QList>
#include <QObject>
#include <QSet>

class KeyPressListener : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(KeyPressListener)

public:
    KeyPressListener(const QList<int> &keys, QObject *parent);

signals:
    void keyPressed();
    void keyPressed(int key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QSet<int> m_keys;
};
