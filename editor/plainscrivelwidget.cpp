/*
 * Shows and edits a plain text with a margin beside it for line numbers, marks, fold signs and
 * annotation columns. The margin is a thin child widget that hands its events back to the editor,
 * which works out columns and lines from one shared geometry. Line colours from annotation models
 * and from callers are merged into one map, stored by kind with the other extra selections, and
 * given to the text edit for the lines near the view. Folding hides text blocks and then needs a
 * relayout, while marks follow edits through remembered character positions. Two editors may show
 * one document, and the last one using it must own it. Line numbers count from 1 and block numbers
 * from 0, so conversions between them run through the whole code.
 */
#include "editor/plainscrivelwidget.h"

#include "editor/editordocument.h"
#include "editor/multiindexabstractitemdelegate.h"
#include "editor/textblockuserdata.h"

#include <KSyntaxHighlighting/Definition>
#include <KSyntaxHighlighting/Repository>
#include <KSyntaxHighlighting/SyntaxHighlighter>
#include <KSyntaxHighlighting/Theme>

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QAbstractTextDocumentLayout>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTextBlock>
#include <QToolTip>
#include <QtMath>

#include <algorithm>
#include <limits>

namespace Scrivel {

// Holds no state of its own beyond the editor pointer: painting, clicks, hover, menus and tool
// tips go to the editor, which knows the text's geometry. Positions passed on are in the margin's
// coordinates.
class SideMargin : public QWidget
{
public:
    // Mouse tracking is needed for hovering: without it Qt sends move events only while a button
    // is held, and the mark preview would not follow the mouse.
    explicit SideMargin(BaseScrivelWidget *widget) : QWidget(widget), m_widget(widget) { setMouseTracking(true); }
    // The height of 0 has no effect on the layout, since the editor sets the margin's geometry
    // itself in updateMarginWidth and resizeEvent.
    QSize sizeHint() const override { return QSize(m_widget->marginWidth(), 0); }

protected:
    void paintEvent(QPaintEvent *e) override { m_widget->paintMargin(e); }
    void mousePressEvent(QMouseEvent *e) override { m_widget->marginMousePressed(e); }
    void mouseMoveEvent(QMouseEvent *e) override { m_widget->marginHovered(e->pos().y()); }
    // -1 stands for no line, so that the mark preview disappears when the mouse leaves.
    void leaveEvent(QEvent *) override { m_widget->marginHovered(-1); }
    void contextMenuEvent(QContextMenuEvent *e) override { m_widget->marginContextMenu(e); }
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::ToolTip) {
            auto *help = static_cast<QHelpEvent *>(e);
            if (m_widget->marginToolTip(help->pos(), help->globalPos()))
                return true;
        }
        return QWidget::event(e);
    }

private:
    BaseScrivelWidget *m_widget;
};

// The margin's columns, left to right. The annotation columns come first,
// in id order, each as wide as its annotation asks.
struct BaseScrivelWidget::MarginGeometry
{
    int annotationWidth = 0;
    int numbersLeft = 0;
    int numbersWidth = 0;
    int marksLeft = 0;
    int marksWidth = 0;
    int foldLeft = 0;
    int foldWidth = 0;
    // The fold column is the last one and foldLeft already sums the widths before it, so a new
    // column to its right would have to be added here too.
    int total() const { return foldLeft + foldWidth; }
};

namespace {

// Percent per zoom step, sent with its sign: zoomIn(2) requests 20, zoomOut(2) requests -20.
const int zoomStepPercent = 10;

// The chosen line's frame stands out from the line's own colour by at
// least this contrast ratio (the ratio asked of text on its background).
const double frameContrast = 4.5;

// Relative luminance of a colour as the contrast ratio measures it (sRGB).
double luminance(const QColor &colour)
{
    // Undoes the sRGB gamma of one channel in 0 to 1. Near black the curve is a straight line,
    // above 0.03928 a power; the three results are then weighted by how bright the eye sees red,
    // green and blue.
    const auto linear = [](qreal channel) {
        return channel <= 0.03928 ? channel / 12.92 : qPow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// The order of the colours does not matter, since the lighter one goes on top. The result runs
// from 1 for equal colours to 21 for black on white (1.05 / 0.05), and the 0.05 keeps black from
// dividing by zero.
double contrastRatio(const QColor &a, const QColor &b)
{
    const double first = luminance(a);
    const double second = luminance(b);
    return (qMax(first, second) + 0.05) / (qMin(first, second) + 0.05);
}

// The preferred colour where it stands out from the background, else the
// first of its shades towards black (on a light background) or white (on a
// dark one) that does.
QColor contrastingColour(const QColor &preferred, const QColor &background)
{
    if (contrastRatio(preferred, background) >= frameContrast)
        return preferred;
    // Black stands out more from a background above this luminance.
    const QColor end = luminance(background) > 0.179 ? QColor(Qt::black) : QColor(Qt::white);
    // Moves a tenth of the way at a time, so the shade stays as near to the preferred colour as
    // the contrast allows. Step 10 is black or white itself. At the threshold of 0.179 both ends
    // give about 4.58 (0.229 / 0.05 and 1.05 / 0.229), just above frameContrast; a higher
    // frameContrast could not be met on every background.
    for (int step = 1; step <= 10; ++step) {
        const qreal t = step / 10.0;
        const QColor shade = QColor::fromRgbF(preferred.redF() + (end.redF() - preferred.redF()) * t,
                                              preferred.greenF() + (end.greenF() - preferred.greenF()) * t,
                                              preferred.blueF() + (end.blueF() - preferred.blueF()) * t);
        if (contrastRatio(shade, background) >= frameContrast)
            return shade;
    }
    return end;
}

} // namespace

// The highlighter and the document object must exist before the connections and applyTheme, which
// use them. The width is set last, when the font and the display settings it depends on are in
// place.
BaseScrivelWidget::BaseScrivelWidget(MimeDatabase *database, QWidget *parent)
    : QPlainTextEdit(parent), m_database(database), m_margin(std::make_unique<SideMargin>(this))
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    m_highlighter = new KSyntaxHighlighting::SyntaxHighlighter(document());
    m_document = new EditorDocument(document(), this);
    // The lambda reads m_highlighter when the signal arrives, not now, so it also works after
    // shareDocumentOf has put another highlighter in its place. Marks are cleared because their
    // lines referred to the text before the reload.
    connect(m_document, &EditorDocument::reloaded, this, [this] {
        clearMarks();
        m_highlighter->rehighlight();
    });
    connectDocument();
    // The number of digits in the last line number decides the width of the number column, so a
    // change from 99 to 100 lines widens the margin.
    connect(this, &QPlainTextEdit::blockCountChanged, this, &BaseScrivelWidget::updateMarginWidth);
    // A non-zero dy means that the text was scrolled, and the margin's pixels are shifted by the
    // same amount to stay level with it. Otherwise only the rows that the text repaints are
    // repainted here.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &rect, int dy) {
        if (dy)
            m_margin->scroll(0, dy);
        else
            m_margin->update(0, rect.y(), m_margin->width(), rect.height());
    });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &BaseScrivelWidget::updateCurrentLineSelection);
    applyTheme();
    updateMarginWidth();
}

