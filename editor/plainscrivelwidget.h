#pragma once

// The source text widget of the code views: a QPlainTextEdit with syntax
// highlighting, a margin (line numbers, marks, folding, line annotations),
// folding by the syntax's regions, font zoom from the wheel, margin marks
// that follow their lines, and extra selections kept by kind so that
// search results, the current line and the code views' own selections
// show together.

#include "editor/editorsettings.h"
#include "editor/indenter.h"
#include "editor/itextmark.h"

#include <QColor>
#include <QMap>
#include <QModelIndex>
#include <QPlainTextEdit>
#include <QPointer>

#include <memory>

class QAbstractItemDelegate;
class QAbstractItemModel;
class QMenu;
class QPainter;

namespace KSyntaxHighlighting {
class SyntaxHighlighter;
}

namespace Scrivel {

class EditorDocument;
class SideMargin;

class BaseScrivelWidget : public QPlainTextEdit, public MarkableInterface
{
    Q_OBJECT

public:
    enum ExtraSelectionKind {
        CurrentLineSelection,
        SearchResultSelection,
        CodeViewSelection,
        HighlightLineSelection,
        // The vi-style handler's visual selection.
        FakeVimSelection = 6
    };
    // position(): which position to give.
    enum PositionOperation { EndOfLine = 0, CurrentPosition = 1, StartOfLine = 2, EndOfDocument = 3 };

    BaseScrivelWidget(MimeDatabase *database, QWidget *parent);
    ~BaseScrivelWidget() override;

    // --- Setting up ---
    void setScrollWheelZoomingEnabled(bool on) { m_wheelZooming = on; }
    bool scrollWheelZoomingEnabled() const { return m_wheelZooming; }
    void setHighlighterSettings(const HighlighterSettings &settings) { m_highlighterSettings = settings; }
    void setBaseFontSettings(const FontSettings &settings) { m_fontSettings = settings; }
    FontSettings baseFontSettings() const { return m_fontSettings; }
    // Applies the font settings: font, colour scheme, tab stops, margin.
    void configure();
    TabSettings tabSettings() const { return m_tabSettings; }
    void setTabSettings(const TabSettings &settings);
    DisplaySettings displaySettings() const { return m_displaySettings; }
    void setDisplaySettings(const DisplaySettings &settings);

    // --- Content ---
    // Shows the texts joined as one document; the file name picks the
    // syntax and becomes the document's file. Drops every mark.
    bool openBuffer(const QStringList &texts, const QString &fileName);
    EditorDocument *editorDocument() const { return m_document; }
    // Shows the document of `other` in place of this widget's own: one
    // text, one undo history and one highlighting for both, each widget
    // with its own cursor, marks and view (a split view's two panes). The
    // document stays as long as any widget showing it.
    void shareDocumentOf(BaseScrivelWidget *other);
    // Whether another widget that has not let the document go shows it.
    bool documentShownElsewhere() const;
    // The widget is closing: it no longer counts as showing its document,
    // which lives on while any widget holds it.
    void releaseSharedDocument() { m_documentReleased = true; }
    // The name of the syntax definition in use; empty for none.
    QString syntaxName() const;

    // --- View ---
    void setMarksVisible(bool on);
    bool marksVisible() const { return m_marksVisible; }
    void setLineAnnotationVisible(bool on);
    bool lineAnnotationVisible() const { return m_lineAnnotationVisible; }
    // Lines (1-based) at which a foldable region starts.
    bool isFoldable(int line) const;
    bool isFolded(int line) const;
    void fold(int line);
    void unfold(int line);
    void foldAll();
    void unfoldAll();
    // Folds the regions in which no line has a mark.
    void foldUnannotated();
    // Unfolds every region that hides the line.
    void unfoldLine(int line);
    int position(int operation = CurrentPosition, int at = -1) const;
    using QPlainTextEdit::setExtraSelections;
    void setExtraSelections(ExtraSelectionKind kind, const QList<QTextEdit::ExtraSelection> &selections);
    QList<QTextEdit::ExtraSelection> extraSelections(ExtraSelectionKind kind) const
    {
        return m_extraSelections.value(kind);
    }
    // The selections of every kind in the order they are drawn, each over
    // those before it, the line colours of every line included: the text
    // edit itself is handed the colours of the lines in view and near them.
    QList<QTextEdit::ExtraSelection> extraSelectionsInDrawingOrder() const;
    bool hasBlockSelection() const { return m_blockSelection; }
    void setBlockSelection(bool on) { m_blockSelection = on; }
    MarkableInterface *markableInterface() { return this; }
    Indenter *indenter() { return &m_indenter; }

