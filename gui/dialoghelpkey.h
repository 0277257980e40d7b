#pragma once

// F1 inside a dialog or a window of its own: the window's Help button is
// pressed, so the key opens that window's page of the user guide as the
// button does. The main window's F1 (Help > User Guide) is its own action
// and is left alone; a window without a Help button lets the key through.

#include <QObject>

class QAbstractButton;
class QWidget;

class DialogHelpKey : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(DialogHelpKey)

public:
    // Watches the application's key presses until it is deleted; the main
    // window's own F1 is not taken.
    DialogHelpKey(QWidget *mainWindow, QObject *parent);
    ~DialogHelpKey() override;

    // The visible, enabled Help button of the window: a button box's button
    // in the help role, else a button named "helpButton" or
    // "helpPushButton" (the run dialog's); null when none.
    static QAbstractButton *helpButtonOf(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_mainWindow = nullptr;
};
