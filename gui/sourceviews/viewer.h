#pragma once

// The read-only view of the debugged program's output and of a session's
// start-up output. Lines arrive as text or as the backend's output
// replies, each in the colour of its channel; the owner trims the oldest
// lines to hold its output limit. The context menu switches the fixed-width
// font, opens the owner's find bar, saves the text and clears it.

#include "gui/vcs/nominsizetextedit.h"
#include "gui/vcs/outputtextline.h"

#include <QColor>
#include <QList>
#include <QString>

#include <memory>

class OutputResponse;
class QTextDocument;
struct OutputLine;

class Viewer : public NoMinSizeTextEdit
{
    Q_OBJECT

public:
    explicit Viewer(QWidget *parent);
    // A second view of the same output: no parent, the lines appended so
    // far, and `other`'s document, which both views show and change.
    explicit Viewer(const Viewer &other);
    ~Viewer() override;

    int lineCount() const { return mLines.size(); }
    bool isEmpty() const;
    QList<OutputTextLine> lines() const { return mLines; }

    // Writes the whole text to the file; false, after telling the user,
    // when the file cannot be opened or written.
    bool writeToFile(const QString &fileName);

    static QColor traceColour() { return QColor(64, 64, 176); }
    static QColor inputColour() { return QColor(90, 120, 145); }
    static QColor errorColour() { return QColor(176, 16, 16); }

signals:
    void showFindWidget();

public slots:
    void appendData(const QString &text, const QColor &colour);
    void appendData(const QString &text);
    void appendData(const QString &source, const OutputLine &line, const QColor &colour);
    void appendData(const QString &source, const OutputLine &line);
    void appendData(OutputResponse *outputResponse);
    void saveToFile();
    void clear();
    void removeFirstLines(int n);
    void toggleFixedWidthFont();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    struct Line
    {
        ProcessSet processes;
        QString text;
        QColor colour;
    };

    void setUp();
    void applyOutputFont();
    void appendLines(const QList<Line> &lines);
    bool isAtBottom() const;
    void restoreBottom(bool wasAtBottom);

    QList<OutputTextLine> mLines;
    // A document that several views show lives as long as the last of
    // them (each holds a share).
    mutable std::shared_ptr<QTextDocument> mSharedDocument;
};
