#pragma once

// A checkable menu action that shows or hides one widget. Its text is the
// given one, or the widget's window title at construction.

#include <QAction>
#include <QPointer>

class ToggleAction : public QAction
{
    Q_OBJECT

public:
    ToggleAction(QObject *parent, QWidget *widget, const QString &text, bool enabled);
    ToggleAction(QObject *parent, QWidget *widget, bool enabled);

    QWidget *widget() const { return m_widget.data(); }
    // The checked state from the widget's visibility (menus call it when
    // they are about to be shown).
    void updateChecked();

public slots:
    // Shows a hidden widget (and raises it) or hides a visible one.
    void execute();

private:
    QPointer<QWidget> m_widget;
};