    // Background colours of whole lines (1-based), replacing the earlier
    // set; each line's colour is also its block's highlight colour.
    void setHighlightLines(const QMap<int, QColor> &lines);
    QMap<int, QColor> highlightLines() const { return m_highlightLines; }
    void setHighlightLinesEnabled(bool on);
    bool highlightLinesEnabled() const { return m_highlightLinesEnabled; }
    // Whether the current line is also marked by a frame in the
    // selection's colour, which leaves the line's own colour in view (a
    // line colour that carries meaning, such as a share of time, stays
    // readable on the chosen line); off by default.
    void setCurrentLineFramed(bool on);
    bool currentLineFramed() const { return m_currentLineFramed; }
    // The frame's rectangle in viewport coordinates; empty when no frame
    // is drawn.
    QRect currentLineFrameRect() const;
    // The current line's own colour, or the current line's fill where it
    // has none.
    QColor currentLineBackground() const;
    // The selection's colour, or where that does not stand out from the
    // line's colour (a contrast ratio of 4.5), the first of its shades
    // towards black or white that does.
    QColor currentLineFrameColour() const;
    static constexpr int currentLineFrameWidth = 3;
    // Whether a click in the margin is reported by markRequested.
    void setRequestMarkEnabled(bool on) { m_requestMarkEnabled = on; }
    bool requestMarkEnabled() const { return m_requestMarkEnabled; }
    void setSelectedLineBracketsVisible(bool on) { m_selectedLineBracketsVisible = on; }
    bool selectedLineBracketsVisible() const { return m_selectedLineBracketsVisible; }
    // The mark drawn in the margin under the mouse where a click would put
    // one (taken over; null for none).
    void setMarkPreview(ITextMark *mark);
    ITextMark *markPreview() const { return m_markPreview.get(); }
    // Line annotations: numbered columns at the left of the margin, in
    // ascending id order, each a list model whose row n belongs to line n
    // and a delegate that paints the cells (neither owned). A column with a
    // delegate and a width is shown while annotations are visible. The
    // model role (-1 for none) names the role that gives a line's
    // background colour; the first column in id order with a valid colour
    // for a line colours it, below the colours of setHighlightLines. A
    // folded line's cell stands for the whole folded run: a
    // MultiIndexAbstractItemDelegate paints, and explains in its tool tip,
    // the indexes of every line of the run; another delegate shows the
    // first line alone.
    void setLineAnnotationModel(int id, QAbstractItemModel *model, int modelRole);
    void setLineAnnotationDelegate(int id, QAbstractItemDelegate *delegate, int width);
    void setLineAnnotationWidth(int id, int width);
    QAbstractItemModel *lineAnnotationModel(int id) const;
    QAbstractItemDelegate *lineAnnotationDelegate(int id) const;
    int lineAnnotationWidth(int id) const;
    int lineAnnotationModelRole(int id) const;
    // The model index of the annotation at the line; invalid when the
    // annotation or the row is missing.
    QModelIndex annotationIndex(int id, int line) const;
    // The indexes a column's cell of the line stands for: the line and the
    // hidden lines folded away after it; empty when the line has no row.
    QList<QModelIndex> annotationIndexes(int id, int line) const;
    // A line is annotated when a model of a column gives it display data.
    bool isLineAnnotated(int line) const;
    // The annotation column under a margin x; -1 for none.
    int annotationIdAt(int x) const;
    // Whether a click in an annotation column is also reported by
    // markRequested (default on).
    void setLineAnnotationClicksRequestMarks(bool on) { m_annotationClicksRequestMarks = on; }
    bool lineAnnotationClicksRequestMarks() const { return m_annotationClicksRequestMarks; }
    // The rich-text tool tip of the annotation cell at the line; empty for
    // none.
    QString annotationToolTip(int id, int line) const;