// Both steps belong in this destructor, while the base class still has its document and viewport.
// Its own destructor runs afterwards and would delete a document that is still parented below this
// widget.
BaseScrivelWidget::~BaseScrivelWidget()
{
    // Marks go first: their owners may still look at the text.
    clearMarks();
    handOnSharedDocument();
}

namespace {

// The widgets that show one document, kept as a child of the document.
class DocumentViews : public QObject
{
public:
    explicit DocumentViews(QTextDocument *document) : QObject(document) { setObjectName(objectNameOfViews()); }

    static QString objectNameOfViews() { return QStringLiteral("Scrivel::DocumentViews"); }
    // The class has no Q_OBJECT macro, so Qt's own casts cannot tell it from another QObject: the
    // name finds the child and dynamic_cast checks its type. Without `make`, a document that was
    // never shared gives null and stays as it is.
    static DocumentViews *of(QTextDocument *document, bool make)
    {
        auto *views = dynamic_cast<DocumentViews *>(
            document->findChild<QObject *>(objectNameOfViews(), Qt::FindDirectChildrenOnly));
        return views || !make ? views : new DocumentViews(document);
    }

    // Guarded pointers turn null when a widget is destroyed, so readers of the list must check for
    // null or remove such entries first.
    QList<QPointer<BaseScrivelWidget>> widgets;
};

} // namespace

// These signals come from the document and not from the widget, so the connections must be made
// again after each change of document. shareDocumentOf cuts the old ones first; otherwise edits in
// the text left behind would still move this widget's marks.
void BaseScrivelWidget::connectDocument()
{
    connect(document(), &QTextDocument::contentsChanged, this, &BaseScrivelWidget::contentsChanged);
    connect(document(), &QTextDocument::contentsChange, this, &BaseScrivelWidget::moveMarks);
}

// Leaves the old document before entering the new one: handOnSharedDocument and clearMarks work on
// document(), which must still be the old text at that point. Null, the widget itself and a widget
// already on the same document change nothing, which also keeps this widget from being listed
// twice.
void BaseScrivelWidget::shareDocumentOf(BaseScrivelWidget *other)
{
    if (!other || other == this || other->document() == document())
        return;
    handOnSharedDocument();
    clearMarks();
    QTextDocument *shared = other->document();
    DocumentViews *views = DocumentViews::of(shared, true);
    // The first time a document is shared, its list is new and the widget that already shows it
    // has to be entered as well. With a third widget it may be there already.
    if (!views->widgets.contains(other))
        views->widgets.append(other);
    views->widgets.append(this);
    // The widget's own document, and the highlighter on it, go.
    document()->disconnect(this);
    setDocument(shared);
    // The old highlighter belongs to the document just left and may have gone with it, so the
    // pointer is replaced before anything can use it. From here on both widgets steer one
    // highlighter, and a theme set through either shows in both.
    m_highlighter = other->m_highlighter;
    m_document->setTextDocument(shared);
    connectDocument();
    // Line colours kept by this widget referred to the former text; they are worked out again for
    // the new blocks.
    forceUpdateAnnotations();
}

// Asks without creating a list, so a document that was never shared answers false. Null entries,
// this widget and widgets that have released the document do not count.
bool BaseScrivelWidget::documentShownElsewhere() const
{
    const DocumentViews *views = DocumentViews::of(document(), false);
    if (!views)
        return false;
    return std::any_of(views->widgets.cbegin(), views->widgets.cend(),
                       [this](const QPointer<BaseScrivelWidget> &widget) {
                           return widget && widget != this && !widget->m_documentReleased;
                       });
}

// Takes this widget off the document's list and, if others remain, passes on what the document
// needs from it: a viewport to measure text on and a parent that keeps it alive. A document that
// was never shared has no list and stays with its present owner.
void BaseScrivelWidget::handOnSharedDocument()
{
    QTextDocument *shown = document();
    DocumentViews *views = shown ? DocumentViews::of(shown, false) : nullptr;
    if (!views)
        return;
    // This widget goes first, then the null entries of destroyed ones. After that every entry left
    // is live, which lets the search below read m_documentReleased without a null check.
    views->widgets.removeAll(QPointer<BaseScrivelWidget>(this));
    views->widgets.removeAll(QPointer<BaseScrivelWidget>());
    if (views->widgets.isEmpty())
        return;
    // The text control of the widget that made the document owns it; the
    // next owner is a widget still in use where there is one, and every
    // owner hands it on in turn, so the last widget takes it with it.
    const auto inUse = [](const QPointer<BaseScrivelWidget> &widget) { return !widget->m_documentReleased; };
    const auto next = std::find_if(views->widgets.cbegin(), views->widgets.cend(), inUse);
    // If every remaining widget has released the document, the first of them still inherits it,
    // because it still shows the text.
    BaseScrivelWidget *heir = next != views->widgets.cend() ? next->data() : views->widgets.first().data();
    // The layout measures the text on the viewport of the widget that made
    // the document, which goes with this widget.
    if (QAbstractTextDocumentLayout *layout = shown->documentLayout()) {
        if (layout->paintDevice() == viewport())
            layout->setPaintDevice(heir->viewport());
    }
    // The document may hang below a text control inside this widget or directly below the widget
    // after an earlier handover, so the whole parent chain is searched. If this widget is not in
    // it, someone else owns the document and the parent must stay.
    for (QObject *owner = shown->parent(); owner; owner = owner->parent()) {
        if (owner == this) {
            shown->setParent(heir);
            return;
        }
    }
}

// The font comes first, because the tab stops and the margin columns are measured with it.
void BaseScrivelWidget::configure()
{
    setFont(m_fontSettings.font());
    applyTheme();
    setTabSettings(m_tabSettings);
    updateMarginWidth();
}

void BaseScrivelWidget::setTabSettings(const TabSettings &settings)
{
    m_tabSettings = settings;
    // The tab stop is a distance in pixels: with spaces 7.5 wide and a tab size of 8 it is 60.
    // Fractional metrics avoid a rounding error that would grow with each column, and a size of 0
    // or less counts as 1.
    setTabStopDistance(QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' ')) * qMax(settings.tabSize, 1));
}

void BaseScrivelWidget::setDisplaySettings(const DisplaySettings &settings)
{
    m_displaySettings = settings;
    // The option is read, changed in one flag and written back, so that its other settings
    // survive. It belongs to the document, so the whitespace setting also reaches other widgets
    // that share it.
    QTextOption option = document()->defaultTextOption();
    QTextOption::Flags flags = option.flags();
    flags.setFlag(QTextOption::ShowTabsAndSpaces, settings.visualizeWhitespace);
    option.setFlags(flags);
    document()->setDefaultTextOption(option);
    setLineWrapMode(settings.textWrapping ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    setCenterOnScroll(settings.centerCursorOnScroll);
    // The fill of the current line and the number and fold columns depend on the settings just
    // stored, so both are worked out again.
    updateCurrentLineSelection();
    updateMarginWidth();
}

// Takes each palette colour from the scheme and falls back to the highlighter theme where the
// scheme has none. Without a repository there is no theme to fall back on, and the palette is left
// alone too.
void BaseScrivelWidget::applyTheme()
{
    KSyntaxHighlighting::Repository *repo = m_database ? m_database->repository() : nullptr;
    if (!repo)
        return;
    // A scheme whose text background is dark takes the dark highlighter
    // theme, so that highlighted words stay readable on it.
    const Format text = m_fontSettings.colourScheme.formatFor(C_TEXT);
    // Lightness runs from 0 to 255, so 40 counts as dark and 128 as light. A scheme without a text
    // background counts as light.
    const bool dark = text.background().isValid() && text.background().lightness() < 128;
    const KSyntaxHighlighting::Theme theme =
        repo->defaultTheme(dark ? KSyntaxHighlighting::Repository::DarkTheme : KSyntaxHighlighting::Repository::LightTheme);
    // The text's formats come from the theme alone: another theme
    // highlights it again.
    const bool otherTheme = m_highlighter->theme().name() != theme.name();
    m_highlighter->setTheme(theme);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, text.background().isValid()
                     ? text.background()
                     : QColor::fromRgba(theme.editorColor(KSyntaxHighlighting::Theme::BackgroundColor)));
    pal.setColor(QPalette::Text, text.foreground().isValid()
                     ? text.foreground()
                     : QColor::fromRgba(theme.textColor(KSyntaxHighlighting::Theme::Normal)));
    setPalette(pal);
    // Must follow setPalette: where the scheme gives no current line colour, the fill is a darker
    // shade of the new base colour.
    updateCurrentLineSelection();
    if (otherTheme)
        m_highlighter->rehighlight();
}

