#pragma once

// A checkable menu action that shows or hides whichever of several
// alternative widgets is current; its text is the current widget's name.

#include <QAction>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

class MultiWidgetToggleAction : public QAction
{
    Q_OBJECT

public:
    // The first visible widget, in key order, becomes current.
    MultiWidgetToggleAction(QObject *parent, const QMap<QString, QWidget *> &widgets, const QString &text,
                            bool enabled);

    // A name without a widget is registered with none; there is then no
    // current widget.
    void setCurrentWidget(const QString &name);
    QWidget *currentWidget() const { return m_current.data(); }
    // Checked while enabled and the current widget is visible; disabled, it
    // shows the default text unchecked.
    void updateChecked();

public slots:
    // Shows the current widget (raised) or hides it; nothing without one.
    void execute();

private:
    QMap<QString, QWidget *> m_widgets;
    QPointer<QWidget> m_current;
    QString m_defaultText;
};
