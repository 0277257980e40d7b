/*
 * Paints the last warning of a Feedback beside an icon. Each changed() signal runs internalUpdate,
 * which loads the message into the text document and may raise the minimum height; paintEvent then
 * wraps the same document to the current width and draws it.
 */
#include "gui/feedbacksummarywidget.h"

#include "gui/feedback.h"

#include <QPainter>
#include <QTextDocument>

FeedbackSummaryWidget::FeedbackSummaryWidget(Feedback *feedback, QWidget *parent)
    : QWidget(parent), m_feedback(feedback), m_warningImage(QStringLiteral(":/codedoc/warning.xpm")),
      m_document(new QTextDocument(this))
{
    // Sample text that serves to measure two bold lines; internalUpdate() below replaces it.
    m_document->setHtml(QStringLiteral("<b>WQDM</b><br><b>WQDM</b>"));
    m_minimumSize = QSize(0, int(m_document->size().height()));
    connect(feedback, &Feedback::changed, this, &FeedbackSummaryWidget::internalUpdate);
    internalUpdate();
}

FeedbackSummaryWidget::~FeedbackSummaryWidget() = default;

void FeedbackSummaryWidget::internalUpdate()
{
    // The QPointer turns null when the Feedback is destroyed, and the widget then shows nothing.
    if (!m_feedback || m_feedback->isEmpty()) {
        m_document->setPlainText(QString());
    } else {
        m_document->setHtml(m_feedback->lastMessage());
        const QSize size = m_document->size().toSize();
        if (size.height() > m_minimumSize.height()) {
            m_minimumSize.setHeight(size.height());
            // Makes the surrounding layout ask for minimumSizeHint() again.
            updateGeometry();
        }
    }
    update();
}

QRect FeedbackSummaryWidget::getTextBounds()
{
    const int textWidth = width() - m_warningImage.width();
    // The width has to be set before the height is read, because wrapping decides the height.
    m_document->setTextWidth(textWidth);
    return QRect(m_warningImage.width(), 0, textWidth, int(m_document->size().height()));
}

void FeedbackSummaryWidget::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!m_feedback || m_feedback->isEmpty())
        return;
    const QRect bounds = getTextBounds();
    QPainter painter(this);
    // Centres the icon on the text: with a text 40 high and an icon 16 high it starts at 20 - 8 =
    // 12.
    painter.drawPixmap(0, bounds.height() / 2 - m_warningImage.height() / 2, m_warningImage);
    // drawContents() draws from the painter's origin, so the origin moves to the right of the
    // icon.
    painter.translate(bounds.topLeft());
    m_document->setTextWidth(bounds.width());
    m_document->drawContents(&painter);
}

#include "moc_feedbacksummarywidget.cpp"
