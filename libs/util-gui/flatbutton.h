#pragma once

// Buttons that paint more of themselves than the style's standard ones:
// FlatButton is a tool button drawn as a flat coloured area with an optional
// underline, one colour per interaction state; WiderCommandLinkButton asks
// for room for its whole description on one line; FlatCommandLinkButton is
// one drawn flat with its own title and description colours (both flat
// buttons draw the style's focus mark while they have the keyboard);
// CloseButton is the style's tab-close indicator. Clicking a checkable flat button does not
// change its checked state: the owner sets it. Unset (invalid) colours are
// never drawn.

#include "libs/util-gui/kyrutilgui_global.h"

#include <QAbstractButton>
#include <QCommandLinkButton>
#include <QToolButton>

class QStyleOption;

// The fill colour of a flat button in the option's state, and whether it
// gets the underline.
struct KYR_UTIL_GUI_EXPORT FlatButtonColours
{
    QColor sunken;
    QColor raised;
    QColor hover;
    QColor pressed;
    QColor disabled;
    QColor line;

    QColor fillFor(const QStyleOption &option, bool &underline) const;
};

class KYR_UTIL_GUI_EXPORT FlatButton : public QToolButton
{
public:
    explicit FlatButton(QWidget *parent = nullptr);

    QColor raisedColour() const { return m_colours.raised; }
    void setRaisedColour(const QColor &c) { m_colours.raised = c; }
    QColor sunkenColour() const { return m_colours.sunken; }
    void setSunkenColour(const QColor &c) { m_colours.sunken = c; }
    QColor pressedColour() const { return m_colours.pressed; }
    void setPressedColour(const QColor &c) { m_colours.pressed = c; }
    QColor hoverColour() const { return m_colours.hover; }
    void setHoverColour(const QColor &c) { m_colours.hover = c; }
    QColor disabledColour() const { return m_colours.disabled; }
    void setDisabledColour(const QColor &c) { m_colours.disabled = c; }
    QColor lineColour() const { return m_colours.line; }
    void setLineColour(const QColor &c) { m_colours.line = c; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override {}

private:
    FlatButtonColours m_colours;
};

class KYR_UTIL_GUI_EXPORT WiderCommandLinkButton : public QCommandLinkButton
{
public:
    explicit WiderCommandLinkButton(QWidget *parent = nullptr);
    WiderCommandLinkButton(const QString &text, QWidget *parent = nullptr);
    WiderCommandLinkButton(const QString &text, const QString &description, QWidget *parent = nullptr);

    QSize sizeHint() const override;

private:
    void fixFontSize();
};

class KYR_UTIL_GUI_EXPORT FlatCommandLinkButton : public WiderCommandLinkButton
{
public:
    explicit FlatCommandLinkButton(QWidget *parent = nullptr);

    QColor raisedColour() const { return m_colours.raised; }
    void setRaisedColour(const QColor &c) { m_colours.raised = c; }
    QColor sunkenColour() const { return m_colours.sunken; }
    void setSunkenColour(const QColor &c) { m_colours.sunken = c; }
    QColor pressedColour() const { return m_colours.pressed; }
    void setPressedColour(const QColor &c) { m_colours.pressed = c; }
    QColor hoverColour() const { return m_colours.hover; }
    void setHoverColour(const QColor &c) { m_colours.hover = c; }
    QColor disabledColour() const { return m_colours.disabled; }
    void setDisabledColour(const QColor &c) { m_colours.disabled = c; }
    QColor lineColour() const { return m_colours.line; }
    void setLineColour(const QColor &c) { m_colours.line = c; }
    QColor titleColour() const { return m_titleColour; }
    void setTitleColour(const QColor &c) { m_titleColour = c; }
    QColor descriptionColour() const { return m_descriptionColour; }
    void setDescriptionColour(const QColor &c) { m_descriptionColour = c; }

    // Where the title is drawn (for tests and subclasses).
    QRect titleRect() const;
    QRect descriptionRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override {}

private:
    static int leftMargin() { return 7; }
    static int topMargin() { return 10; }
    static int rightMargin() { return 4; }
    static int bottomMargin() { return 5; }
    int textOffset() const;
    int descriptionOffset() const;
    QFont titleFont() const;
    QFont descriptionFont() const;
    QSize iconActualSize() const;

    FlatButtonColours m_colours;
    QColor m_titleColour;
    QColor m_descriptionColour;
};

class KYR_UTIL_GUI_EXPORT CloseButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit CloseButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