// The pieces are joined with nothing between them, so each must bring its own line breaks: "a\n"
// and "b" give two lines. Marks go before the text is replaced, so that moveMarks does not carry
// them into the new one.
bool BaseScrivelWidget::openBuffer(const QStringList &texts, const QString &fileName)
{
    clearMarks();
    // Search hits hold cursors into the old text. They are only taken out of the map here;
    // forceUpdateAnnotations hands the shortened set to the text edit at the end.
    m_extraSelections.remove(SearchResultSelection);
    // Without a database or repository the definition stays invalid, and syntaxName then returns
    // an empty string.
    const KSyntaxHighlighting::Definition def = m_database && m_database->repository()
        ? m_database->repository()->definitionForFileName(fileName)
        : KSyntaxHighlighting::Definition();
    m_highlighter->setDefinition(def);
    // The new text is highlighted as it goes in.
    setPlainText(texts.join(QString()));
    document()->setModified(false);
    m_document->setFileName(fileName);
    // The line colours belong to the new blocks.
    forceUpdateAnnotations();
    return true;
}

QString BaseScrivelWidget::syntaxName() const
{
    return m_highlighter->definition().isValid() ? m_highlighter->definition().name() : QString();
}

void BaseScrivelWidget::setMarksVisible(bool on)
{
    m_marksVisible = on;
    updateMarginWidth();
}

void BaseScrivelWidget::setHighlightLines(const QMap<int, QColor> &lines)
{
    m_highlightLines = lines;
    applyHighlightSelections();
}

// Rebuilds the merged line colours in two places: on the blocks' user data and as extra
// selections. It must run after a change to either source map, and after the text is replaced,
// because the user data sits on the blocks.
void BaseScrivelWidget::applyHighlightSelections()
{
    // Old colours are wiped first, or a line that has lost its colour would keep it in its user
    // data. The keys are line numbers, hence the - 1.
    for (auto it = m_shownLineColours.cbegin(); it != m_shownLineColours.cend(); ++it) {
        if (TextBlockUserData *data = BaseTextDocumentLayout::testUserData(document()->findBlockByNumber(it.key() - 1)))
            data->setHighlightColour(QColor());
    }
    m_shownLineColours = m_annotationLineColours;
    for (auto it = m_highlightLines.cbegin(); it != m_highlightLines.cend(); ++it)
        m_shownLineColours.insert(it.key(), it.value());
    QList<QTextEdit::ExtraSelection> selections;
    for (auto it = m_shownLineColours.cbegin(); it != m_shownLineColours.cend(); ++it) {
        const QTextBlock block = document()->findBlockByNumber(it.key() - 1);
        // Lines past the end of the text get no selection, so a map may be longer than the text.
        if (!block.isValid())
            continue;
        BaseTextDocumentLayout::userData(block)->setHighlightColour(it.value());
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(block);
        selection.format.setBackground(it.value());
        // The cursor selects nothing; with this property the text edit fills the full width of the
        // line from the cursor's position alone.
        selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        selections.append(selection);
    }
    // Switching the colours off empties just the drawn list. The map and the blocks' user data
    // keep their colours.
    m_extraSelections[HighlightLineSelection] = m_highlightLinesEnabled ? selections : QList<QTextEdit::ExtraSelection>();
    applyExtraSelections();
}

void BaseScrivelWidget::setHighlightLinesEnabled(bool on)
{
    m_highlightLinesEnabled = on;
    // Sets the same lines again, which builds or empties the drawn selections according to the
    // flag.
    setHighlightLines(m_highlightLines);
}

void BaseScrivelWidget::setMarkPreview(ITextMark *mark)
{
    // The smart pointer takes the mark over and lets go of the one before; null ends the preview.
    // No repaint is asked for here; marginHovered does that when the hovered line changes.
    m_markPreview.reset(mark);
}

void BaseScrivelWidget::marginHovered(int y)
{
    // cursorForPosition gives the nearest line, so a position below the last line counts as the
    // last line.
    const int line = y < 0 ? -1 : cursorForPosition(QPoint(0, y)).blockNumber() + 1;
    // The mouse moves many times within one line; leaving here avoids a repaint of the margin for
    // each move.
    if (line == m_previewLine)
        return;
    m_previewLine = line;
    if (m_markPreview)
        m_margin->update();
}

void BaseScrivelWidget::setLineAnnotationModel(int id, QAbstractItemModel *model, int modelRole)
{
    // Adds an entry if the id is new, unlike the getters below, which read through value() and
    // leave the map as it is.
    LineAnnotation &annotation = m_lineAnnotations[id];
    // The former model's connections are cut first. Otherwise it would go on triggering updates,
    // and setting one model twice would update twice for each change.
    for (const QMetaObject::Connection &connection : annotation.modelConnections)
        QObject::disconnect(connection);
    annotation.modelConnections.clear();
    annotation.model = model;
    // Any negative role becomes -1, which means that the model colours no lines. Its cells are
    // still painted.
    annotation.modelRole = modelRole < 0 ? -1 : modelRole;
    if (model) {
        // A model that fills or changes its rows after it was set (answers
        // arriving late) shows at once: colours read again, cells repainted.
        auto update = [this] { forceUpdateAnnotations(); };
        annotation.modelConnections = {
            connect(model, &QAbstractItemModel::modelReset, this, update),
            connect(model, &QAbstractItemModel::dataChanged, this, update),
            connect(model, &QAbstractItemModel::rowsInserted, this, update),
            connect(model, &QAbstractItemModel::rowsRemoved, this, update),
            connect(model, &QAbstractItemModel::layoutChanged, this, update),
        };
    }
    forceUpdateAnnotations();
}

// A column takes up room only once it has a delegate, so a model set alone colours lines but shows
// no cells. A negative width becomes 0, which hides the column from painting and clicks.
void BaseScrivelWidget::setLineAnnotationDelegate(int id, QAbstractItemDelegate *delegate, int width)
{
    LineAnnotation &annotation = m_lineAnnotations[id];
    annotation.delegate = delegate;
    annotation.width = qMax(0, width);
    updateMarginWidth();
}

void BaseScrivelWidget::setLineAnnotationWidth(int id, int width)
{
    m_lineAnnotations[id].width = qMax(0, width);
    updateMarginWidth();
}

