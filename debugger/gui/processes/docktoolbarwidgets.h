#pragma once

// Small widgets of the process-control dock's tool bars: the play and pause
// action that can show its button held down, a tool button as high as its
// text, and a widget of no size that takes a dock's title bar away.

#include <QAction>
#include <QToolButton>
#include <QWidget>

class QAbstractButton;

class QPlayPauseAction : public QAction
{
    Q_OBJECT

public:
    QPlayPauseAction(const QIcon &icon, const QString &text, const QKeySequence &shortcut, QObject *parent,
                     const char *name = nullptr);
    ~QPlayPauseAction() override;

    // Shows `pressed` as the down state of the action's tool button (found
    // among the associated widgets on first use) and enables the action
    // when not pressed; the caller sets the lasting enabled state after.
    void setPressed(bool pressed);
    QAbstractButton *button() const { return m_button; }

private:
    QAbstractButton *m_button = nullptr;
};

class QShortToolButton : public QToolButton
{
public:
    explicit QShortToolButton(QWidget *parent = nullptr, const char *name = nullptr);
    ~QShortToolButton() override;

    // The tool button's hint, as high as the text (or "XXXX" when empty).
    QSize sizeHint() const override;
};

class EmptyWidget : public QWidget
{
public:
    explicit EmptyWidget(QWidget *parent = nullptr);
    ~EmptyWidget() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};
