#pragma once

// The most recent warning of a Feedback beside a warning icon, as rich
// text. Room for two lines of bold text is kept from the start; the
// minimum height grows with taller messages and never shrinks.

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

class Feedback;
class QTextDocument;

class FeedbackSummaryWidget : public QWidget
{
    Q_OBJECT

public:
    FeedbackSummaryWidget(Feedback *feedback, QWidget *parent = nullptr);
    ~FeedbackSummaryWidget() override;

    QSize minimumSizeHint() const override { return m_minimumSize; }

public slots:
    void internalUpdate();
    QRect getTextBounds();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<Feedback> m_feedback;
    QPixmap m_warningImage;
    QTextDocument *m_document = nullptr;  // child of the widget
    QSize m_minimumSize;
};