QAbstractItemModel *BaseScrivelWidget::lineAnnotationModel(int id) const
{
    return m_lineAnnotations.value(id).model.data();
}

QAbstractItemDelegate *BaseScrivelWidget::lineAnnotationDelegate(int id) const
{
    return m_lineAnnotations.value(id).delegate.data();
}

int BaseScrivelWidget::lineAnnotationWidth(int id) const
{
    return m_lineAnnotations.value(id).width;
}

int BaseScrivelWidget::lineAnnotationModelRole(int id) const
{
    return m_lineAnnotations.value(id).modelRole;
}

QModelIndex BaseScrivelWidget::annotationIndex(int id, int line) const
{
    const LineAnnotation annotation = m_lineAnnotations.value(id);
    if (!annotation.model || line < 0 || line >= annotation.model->rowCount())
        return QModelIndex();
    return annotation.model->index(line, 0);
}

// Collects the rows that one margin cell stands for: the line's own and those of the hidden lines
// directly below it.
QList<QModelIndex> BaseScrivelWidget::annotationIndexes(int id, int line) const
{
    QList<QModelIndex> indexes;
    const QModelIndex first = annotationIndex(id, line);
    if (!first.isValid())
        return indexes;
    indexes.append(first);
    for (QTextBlock b = document()->findBlockByNumber(line); b.isValid() && !b.isVisible(); b = b.next()) {
        const QModelIndex index = annotationIndex(id, b.blockNumber() + 1);
        if (index.isValid())
            indexes.append(index);
    }
    return indexes;
}

// A row alone is not enough: some model must give a valid display value for the line. Rows that
// exist just to fill the model up do not keep a region open in foldUnannotated.
bool BaseScrivelWidget::isLineAnnotated(int line) const
{
    for (auto it = m_lineAnnotations.cbegin(); it != m_lineAnnotations.cend(); ++it) {
        const QModelIndex index = annotationIndex(it.key(), line);
        if (index.isValid() && index.data(Qt::DisplayRole).isValid())
            return true;
    }
    return false;
}

// Reads the line colours again from every model with a colour role, then rebuilds the selections
// and repaints the margin. Models call it through their change signals, so its cost grows with the
// rows read.
void BaseScrivelWidget::forceUpdateAnnotations()
{
    m_annotationLineColours.clear();
    for (auto it = m_lineAnnotations.cbegin(); it != m_lineAnnotations.cend(); ++it) {
        const LineAnnotation &annotation = it.value();
        if (!annotation.model || annotation.modelRole < 0)
            continue;
        const int rows = qMin(annotation.model->rowCount(), blockCount() + 1);
        for (int line = 1; line < rows; ++line) {
            // The first annotation in map order that has a valid colour for a line wins. An
            // invalid colour is not stored and leaves the line open to the next model.
            if (m_annotationLineColours.contains(line))
                continue;
            const QVariant colour = annotation.model->index(line, 0).data(annotation.modelRole);
            if (colour.canConvert<QColor>() && colour.value<QColor>().isValid())
                m_annotationLineColours.insert(line, colour.value<QColor>());
        }
    }
    applyHighlightSelections();
    updateMarginWidth();
}

int BaseScrivelWidget::annotationColumnsWidth() const
{
    if (!m_lineAnnotationVisible)
        return 0;
    int width = 0;
    for (const LineAnnotation &annotation : m_lineAnnotations)
        if (annotation.delegate)
            width += annotation.width;
    return width;
}

// Walks the columns in the same order and with the same skips as paintAnnotations, which must stay
// so for clicks to hit the cell that is seen. With widths 40 and 30, x = 39 is the first column,
// 40 the second, and 70 gives -1.
int BaseScrivelWidget::annotationIdAt(int x) const
{
    if (!m_lineAnnotationVisible || x < 0)
        return -1;
    int left = 0;
    for (auto it = m_lineAnnotations.cbegin(); it != m_lineAnnotations.cend(); ++it) {
        if (!it->delegate || it->width <= 0)
            continue;
        if (x < left + it->width)
            return it.key();
        left += it->width;
    }
    return -1;
}

QString BaseScrivelWidget::annotationToolTip(int id, int line) const
{
    const QList<QModelIndex> indexes = annotationIndexes(id, line);
    if (indexes.isEmpty())
        return QString();
    // A delegate that can handle several indexes describes the whole folded run. Any other
    // delegate leaves the tool tip to the model's own text for the first line.
    if (auto *multi = qobject_cast<MultiIndexAbstractItemDelegate *>(lineAnnotationDelegate(id)))
        return indexes.size() > 1 ? multi->indexesToolTipText(indexes) : multi->indexToolTipText(indexes.first());
    return indexes.first().data(Qt::ToolTipRole).toString();
}

void BaseScrivelWidget::setLineAnnotationVisible(bool on)
{
    m_lineAnnotationVisible = on;
    updateMarginWidth();
}

// --- Folding ----------------------------------------------------------------

QTextBlock BaseScrivelWidget::regionEnd(const QTextBlock &start) const
{
    // An invalid block is the answer for no region, whether the block does not exist, starts none
    // or has no end. Callers must test for it.
    if (!start.isValid() || !m_highlighter->startsFoldingRegion(start))
        return QTextBlock();
    return m_highlighter->findFoldingRegionEnd(start);
}

bool BaseScrivelWidget::isFoldable(int line) const
{
    const QTextBlock start = document()->findBlockByNumber(line - 1);
    const QTextBlock end = regionEnd(start);
    // A region that opens and closes on one line has nothing to hide and gets no fold sign.
    return end.isValid() && end.blockNumber() > start.blockNumber();
}

bool BaseScrivelWidget::isFolded(int line) const
{
    const QTextBlock start = document()->findBlockByNumber(line - 1);
    // The state is not stored anywhere: a region counts as folded when the line after its first is
    // hidden. isFoldable is asked first, which ensures that there is a next line.
    return isFoldable(line) && !start.next().isVisible();
}

// Hides or shows the lines after the region's first, up to and including
// the line that closes it.
void BaseScrivelWidget::setRegionVisible(const QTextBlock &start, bool visible)
{
    const QTextBlock end = regionEnd(start);
    if (!end.isValid() || end.blockNumber() <= start.blockNumber())
        return;
    // Nested regions are not treated apart, so opening an outer region also shows what was folded
    // inside it.
    for (QTextBlock b = start.next(); b.isValid() && b.blockNumber() <= end.blockNumber(); b = b.next()) {
        b.setVisible(visible);
        // A hidden block must count no lines, or the scroll range would include it. A shown block
        // counts at least one, since its layout may not have been made yet.
        b.setLineCount(visible ? qMax(1, b.layout()->lineCount()) : 0);
    }
}

// Must follow every change of block visibility, which by itself neither lays out nor repaints the
// text. Callers that change many regions do so first and call this once at the end.
void BaseScrivelWidget::relayout()
{
    // A cursor left inside hidden text moves to the visible line above it.
    QTextCursor c = textCursor();
    QTextBlock b = c.block();
    while (b.isValid() && !b.isVisible())
        b = b.previous();
    // Moves the cursor to the start of the visible line found, and leaves a cursor on a visible
    // line where it is. Otherwise typing could go into text that is not seen.
    if (b.isValid() && b != c.block()) {
        c.setPosition(b.position());
        setTextCursor(c);
    }
    document()->markContentsDirty(0, document()->characterCount());
    viewport()->update();
    m_margin->update();
    // Tells the text edit that the height of the text may have changed, so that it adjusts its
    // scroll bars to the lines now shown.
    emit document()->documentLayout()->documentSizeChanged(document()->documentLayout()->documentSize());
    showColoursInView();
}

