#pragma once

// The view of a build's output before the program starts: coloured
// paragraphs appended by the build manager, at most 5000 of them (the
// oldest go first), and a context menu to clear it.

#include <QColor>
#include <QPlainTextEdit>
#include <QString>

class SimpleViewer : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit SimpleViewer(QWidget *parent);

    static int maximumParagraphs() { return 5000; }

    // Each appends the text as a new paragraph and returns true.
    bool appendColoured(const QString &text, const QColor &colour);
    bool appendHighlighted(const QString &text);
    bool appendSuccess(const QString &text);
    bool appendError(const QString &text);
    bool appendOutput(const QString &text);

public slots:
    void clear();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
};
