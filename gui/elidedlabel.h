#pragma once

// A label that paints its text cut with an ellipsis (at the right end
// unless told otherwise) to the width it has. It never gets narrower than 10 pixels.

#include <QLabel>

class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(const QString &text, QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    explicit ElidedLabel(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Where the text is cut: at the right end (the default), the left end
    // or in the middle (for long paths).
    Qt::TextElideMode elideMode() const { return m_elideMode; }
    void setElideMode(Qt::TextElideMode mode);

    // The text as last painted.
    QString elidedText() const { return m_elidedText; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_lastText;
    int m_lastWidth = 0;
    QString m_elidedText;
    Qt::TextElideMode m_elideMode = Qt::ElideRight;
};