void BaseScrivelWidget::fold(int line)
{
    setRegionVisible(document()->findBlockByNumber(line - 1), false);
    relayout();
}

void BaseScrivelWidget::unfold(int line)
{
    setRegionVisible(document()->findBlockByNumber(line - 1), true);
    relayout();
}

void BaseScrivelWidget::foldAll()
{
    // Goes through all blocks, hidden ones included, so nested regions are folded too. Blocks that
    // start no region are passed over by setRegionVisible.
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        setRegionVisible(b, false);
    relayout();
}

void BaseScrivelWidget::unfoldAll()
{
    // Shows every block without asking for regions, so that lines stay reachable even if an edit
    // has removed the region they were folded in.
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        b.setVisible(true);
        b.setLineCount(qMax(1, b.layout()->lineCount()));
    }
    relayout();
}

bool BaseScrivelWidget::regionHasMark(const QTextBlock &start) const
{
    const QTextBlock end = regionEnd(start);
    for (ITextMark *mark : marks()) {
        const int index = mark->lineNumber() - 1;
        if (index >= start.blockNumber() && index <= end.blockNumber())
            return true;
    }
    for (int line = start.blockNumber() + 1; line <= end.blockNumber() + 1; ++line)
        if (isLineAnnotated(line))
            return true;
    return false;
}

// Regions without a mark or an annotated line are folded; every region
// around an annotated or marked line stays open.
void BaseScrivelWidget::foldUnannotated()
{
    // Going down the text treats outer regions before inner ones. An outer region kept open by a
    // mark shows everything in it first, and its inner regions without one are then folded again.
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        if (regionEnd(b).isValid())
            setRegionVisible(b, regionHasMark(b));
    }
    // Regions may overlap, and folding a later one can hide a line that an earlier one had shown.
    // The lines to keep are gathered before any is opened, and unfoldLine ignores those already
    // visible.
    QList<int> keep;
    for (ITextMark *mark : marks())
        keep.append(mark->lineNumber());
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        if (!b.isVisible() && isLineAnnotated(b.blockNumber() + 1))
            keep.append(b.blockNumber() + 1);
    for (int line : qAsConst(keep))
        unfoldLine(line);
    // Needed even after unfoldLine, which lays nothing out when the line it is given is visible.
    relayout();
}

void BaseScrivelWidget::unfoldLine(int line)
{
    QTextBlock target = document()->findBlockByNumber(line - 1);
    // A number outside the text gives an invalid block and changes nothing.
    if (!target.isValid() || target.isVisible())
        return;
    // Every region that starts above the line and reaches it is opened.
    for (QTextBlock b = target.previous(); b.isValid(); b = b.previous()) {
        const QTextBlock end = regionEnd(b);
        if (end.isValid() && end.blockNumber() >= target.blockNumber())
            setRegionVisible(b, true);
    }
    relayout();
}

// Works on a copy of the cursor, so the one on screen does not move. A negative `at` starts from
// the cursor, and an operation not listed returns the starting position.
int BaseScrivelWidget::position(int operation, int at) const
{
    QTextCursor c = textCursor();
    // The character count includes the final paragraph separator: "abc" has 4 characters and its
    // last valid position is 3.
    if (at >= 0)
        c.setPosition(qMin(at, document()->characterCount() - 1));
    switch (operation) {
    case EndOfLine: c.movePosition(QTextCursor::EndOfBlock); break;
    case StartOfLine: c.movePosition(QTextCursor::StartOfBlock); break;
    case EndOfDocument: c.movePosition(QTextCursor::End); break;
    default: break;
    }
    return c.position();
}

// --- Extra selections -------------------------------------------------------

void BaseScrivelWidget::setExtraSelections(ExtraSelectionKind kind, const QList<QTextEdit::ExtraSelection> &selections)
{
    // The text edit holds a single list, so each kind is kept here and the whole set is handed
    // over again. Selections set directly on the base class would be lost at the next change of
    // any kind.
    m_extraSelections[kind] = selections;
    applyExtraSelections();
}

QList<QTextEdit::ExtraSelection> BaseScrivelWidget::extraSelectionsInDrawingOrder() const
{
    return drawnSelections({0, std::numeric_limits<int>::max()});
}

// Drawn in this order, each over those before it: the current line's fill
// lies under the lines' colours. Of the line colours, those of the blocks
// given.
QList<QTextEdit::ExtraSelection> BaseScrivelWidget::drawnSelections(BlockRange coloured) const
{
    QList<QTextEdit::ExtraSelection> drawn;
    for (auto it = m_extraSelections.cbegin(); it != m_extraSelections.cend(); ++it) {
        if (it.key() != HighlightLineSelection) {
            drawn += it.value();
            continue;
        }
        for (const QTextEdit::ExtraSelection &line : it.value()) {
            // Just the line colours are cut to the range, since there can be one for every line of
            // the text.
            const int block = line.cursor.blockNumber();
            if (block >= coloured.first && block <= coloured.last)
                drawn.append(line);
        }
    }
    return drawn;
}

// The blocks a paint of the whole viewport draws, walked as the text edit
// walks them: from the first in view to the one whose end passes the
// viewport's bottom.
BaseScrivelWidget::BlockRange BaseScrivelWidget::blocksInView() const
{
    QTextBlock block = firstVisibleBlock();
    if (!block.isValid())
        return {};
    // An example: with a viewport 100 high, lines of 30 and no offset, the bottoms are 30, 60, 90
    // and 120, so the fourth line, partly visible, is the last.
    BlockRange range{block.blockNumber(), block.blockNumber()};
    qreal bottom = contentOffset().y();
    const int height = viewport()->height();
    for (; block.isValid(); block = block.next()) {
        range.last = block.blockNumber();
        bottom += blockBoundingRect(block).height();
        if (bottom > height)
            break;
    }
    return range;
}

void BaseScrivelWidget::applyExtraSelections()
{
    // The text edit finds the place of each selection it is handed, which
    // lays out the selection's line: of a file whose every line has a
    // colour, it gets the colours of the lines in view and of a page of
    // lines either side, and others as they come into view.
    const BlockRange inView = blocksInView();
    // With blocks 100 to 139 in view the page is 40, and blocks 60 to 179 get their colours. A
    // start below 0 does no harm, as the range is only compared with block numbers.
    const int page = inView.last - inView.first + 1;
    m_colouredBlocks = {inView.first - page, inView.last + page};
    QPlainTextEdit::setExtraSelections(drawnSelections(m_colouredBlocks));
}

// Called wherever the view may have moved: painting, scrolling, resizing and folding. It acts once
// a block in view lies outside the coloured range. The new range covers the view, so the repaint
// that follows finds nothing to do and painting does not repeat itself.
void BaseScrivelWidget::showColoursInView()
{
    const auto lines = m_extraSelections.constFind(HighlightLineSelection);
    if (lines == m_extraSelections.cend() || lines->isEmpty())
        return;
    const BlockRange inView = blocksInView();
    if (inView.first < m_colouredBlocks.first || inView.last > m_colouredBlocks.last)
        applyExtraSelections();
}

