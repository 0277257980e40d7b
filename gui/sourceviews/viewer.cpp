/*
 * Keeps a plain-text widget and a list of line records in step: appending adds a record and writes
 * it into the document, while trimming and clearing take text and records away together. The
 * appendData overloads lead to appendLines, which makes one edit of a batch and keeps the view at
 * the bottom if it was there. Copying a viewer moves the source's document into shared ownership,
 * so that the text outlives whichever view goes first.
 */
#include "gui/sourceviews/viewer.h"

#include "config/kyrconfig.h"
#include "config/sharedhelpers.h"
#include "gui/messageboxes.h"
#include "libs/util-gui/filedialog.h"
#include "libs/util/savefile.h"
#include "protocol/replies/outputresponse.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextCodec>
#include <QTextStream>

Viewer::Viewer(QWidget *parent) : NoMinSizeTextEdit(parent)
{
    setUp();
    show();
}

Viewer::Viewer(const Viewer &other) : NoMinSizeTextEdit(nullptr), mLines(other.mLines)
{
    setUp();
    // The first copy takes the document from its Qt parent, which would otherwise delete it, and
    // stores the share in the source as well. Later copies only take another share.
    if (!other.mSharedDocument) {
        QTextDocument *document = other.document();
        document->setParent(nullptr);
        other.mSharedDocument.reset(document);
    }
    mSharedDocument = other.mSharedDocument;
    setDocument(mSharedDocument.get());
    show();
}

Viewer::~Viewer()
{
    // The text edit lets go of the shared document before its share goes.
    if (mSharedDocument)
        setDocument(nullptr);
}

void Viewer::setUp()
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    // In WidgetWidth mode the word wrap mode decides, and NoWrap keeps a block on one visual line.
    // removeFirstLines depends on this, as it deletes one visual line per record.
    setWordWrapMode(QTextOption::NoWrap);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    applyOutputFont();
}

void Viewer::applyOutputFont()
{
    KyrConfig *config = KyrConfig::instance();
    setFont(config && config->outputViewerUsesFixedWidthFont() ? fixedWidthFont() : QFont());
}

bool Viewer::isEmpty() const
{
    // A document without text still has one block, so a single line with no line break after it
    // also counts as empty.
    return document()->blockCount() < 2;
}

bool Viewer::isAtBottom() const
{
    const QScrollBar *bar = verticalScrollBar();
    // One step short of the end still counts: with a maximum of 40, both 39 and 40 are the bottom.
    return bar->value() + 1 >= bar->maximum();
}

void Viewer::restoreBottom(bool wasAtBottom)
{
    if (wasAtBottom)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void Viewer::appendLines(const QList<Line> &lines)
{
    // Asked before the edit, because new lines raise the maximum and the old position would no
    // longer read as the bottom.
    const bool wasAtBottom = isAtBottom();
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    for (const Line &line : lines)
        OutputTextLine::append(mLines, line.processes, line.text, line.colour).write(this, cursor, false);
    cursor.endEditBlock();
    restoreBottom(wasAtBottom);
}

void Viewer::appendData(const QString &text, const QColor &colour)
{
    appendLines({Line{ProcessSet(), text, colour}});
}

void Viewer::appendData(const QString &text)
{
    appendData(text, QColor());
}

void Viewer::appendData(const QString &source, const OutputLine &line, const QColor &colour)
{
    Q_UNUSED(source)
    appendLines({Line{line.processes, line.text, colour}});
}

void Viewer::appendData(const QString &source, const OutputLine &line)
{
    appendData(source, line, QColor());
}

void Viewer::appendData(OutputResponse *outputResponse)
{
    if (!outputResponse)
        return;
    const QList<OutputLine> outputLines = outputResponse->lines();
    if (outputLines.isEmpty())
        return;
    // Trace output has one colour whatever the channel of its lines. Elsewhere a channel not named
    // below leaves the colour invalid, as the overloads without a colour do.
    const bool trace = outputResponse->source() == QLatin1String("trace");
    QList<Line> lines;
    for (const OutputLine &line : outputLines) {
        QColor colour;
        if (trace)
            colour = traceColour();
        else if (line.channel == QLatin1String("input"))
            colour = inputColour();
        else if (line.channel == QLatin1String("error"))
            colour = errorColour();
        lines.append(Line{line.processes, line.text, colour});
    }
    appendLines(lines);
}

void Viewer::removeFirstLines(int n)
{
    const bool wasAtBottom = isAtBottom();
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::Start);
    // Ends when either n or the records run out: asking for 10 with 3 held removes 3, and zero or
    // a negative n removes nothing.
    while (n > 0 && !mLines.isEmpty()) {
        cursor.select(QTextCursor::LineUnderCursor);
        cursor.removeSelectedText();
        // The selection leaves out the line break. Deleting it too brings the next line up to the
        // cursor for the next round.
        cursor.deleteChar();
        mLines.removeFirst();
        --n;
    }
    cursor.endEditBlock();
    restoreBottom(wasAtBottom);
}

void Viewer::clear()
{
    NoMinSizeTextEdit::clear();
    mLines.clear();
}

void Viewer::saveToFile()
{
    const QString fileName =
        FileDialog::getLocalSaveFileName(this, tr("Save Output"), QString(), tr("Text (*.txt);;All (*)"));
    if (!fileName.isEmpty())
        writeToFile(fileName);
}

bool Viewer::writeToFile(const QString &fileName)
{
    // The old file is replaced only by a complete new one.
    const std::unique_ptr<QFileDevice> file = openFileForSaving(fileName);
    // Holds the opening error for a file that is not open; otherwise finishSavedFile gets the same
    // variable for its own reason.
    QString reason = file->errorString();
    bool written = false;
    if (file->isOpen())
        written = finishSavedFile(file.get(), QTextCodec::codecForLocale()->fromUnicode(toPlainText()), &reason);
    if (!written)
        warningBox(this, tr("Save Output"), tr("The output could not be saved to '%1': %2").arg(fileName, reason));
    return written;
}

void Viewer::toggleFixedWidthFont()
{
    if (KyrConfig *config = KyrConfig::instance())
        config->setOutputViewerUsesFixedWidthFont(!config->outputViewerUsesFixedWidthFont());
    applyOutputFont();
}

void Viewer::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return;
    KyrConfig *config = KyrConfig::instance();
    menu->addSeparator();
    QAction *fixed = menu->addAction(tr("&Fixed Width Font"), this, &Viewer::toggleFixedWidthFont, QKeySequence());
    fixed->setCheckable(true);
    fixed->setChecked(config && config->outputViewerUsesFixedWidthFont());
    menu->addSeparator();
    menu->addAction(tr("Find"), this, &Viewer::showFindWidget, QKeySequence());
    menu->addSeparator();
    menu->addAction(tr("&Save to file..."), this, &Viewer::saveToFile, QKeySequence());
    menu->addSeparator();
    menu->addAction(tr("C&lear"), this, &Viewer::clear, QKeySequence());
    // popup returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
