#pragma once

// A margin mark on one line of a text widget. The widget's mark list owns
// the marks added to it; a mark follows its line as text is inserted or
// removed above it and is told its new line.

#include <QList>
#include <QTextBlock>

class QPainter;
class QRect;

namespace Scrivel {

class MarkableInterface;

class ITextMark
{
public:
    explicit ITextMark(int line) : m_line(line) {}
    virtual ~ITextMark();
    ITextMark(const ITextMark &) = delete;
    ITextMark &operator=(const ITextMark &) = delete;

    virtual void paint(QPainter *painter, const QRect &rect) const;
    // The line moved (text above it changed); 1-based.
    virtual void updateLineNumber(int lineNumber);
    virtual void updateBlock(const QTextBlock &block);
    // The mark's line was removed from the text and the mark with it (the
    // mark is deleted afterwards).
    virtual void removedFromEditor();
    // Whether a click on the mark is the mark's own (not asked for yet by
    // the code views).
    virtual bool isClickable() const;
    // The document the mark belongs to is being closed.
    virtual void documentClosing();

    int lineNumber() const { return m_line; }
    // Asks the widget that holds the mark to repaint it.
    void updateMarker();

private:
    friend class MarkableInterface;
    int m_line;
    MarkableInterface *m_owner = nullptr;
};

using TextMarks = QList<ITextMark *>;

// The marks of one text widget, kept in the order added.
class MarkableInterface
{
public:
    virtual ~MarkableInterface();

    TextMarks marks() const { return m_marks; }
    TextMarks marksAt(int line) const;
    // Takes ownership. False (and the mark is deleted) when it is null or
    // already held.
    bool addMark(ITextMark *mark);
    // Removes and deletes the mark.
    void removeMark(ITextMark *mark);
    // Repaints the mark.
    void updateMark(ITextMark *mark);
    // Removes and deletes every mark.
    void clearMarks();

protected:
    virtual void markChanged(ITextMark *mark) = 0;
    // Moves the marks after a change of the text: the line each mark's block
    // now has, or removal for marks whose lines were removed.
    void setMarkLine(ITextMark *mark, int line);
    void dropMark(ITextMark *mark);

private:
    TextMarks m_marks;
};

} // namespace Scrivel