void BaseScrivelWidget::setCurrentLineFramed(bool on)
{
    if (m_currentLineFramed == on)
        return;
    m_currentLineFramed = on;
    viewport()->update();
}

// An empty rectangle means no frame: framing or the current line highlight is off, or the cursor's
// line is hidden.
QRect BaseScrivelWidget::currentLineFrameRect() const
{
    if (!m_currentLineFramed || !m_displaySettings.highlightCurrentLine)
        return QRect();
    const QTextBlock block = textCursor().block();
    if (!block.isValid() || !block.isVisible())
        return QRect();
    const QRectF line = blockBoundingGeometry(block).translated(contentOffset());
    // From where the line's colour starts (the text's left edge, which a
    // sideways scroll moves out of view) to the viewport's right edge.
    const int left = qMax(0, qRound(contentOffset().x() + document()->documentMargin()));
    // With a document margin of 4 and a viewport of 600, the frame starts at 4 and is 596 wide.
    // Scrolled 50 to the right the sum is -46, so it starts at 0 and is 600 wide.
    return QRect(left, qRound(line.top()), viewport()->width() - left, qRound(line.height()));
}

// Finds the colour that the frame is actually seen on, following the drawing order: the line's own
// colour covers the current line fill, which covers the text background. A change to that order
// must be made here too.
QColor BaseScrivelWidget::currentLineBackground() const
{
    if (m_highlightLinesEnabled) {
        const auto own = m_shownLineColours.constFind(textCursor().blockNumber() + 1);
        if (own != m_shownLineColours.constEnd() && own->isValid())
            return *own;
    }
    if (m_displaySettings.highlightCurrentLine) {
        const QColor scheme = m_fontSettings.colourScheme.formatFor(C_CURRENT_LINE).background();
        return scheme.isValid() ? scheme : palette().color(QPalette::Base).darker(106);
    }
    const QColor text = m_fontSettings.colourScheme.formatFor(C_TEXT).background();
    return text.isValid() ? text : palette().color(QPalette::Base);
}

QColor BaseScrivelWidget::currentLineFrameColour() const
{
    const QColor scheme = m_fontSettings.colourScheme.formatFor(C_SELECTION).background();
    const QColor selection = scheme.isValid() ? scheme : palette().color(QPalette::Active, QPalette::Highlight);
    // Whatever the line's colour (a share of time from pale to full), the
    // frame reads on it.
    return contrastingColour(selection, currentLineBackground());
}

void BaseScrivelWidget::paintEvent(QPaintEvent *e)
{
    // Whatever brought other lines into view, their colours are drawn.
    showColoursInView();
    // The base class paints the text and the fills first; the frame goes over them.
    QPlainTextEdit::paintEvent(e);
    const QRect frame = currentLineFrameRect();
    if (!frame.isValid() || !frame.intersects(e->rect()))
        return;
    // Strips inside the line's own rectangle, so that the frame never
    // reaches into the lines above and below.
    const int w = qMin(currentLineFrameWidth, frame.height() / 2);
    const QColor colour = currentLineFrameColour();
    QPainter painter(viewport());
    painter.fillRect(QRect(frame.left(), frame.top(), frame.width(), w), colour);
    // QRect's bottom() is the last row inside it, hence the + 1: for a top of 0, a height of 20
    // and w = 2, bottom() is 19 and the strip covers rows 18 and 19. right() works the same way.
    painter.fillRect(QRect(frame.left(), frame.bottom() - w + 1, frame.width(), w), colour);
    painter.fillRect(QRect(frame.left(), frame.top(), w, frame.height()), colour);
    painter.fillRect(QRect(frame.right() - w + 1, frame.top(), w, frame.height()), colour);
}

void BaseScrivelWidget::updateCurrentLineSelection()
{
    QList<QTextEdit::ExtraSelection> list;
    if (m_displaySettings.highlightCurrentLine) {
        QTextEdit::ExtraSelection line;
        const QColor scheme = m_fontSettings.colourScheme.formatFor(C_CURRENT_LINE).background();
        line.format.setBackground(scheme.isValid() ? scheme : palette().color(QPalette::Base).darker(106));
        line.format.setProperty(QTextFormat::FullWidthSelection, true);
        line.cursor = textCursor();
        // Keeps just the cursor's position. With a selection over several lines, the full width
        // fill would cover them all.
        line.cursor.clearSelection();
        list.append(line);
    }
    setExtraSelections(CurrentLineSelection, list);
    // The frame leaves with the line it was drawn on.
    if (m_currentLineFramed) {
        // The text edit does not know of the frame, so the line that carried it is repainted from
        // the block number remembered last time.
        const QTextBlock before = document()->findBlockByNumber(m_framedBlock);
        if (before.isValid() && before.isVisible()) {
            const QRectF line = blockBoundingGeometry(before).translated(contentOffset());
            // Rounds outwards so that no edge of the frame is left: a top of 10.4 and a height of
            // 16.2 repaint 18 rows from 10, and the line ends at 26.6.
            viewport()->update(QRect(0, qFloor(line.top()), viewport()->width(), qCeil(line.height()) + 1));
        }
        // Remembered after the old line has been dealt with, or that line could no longer be
        // found.
        m_framedBlock = textCursor().blockNumber();
        viewport()->update(currentLineFrameRect());
    }
}

void BaseScrivelWidget::scrollContentsBy(int dx, int dy)
{
    // The base class scrolls first, so that the blocks in view are the new ones when the colours
    // are checked.
    QPlainTextEdit::scrollContentsBy(dx, dy);
    if (dy)
        showColoursInView();
    // The frame spans the viewport, not the text: a sideways scroll would
    // carry its ends along.
    if (dx && m_currentLineFramed)
        viewport()->update();
}

void BaseScrivelWidget::highlightSearchResults(const QString &text, QTextDocument::FindFlags flags)
{
    QList<QTextEdit::ExtraSelection> list;
    const QColor schemeColour = m_fontSettings.colourScheme.formatFor(C_SEARCH_RESULT).background();
    const QColor hitColour = schemeColour.isValid() ? schemeColour : QColor(255, 239, 11);
    // An empty text finds nothing, and the empty list then clears the hits shown before.
    if (!text.isEmpty()) {
        // Without a scope the whole text is searched, up to its character count.
        const int scopeStart = m_findScope.isNull() ? 0 : m_findScope.selectionStart();
        const int scopeEnd = m_findScope.isNull() ? document()->characterCount() : m_findScope.selectionEnd();
        QTextCursor c(document());
        c.setPosition(scopeStart);
        // Each hit comes back as a selection and is the start for the next search. Going forward,
        // the search resumes after the hit, so "aa" in "aaaa" gives two hits. A hit that ends
        // beyond the scope ends the loop.
        for (c = document()->find(text, c, flags); !c.isNull() && c.selectionEnd() <= scopeEnd;
             c = document()->find(text, c, flags)) {
            QTextEdit::ExtraSelection hit;
            hit.cursor = c;
            hit.format.setBackground(hitColour);
            list.append(hit);
        }
    }
    setExtraSelections(SearchResultSelection, list);
}