    // For the margin.
    int marginWidth() const;
    void paintMargin(QPaintEvent *event);
    void marginMousePressed(QMouseEvent *event);
    void marginContextMenu(QContextMenuEvent *event);
    bool marginToolTip(const QPoint &pos, const QPoint &globalPos);
    // The mouse is over the margin at that height (-1: it left); the mark
    // preview shows on that line when it has no mark.
    void marginHovered(int y);
    int previewLine() const { return m_previewLine; }
    QRect markRectForLine(int line) const;

public slots:
    // Reads the line colours of the annotation models again and repaints
    // the annotation columns.
    void forceUpdateAnnotations();
    void highlightSearchResults(const QString &text, QTextDocument::FindFlags flags);
    void setFindScope(const QTextCursor &scope);
    void zoomIn(int range = 1);
    void zoomOut(int range = 1);
    void zoomReset();

signals:
    void contentsChanged();
    void requestFontZoom(int step);
    void requestZoomReset();
    void escapeKeyPressed();
    void goBackInNavigationHistory();
    void goForwardInNavigationHistory();
    void markRequested(int line, Qt::KeyboardModifiers modifiers, Qt::MouseButton button);
    void markContextMenuRequested(int line, QMenu *menu);
    void markTooltipRequested(const QPoint &globalPos, int line);
    void tooltipRequested(const QPoint &globalPos, int textPosition, int line, int charnum);
    void annotationClicked(int annotationId, int line, const QModelIndex &index, Qt::KeyboardModifiers modifiers,
                           Qt::MouseButton button);
    void annotationContextMenuRequested(int annotationId, int line, const QModelIndex &index, QMenu *menu);

protected:
    bool event(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void markChanged(ITextMark *mark) override;

private:
    struct MarginGeometry;
    MarginGeometry marginGeometry() const;
    void applyTheme();
    void updateMarginWidth();
    void updateCurrentLineSelection();
    void applyExtraSelections();
    // Blocks by number, first to last; empty when last < first.
    struct BlockRange
    {
        int first = 0;
        int last = -1;
    };
    BlockRange blocksInView() const;
    QList<QTextEdit::ExtraSelection> drawnSelections(BlockRange coloured) const;
    void showColoursInView();
    void moveMarks(int position, int removed, int added);
    void setRegionVisible(const QTextBlock &start, bool visible);
    QTextBlock regionEnd(const QTextBlock &start) const;
    bool regionHasMark(const QTextBlock &start) const;
    void relayout();
    void connectDocument();
    // A document this widget owns goes to another widget still showing it.
    void handOnSharedDocument();
    void applyHighlightSelections();
    void paintAnnotations(QPainter &painter, const QTextBlock &block, int top, int lineHeight, int left) const;

    MimeDatabase *m_database = nullptr;
    std::unique_ptr<SideMargin> m_margin;
    KSyntaxHighlighting::SyntaxHighlighter *m_highlighter = nullptr;
    EditorDocument *m_document = nullptr;
    HighlighterSettings m_highlighterSettings;
    FontSettings m_fontSettings;
    TabSettings m_tabSettings;
    DisplaySettings m_displaySettings;
    QMap<int, QList<QTextEdit::ExtraSelection>> m_extraSelections;
    // The blocks whose line colours the text edit was handed.
    BlockRange m_colouredBlocks;
    // The start of each mark's line, moved along by text changes.
    QHash<ITextMark *, int> m_markAnchors;
    QTextCursor m_findScope;
    struct LineAnnotation
    {
        QPointer<QAbstractItemModel> model;
        QPointer<QAbstractItemDelegate> delegate;
        int modelRole = -1;
        int width = 0;
        QList<QMetaObject::Connection> modelConnections;
    };
    int annotationColumnsWidth() const;
    QMap<int, LineAnnotation> m_lineAnnotations;
    QMap<int, QColor> m_highlightLines;
    // Line colours taken from the annotation models' roles.
    QMap<int, QColor> m_annotationLineColours;
    // The colours shown: the annotation colours under the highlight lines.
    QMap<int, QColor> m_shownLineColours;
    std::unique_ptr<ITextMark> m_markPreview;
    int m_previewLine = -1;
    bool m_highlightLinesEnabled = true;
    bool m_currentLineFramed = false;
    // The line (0-based block) the frame was last drawn on, repainted
    // when the current line changes.
    int m_framedBlock = -1;
    bool m_requestMarkEnabled = true;
    bool m_annotationClicksRequestMarks = true;
    bool m_selectedLineBracketsVisible = false;
    bool m_wheelZooming = false;
    bool m_marksVisible = true;
    bool m_lineAnnotationVisible = false;
    bool m_blockSelection = false;
    bool m_documentReleased = false;
    Indenter m_indenter;
};

class PlainScrivelWidget : public BaseScrivelWidget
{
    Q_OBJECT

public:
    PlainScrivelWidget(MimeDatabase *database, QWidget *parent) : BaseScrivelWidget(database, parent) {}
};

} // namespace Scrivel
