#pragma once

// The toggle button at the right end of a details panel's summary bar: a
// small rounded pill with a caption that fades a highlight in and out under
// the pointer. Every picture it renders is cached by size and state. On a
// display of at least 16 bits per pixel it draws translucent colours and
// animates; below that it premixes its colours onto the background and
// switches the highlight without animation. FadingPanel fades its whole
// content through an opacity effect.

#include "libs/util-gui/kyrutilgui_global.h"

#include <QAbstractButton>
#include <QMap>
#include <QPixmap>

#include <tuple>

class QGraphicsOpacityEffect;

// An opaque colour: `colour` (with its alpha) mixed onto the opaque `base`.
KYR_UTIL_GUI_EXPORT QColor blendOnto(const QColor &colour, const QColor &base);
// True when the default screen has at least 16 bits per pixel.
KYR_UTIL_GUI_EXPORT bool detailsHighColourDisplay();

class KYR_UTIL_GUI_EXPORT DetailsButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(float fader READ fader WRITE setFader)

public:
    explicit DetailsButton(QWidget *parent = nullptr);
    ~DetailsButton() override;

    QString detailButtonText() const;
    void setDetailButtonText(const QString &collapsed, const QString &expanded);

    float fader() const { return m_fader; }
    void setFader(float value);

    QSize sizeHint() const override;
    int cachedRenderings() const { return m_cache.size(); }

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    using RenderingKey = std::tuple<int, int, bool, bool, bool, bool>;
    QPixmap cacheRendering(const QSize &size, bool checked, bool pressed, bool hovered, bool enabled);
    void fadeHighlight(float target);

    QMap<RenderingKey, QPixmap> m_cache;
    float m_fader = 0.0f;
    bool m_gradient = detailsHighColourDisplay();
    bool m_translucent = detailsHighColourDisplay();
    QString m_expandedText;
    QString m_collapsedText;
};

class KYR_UTIL_GUI_EXPORT FadingPanel : public QWidget
{
public:
    explicit FadingPanel(QWidget *parent = nullptr);

    void fadeTo(float value);
    void setOpacity(double value);
    double opacity() const;

private:
    QGraphicsOpacityEffect *m_effect = nullptr;
    bool m_animate = detailsHighColourDisplay();
};