void BaseScrivelWidget::setFindScope(const QTextCursor &scope)
{
    // A cursor without a selection becomes a null cursor, which stands for the whole text. The
    // scope is kept as a cursor and so moves along with edits; it takes effect at the next
    // highlightSearchResults.
    m_findScope = scope.hasSelection() ? scope : QTextCursor();
}

// --- Zoom and keys ----------------------------------------------------------

void BaseScrivelWidget::zoomIn(int range)
{
    // Nothing is zoomed here: the editor asks through the signal, and the font changes when new
    // font settings are applied with configure.
    emit requestFontZoom(range * zoomStepPercent);
}

void BaseScrivelWidget::zoomOut(int range)
{
    emit requestFontZoom(-range * zoomStepPercent);
}

void BaseScrivelWidget::zoomReset()
{
    emit requestZoomReset();
}

void BaseScrivelWidget::wheelEvent(QWheelEvent *e)
{
    if (m_wheelZooming && (e->modifiers() & Qt::ControlModifier)) {
        // Qt reports 120 for one notch of a common mouse wheel, so 120 requests 10 percent and
        // -240 requests -20.
        const int notches = e->angleDelta().y() / 120;
        if (notches)
            emit requestFontZoom(notches * zoomStepPercent);
        // The event is used up here, so that zooming does not scroll the text as well.
        e->accept();
        return;
    }
    QPlainTextEdit::wheelEvent(e);
}

void BaseScrivelWidget::keyPressEvent(QKeyEvent *e)
{
    // The modifiers are compared exactly: Escape with Shift, for example, goes on to the text
    // edit.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        emit escapeKeyPressed();
        e->accept();
        return;
    }
    if (e->modifiers() == Qt::ControlModifier && e->key() == Qt::Key_0) {
        emit requestZoomReset();
        return;
    }
    if (e->modifiers() == Qt::AltModifier && (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right)) {
        if (e->key() == Qt::Key_Left)
            emit goBackInNavigationHistory();
        else
            emit goForwardInNavigationHistory();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void BaseScrivelWidget::mousePressEvent(QMouseEvent *e)
{
    // The side buttons stop here and do not reach the text edit, so going back or forward leaves
    // the cursor and selection alone.
    if (e->button() == Qt::BackButton) {
        emit goBackInNavigationHistory();
        return;
    }
    if (e->button() == Qt::ForwardButton) {
        emit goForwardInNavigationHistory();
        return;
    }
    QPlainTextEdit::mousePressEvent(e);
}

bool BaseScrivelWidget::event(QEvent *e)
{
    // A text that may not be changed is still read with the keys: the
    // cursor and Shift's selection move as in one that may, and only typing
    // is refused (the plain text edit leaves a read-only text to the mouse).
    if (e->type() == QEvent::ReadOnlyChange && isReadOnly())
        setTextInteractionFlags(textInteractionFlags() | Qt::TextSelectableByKeyboard);
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        // The event's position counts from the widget's edge, margin included, but
        // cursorForPosition expects viewport coordinates: with a margin of 40 and no border, x =
        // 100 becomes 60.
        const QPoint inViewport = viewport()->mapFrom(this, help->pos());
        const QTextCursor c = cursorForPosition(inViewport);
        // The line sent counts from 1, the column within it from 0.
        emit tooltipRequested(help->globalPos(), c.position(), c.blockNumber() + 1, c.positionInBlock());
        return true;
    }
    return QPlainTextEdit::event(e);
}

// --- Marks ------------------------------------------------------------------

void BaseScrivelWidget::markChanged(ITextMark *mark)
{
    // The anchor is the position of the first character of the mark's line, which moveMarks shifts
    // with the text. -1 marks a line outside the text, and moveMarks leaves it alone. A mark that
    // already has an anchor keeps it.
    if (mark && !m_markAnchors.contains(mark)) {
        const QTextBlock block = document()->findBlockByNumber(mark->lineNumber() - 1);
        m_markAnchors.insert(mark, block.isValid() ? block.position() : -1);
    }
    // Null means that the set of marks has changed. Anchors are compared by pointer alone, so a
    // mark that no longer exists is not touched.
    if (!mark) {
        const TextMarks held = marks();
        for (auto it = m_markAnchors.begin(); it != m_markAnchors.end();) {
            if (held.contains(it.key()))
                ++it;
            else
                it = m_markAnchors.erase(it);
        }
    }
    m_margin->update();
}

// Text from `position` on was replaced: a mark whose line start lay in the
// removed text loses its line; those after it move by the difference.
void BaseScrivelWidget::moveMarks(int position, int removed, int added)
{
    // Marks to drop are gathered and dropped after the loop, so that m_markAnchors does not change
    // while it is being walked.
    TextMarks gone;
    for (auto it = m_markAnchors.begin(); it != m_markAnchors.end(); ++it) {
        int &anchor = it.value();
        if (anchor < 0)
            continue;
        // In "abc\ndef\nghi" lines start at 0, 4 and 8. Removing 4 characters from position 3
        // takes the line starting at 4 (3 < 4 <= 7), while 8 becomes 4. The upper bound is
        // included because a line whose preceding break is removed joins the line above.
        if (removed > 0 && anchor > position && anchor <= position + removed) {
            gone.append(it.key());
            continue;
        }
        // An insertion right at a line's start that ends in a line break pushes the line down, and
        // its mark goes along: "new\n" at position 4 moves the anchor from 4 to 8. Typing "x"
        // there leaves the start, and so the anchor, where it is.
        const bool newLineAtStart = removed == 0 && anchor == position && added > 0
            && document()->characterAt(position + added - 1) == QChar::ParagraphSeparator;
        if (anchor > position || newLineAtStart)
            anchor += added - removed;
        const QTextBlock block = document()->findBlock(anchor);
        if (block.isValid())
            setMarkLine(it.key(), block.blockNumber() + 1);
    }
    for (ITextMark *mark : gone) {
        // The anchor is removed before the mark is dropped, so no entry is left for a mark that
        // its owner may delete.
        m_markAnchors.remove(mark);
        dropMark(mark);
    }
    m_margin->update();
}

// --- Margin -----------------------------------------------------------------

BaseScrivelWidget::MarginGeometry BaseScrivelWidget::marginGeometry() const
{
    // The single source for column positions: painting, clicks and the margin's width all use it.
    // A column that is switched off has width 0, and those after it move left.
    MarginGeometry g;
    const QFontMetrics fm(font());
    const int lineHeight = fm.height();
    g.annotationWidth = annotationColumnsWidth();
    g.numbersLeft = g.annotationWidth;
    if (m_displaySettings.displayLineNumbers) {
        const int digits = QString::number(qMax(1, blockCount())).size();
        g.numbersWidth = fm.horizontalAdvance(QLatin1Char('9')) * qMax(digits, 2) + 6;
    }
    g.marksLeft = g.numbersLeft + g.numbersWidth;
    g.marksWidth = m_marksVisible ? lineHeight : 0;
    g.foldLeft = g.marksLeft + g.marksWidth;
    g.foldWidth = m_displaySettings.displayFoldingMarkers ? lineHeight * 3 / 4 : 0;
    return g;
}

int BaseScrivelWidget::marginWidth() const
{
    return marginGeometry().total();
}

// Reserves room left of the viewport and places the margin in it; both must use the same width, or
// the margin would cover text. Call it after any change to the font, the line count, the columns
// or their settings.
void BaseScrivelWidget::updateMarginWidth()
{
    setViewportMargins(marginWidth(), 0, 0, 0);
    const QRect cr = contentsRect();
    m_margin->setGeometry(QRect(cr.left(), cr.top(), marginWidth(), cr.height()));
    m_margin->update();
}

