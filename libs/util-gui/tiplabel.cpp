#include "libs/util-gui/tiplabel.h"

#include <QStyle>
#include <QTextDocument>
#include <QToolTip>

TipLabel::TipLabel(const QString &text, QWidget *parent)
    : QLabel(parent, Qt::ToolTip | Qt::BypassGraphicsProxyWidget)
{
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setPalette(QToolTip::palette());
    // Filled with the tool tips' base colour: a window that paints no
    // background of its own gets the palette's window colour behind its
    // text, which no tool tip has.
    setAutoFillBackground(true);
    ensurePolished();
    setMargin(1 + style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, this));
    setFrameStyle(QFrame::NoFrame);
    setAlignment(Qt::AlignLeft);
    setIndent(1);
    setWindowOpacity(style()->styleHint(QStyle::SH_ToolTipLabel_Opacity, nullptr, this, nullptr) / 255.0);
    setMouseTracking(true);
    setWordWrap(Qt::mightBeRichText(text));
    setText(text);
    QSize extra(1, 0);
    const QFontMetrics fm = fontMetrics();
    if (fm.descent() == 2 && fm.ascent() >= 11)
        extra.rheight() += 1;
    resize(sizeHint() + extra);
}

#include "moc_tiplabel.cpp"
