#pragma once

// The front end's application style: the Qt style in use, wrapped so that
// a handful of hints and one size are the same on every platform style.
// Selections keep their colour without focus, dialog buttons use the KDE
// order without icons, message box text can be selected and its links
// clicked, and a check box without a label gets 2 more pixels of width.
// A list, table or tree that has the keyboard draws its frame in the
// highlight colour, as a line edit does: an empty one has no current item
// to mark.

#include <QProxyStyle>

class ProxyStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // Takes ownership of the base style (null: the application's default).
    explicit ProxyStyle(QStyle *baseStyle = nullptr);

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};