void BaseScrivelWidget::resizeEvent(QResizeEvent *e)
{
    QPlainTextEdit::resizeEvent(e);
    const QRect cr = contentsRect();
    m_margin->setGeometry(QRect(cr.left(), cr.top(), marginWidth(), cr.height()));
    // A taller viewport can show lines that have no colours yet.
    showColoursInView();
}

QRect BaseScrivelWidget::markRectForLine(int line) const
{
    const QTextBlock block = document()->findBlockByNumber(line - 1);
    // Hidden lines and numbers outside the text have no place in the margin and give an empty
    // rectangle.
    if (!block.isValid() || !block.isVisible())
        return QRect();
    const MarginGeometry g = marginGeometry();
    const QRectF r = blockBoundingGeometry(block).translated(contentOffset());
    return QRect(g.marksLeft, int(r.top()), g.marksWidth, QFontMetrics(font()).height());
}

void BaseScrivelWidget::paintMargin(QPaintEvent *event)
{
    QPainter p(m_margin.get());
    p.fillRect(event->rect(), palette().color(QPalette::Window));
    const MarginGeometry g = marginGeometry();
    const int lineHeight = QFontMetrics(font()).height();
    // Grouped once per paint, so that the list of marks is not searched again for each line.
    QHash<int, TextMarks> marksByLine;
    for (ITextMark *mark : marks())
        marksByLine[mark->lineNumber()].append(mark);

    p.setFont(font());
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        if (!block.isVisible())
            continue;
        const QRectF r = blockBoundingGeometry(block).translated(contentOffset());
        // Blocks come from top to bottom, so the first one below the area to repaint ends the
        // work. This keeps the cost independent of the text's length.
        if (r.top() > event->rect().bottom())
            break;
        const int top = int(r.top());
        const int line = block.blockNumber() + 1;
        if (g.annotationWidth)
            paintAnnotations(p, block, top, lineHeight, 0);
        if (g.numbersWidth) {
            p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
            p.drawText(QRect(g.numbersLeft, top, g.numbersWidth - 3, lineHeight), Qt::AlignRight, QString::number(line));
        }
        if (g.marksWidth) {
            const TextMarks onLine = marksByLine.value(line);
            // Marks on the same line share one rectangle, so a later one is painted over those
            // before it.
            for (ITextMark *mark : onLine)
                mark->paint(&p, QRect(g.marksLeft, top, g.marksWidth, lineHeight));
            // The preview appears just on the hovered line and gives way to real marks.
            if (onLine.isEmpty() && line == m_previewLine && m_markPreview)
                m_markPreview->paint(&p, QRect(g.marksLeft, top, g.marksWidth, lineHeight));
        }
        if (g.foldWidth && isFoldable(line)) {
            p.setPen(palette().color(QPalette::Text));
            p.drawText(QRect(g.foldLeft, top, g.foldWidth, lineHeight), Qt::AlignCenter,
                       isFolded(line) ? QStringLiteral("+") : QStringLiteral("-"));
        }
    }
}

// One cell per shown annotation column; a folded line's cell stands for
// its whole folded run.
void BaseScrivelWidget::paintAnnotations(QPainter &painter, const QTextBlock &block, int top, int lineHeight,
                                         int left) const
{
    const int line = block.blockNumber() + 1;
    for (auto it = m_lineAnnotations.cbegin(); it != m_lineAnnotations.cend(); ++it) {
        QAbstractItemDelegate *delegate = it->delegate.data();
        if (!delegate || it->width <= 0)
            continue;
        const QRect cell(left, top, it->width, lineHeight);
        // Moved on before the test for rows, so that a column without a row for this line still
        // takes its width and the next cell stays in its column.
        left += it->width;
        const QList<QModelIndex> indexes = annotationIndexes(it.key(), line);
        if (indexes.isEmpty())
            continue;
        QStyleOptionViewItem option;
        option.initFrom(m_margin.get());
        option.rect = cell;
        option.font = font();
        option.fontMetrics = QFontMetrics(font());
        // Replaces the state that initFrom took from the margin, so that its focus or hover does
        // not show in the cells.
        option.state = QStyle::State_Enabled;
        option.showDecorationSelected = false;
        // The delegate may change the pen, font or clipping; saving and restoring keeps that from
        // the line numbers and marks painted next with the same painter. The clip keeps long text
        // out of the neighbouring column.
        painter.save();
        painter.setClipRect(cell);
        auto *multi = qobject_cast<MultiIndexAbstractItemDelegate *>(delegate);
        if (multi && indexes.size() > 1)
            multi->paintIndexes(&painter, option, indexes);
        else
            delegate->paint(&painter, option, indexes.first());
        painter.restore();
    }
}

// One click is tried in turn as a fold, an annotation and a mark request.
void BaseScrivelWidget::marginMousePressed(QMouseEvent *event)
{
    const QTextCursor c = cursorForPosition(QPoint(0, event->pos().y()));
    const int line = c.blockNumber() + 1;
    const MarginGeometry g = marginGeometry();
    // With the fold column off, foldLeft equals the margin's full width and no click inside
    // reaches it. On a line that cannot be folded, the click goes on as a mark request.
    if (event->pos().x() >= g.foldLeft && isFoldable(line)) {
        isFolded(line) ? unfold(line) : fold(line);
        return;
    }
    const int annotation = annotationIdAt(event->pos().x());
    if (annotation >= 0) {
        emit annotationClicked(annotation, line, annotationIndex(annotation, line), event->modifiers(),
                               event->button());
        // With this flag set, a click on an annotation is reported and then also asks for a mark.
        if (!m_annotationClicksRequestMarks)
            return;
    }
    if (m_requestMarkEnabled)
        emit markRequested(line, event->modifiers(), event->button());
}

void BaseScrivelWidget::marginContextMenu(QContextMenuEvent *event)
{
    const int line = cursorForPosition(QPoint(0, event->pos().y())).blockNumber() + 1;
    // The menu lives on the stack and is filled by receivers while the signal is emitted, so they
    // must be connected directly and must not keep the pointer. If none adds an entry, no menu
    // opens.
    QMenu menu;
    const int annotation = annotationIdAt(event->pos().x());
    if (annotation >= 0)
        emit annotationContextMenuRequested(annotation, line, annotationIndex(annotation, line), &menu);
    else
        emit markContextMenuRequested(line, &menu);
    if (!menu.isEmpty())
        menu.exec(event->globalPos());
}

bool BaseScrivelWidget::marginToolTip(const QPoint &pos, const QPoint &globalPos)
{
    const int line = cursorForPosition(QPoint(0, pos.y())).blockNumber() + 1;
    const int annotation = annotationIdAt(pos.x());
    if (annotation >= 0) {
        const QString text = annotationToolTip(annotation, line);
        // An empty text hides the tip that may still be showing from the cell visited before.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(globalPos, text, m_margin.get());
        return true;
    }
    // Outside the annotation columns, the receiver of the signal decides what to show. The event
    // counts as handled either way, so the margin does not pass it on to QWidget.
    emit markTooltipRequested(globalPos, line);
    return true;
}

} // namespace Scrivel

#include "moc_plainscrivelwidget.cpp"
