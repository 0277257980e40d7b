#pragma once

// The column header of the message-queue table. Most of its columns hold
// short numbers under long titles ("Actual global rank"), so a title wraps
// at its spaces onto as many lines as make it narrowest (three at most):
// a column is then about as wide as the longest word of its title. Room
// for the sort arrow is kept in the column it sorts by only; the columns
// are measured again when the sort column changes.

#include <QHeaderView>

class MessageQueueHeader : public QHeaderView
{
    Q_OBJECT
    Q_DISABLE_COPY(MessageQueueHeader)

public:
    explicit MessageQueueHeader(QWidget *parent = nullptr);

    // The title's lines as the header shows them.
    static QStringList wrappedTitle(const QFontMetrics &metrics, const QString &title);
    // Sizes the columns to what they show now, not on the event loop's
    // next turn.
    void measure();

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    int tallestTitle(const QFontMetrics &metrics) const;
};
