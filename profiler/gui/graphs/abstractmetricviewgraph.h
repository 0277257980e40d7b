#pragma once

// The base of every graph in the profiler's metrics panel: an item view
// whose horizontal axis is the run's sample windows (window 0 at the start
// of the run) and whose vertical axis is a value. It owns what all graphs
// share: the visible and the selected window ranges, the mouse gestures that
// edit them, the sample cursor, vertical zoom, scrolling and auto zoom, the
// cached rendering with its short-lived overlays, and the time texts.
//
// A graph never changes the shared selection or the visible range by
// itself: a gesture leaves as a user signal (userSelectionChanging,
// userSelectionChanged, userVisibleRangeChanged, userSelectAll, ...), and
// the panel hands the result back to every graph through
// doUserSelectionChanging, doUserSelectionChanged, setSelectedRange,
// setVisibleRows and setSampleCursor.
//
// Subclasses supply the data: they draw into the cache (renderGraph), map
// windows to pixels and back, and describe what lies under the mouse.
//
// GUI thread only.

#include <QAbstractItemView>
#include <QColor>
#include <QDateTime>
#include <QPixmap>
#include <QString>
#include <QTimer>

namespace Scrivel {
class ColorScheme;
}

// How a graph tells the base its vertical extent; filled anew on every
// verticalRange() call. A value v is drawn at row
// (viewport height - margin) - qRound((v - vertical origin) x pixelsPerUnit).
struct GraphVerticalRange
{
    // Viewport height - 2 x margin.
    int usableHeight = 0;
    // Rows kept free above and below the plot area.
    int margin = 0;
    double dataMaximum = 0;
    double dataMinimum = 0;
    // dataMaximum - dataMinimum, or 0 when that is not positive.
    double dataSpan = 0;
    // The extremes over the selected windows (for auto zoom).
    double selectionMaximum = 0;
    double selectionMinimum = 0;
    double selectionSpan = 0;
    // Vertical zoom x usableHeight / dataSpan for a positive span, else 1.
    double pixelsPerUnit = 1;
};

class AbstractMetricViewGraph : public QAbstractItemView
{
    Q_OBJECT
    Q_DISABLE_COPY(AbstractMetricViewGraph)

public:
    // Which edge flashes after the origin was clamped.
    enum EdgeFlash { FlashTop = 0, FlashBottom = 1, FlashNone = 2 };

    static constexpr double minimumVerticalZoom = 1.0;
    static constexpr double maximumVerticalZoom = 20000000.0;

    explicit AbstractMetricViewGraph(QWidget *parent = nullptr);
    ~AbstractMetricViewGraph() override;

    // ---- What the subclasses supply
    // True only for a big time glyph; the panel leaves those out of its
    // metric table.
    virtual bool isTimeGlyph() const;
    // Stores the selected range and updates the viewport.
    virtual void setSelectedRange(int startIndex, int endIndex);
    virtual QString selectionSummaryText() const = 0;
    virtual QString selectionDetailsRow() const = 0;
    virtual QString statisticsToolTip() const = 0;
    virtual void setColorByName(const Scrivel::ColorScheme &scheme, const QString &name) = 0;
    virtual GraphVerticalRange verticalRange() const = 0;
    // The window under a viewport x, within the visible range.
    virtual int indexAtX(int x) const = 0;
    // The histogram bucket under a row: -1 below, -2 above, -3 no histogram.
    virtual int bucketAt(int window, int y) const = 0;
    // The viewport x of a window's left edge (window + 1: its right edge).
    virtual int xForIndex(int window) const = 0;
    virtual int sampleCount() const = 0;
    virtual bool isEmpty() const = 0;
    // Draws the data into the cache at viewport size.
    virtual void renderGraph(QPixmap &cache) = 0;
    // The hover text of a window and bucket.
    virtual QString detailsTextAt(int window, int bucket) const = 0;

    QModelIndex indexAt(const QPoint &point) const override = 0;

    // ---- State the panel and the subclasses use
    void setSampleCursor(int window);
    void setSampleTimes(qint64 runStart, qint64 runEnd, const QDateTime &runStartTime);

    int selectionStart() const { return m_selectionStart; }
    int selectionEnd() const { return m_selectionEnd; }
    int visibleStart() const { return m_visibleStart; }
    // 0 while there are no windows.
    int visibleEnd() const;
    double verticalZoom() const { return m_verticalZoom; }
    double verticalOrigin() const { return m_verticalOrigin; }
    bool isVerticalAutoZoomEnabled() const { return m_verticalAutoZoom; }
    // The zoom is not fuzzy-equal to 1.
    bool isVerticallyZoomed() const;
    bool selectionCoversAll() const;
    bool visibleRangeCoversAll() const;
    // The visible windows would be about 32 pixels wide or wider.
    bool isAtMaximumHorizontalZoom() const;
    int visibleWindowCount() const;
    int selectedWindowCount() const;
    bool isSampleSelectionUndoAvailable() const { return m_undoAvailable; }
    int sampleCursor() const { return m_cursorWindow; }
    int cursorLeftX() const { return m_cursorLeftX; }
    int cursorRightX() const { return m_cursorRightX; }
    EdgeFlash edgeFlash() const { return m_edgeFlash; }
    int zoomAnchorRow() const { return m_zoomAnchorRow; }
    const QPixmap &cache() const { return m_cache; }
    // Laid over the windows outside the selection; the colour of its edges
    // and of the sample cursor.
    QColor shadeColour() const { return m_shadeColour; }
    QColor lineColour() const { return m_lineColour; }

    // ---- Time texts
    // Milliseconds from the run start to the selection's start and end.
    qint64 selectionStartTime() const;
    qint64 selectionEndTime() const;
    // "14:03:22 (+12.345s, 12.5%)", or "12.345s, 12.5%" without a start time.
    QString windowTimeText(int window) const;
    // The selection's clock range, length and share of the run.
    QString selectionText() const;

    // ---- Item-view plumbing
    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void setModel(QAbstractItemModel *model) override;

    // The row a value is drawn at under a vertical range.
    int rowForValue(double value, const GraphVerticalRange &range) const;

public slots:
    // Shows a selection being dragged (the panel's echo of
    // userSelectionChanging): calls setSelectedRange.
    void doUserSelectionChanging(int startIndex, int endIndex);
    // The panel's notice that a selection gesture ended: re-applies the
    // vertical auto zoom.
    virtual void doUserSelectionChanged(int startIndex, int endIndex);
    void setVerticalAutoZoomEnabled(bool enabled);
    // Zoom 1, origin at the data minimum, auto zoom off (no signal), all
    // windows visible.
    void resetDisplay();
    // Re-applies the cursor shape after a modifier key changed.
    void modifierKeyChanged();
    void setSampleSelectionUndoAvailable(bool available);
    // Stores the range and applies it when it changed (0, 0: all windows).
    virtual void setVisibleRows(int startIndex, int endIndex);
    void updateVisibleRange();

signals:
    void detailsText(const QString &text);
    void userSelectionChanging(int startIndex, int endIndex);
    void userSelectionChanged(int startIndex, int endIndex);
    void userVisibleRangeChanged(int startIndex, int endIndex);
    void userChangedSampleCursor(int index);
    void userSelectAll();
    void userUndoSampleSelection();
    void launchAssistant(const QString &page);
    void verticalRangeChanged();
    void verticalAutoZoomEnabledChanged(bool enabled);

protected slots:
    // Renders the cache again and updates the viewport.
    void redrawGraph();

private slots:
    // Ends the edge flash and the zoom anchor line.
    void doScheduledRedraw();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &index) const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;

    // Emits userVisibleRangeChanged with the selection plus a margin.
    void zoomToSelection();
    // Zooms by (1 + 0.3 x |steps|), keeping the value under anchorY in
    // place (a negative anchorY: the middle of the plot area).
    void zoomVertically(double steps, int anchorY);
    // Moves the origin by delta / 480 of the visible value span per pixel.
    void scrollVertically(double delta);
    void setVerticalZoom(double zoom);
    void setVerticalOrigin(double value, const GraphVerticalRange &range, bool flash);
    void applyVerticalAutoZoom();
    // Clears the auto-zoom flag after a manual zoom or scroll.
    void disableVerticalAutoZoom();
    void updateCursorShape(const QPoint &position, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
    // Forgets the cached rendering (the next paint renders again).
    void dropCache();
    // A range [first, last] would show windows of about 32 pixels or more.
    bool isRangeAtMaximumZoom(int first, int last) const;
    // The pixel width of a window, and the edge grab tolerance from it.
    int grabTolerance() const;

private:
    void updateCursorStrip(int leftX, int rightX);
    void flashEdge(EdgeFlash edge);
    void showZoomAnchor(int anchorY);
    void paintSelectionShade(QPainter &painter) const;
    void paintOverlays(QPainter &painter) const;
    void paintVerticalZoomThumb(QPainter &painter) const;
    void paintSampleCursor(QPainter &painter) const;
    QString clockTimeAt(qint64 offsetMs) const;

    int m_cursorLeftX = -1;
    int m_cursorRightX = -1;
    // No cursor until the panel or the pointer places one, as the shared
    // selection has none until then.
    int m_cursorWindow = -1;
    qint64 m_runStart = 0;
    qint64 m_runEnd = 0;
    int m_selectionAnchor = 0;
    int m_selectionStart = 0;
    int m_selectionEnd = 0;
    int m_visibleStart = 0;
    int m_visibleEnd = 0;
    QPixmap m_cache;
    QDateTime m_runStartTime;
    QColor m_shadeColour = QColor(Qt::darkGray);
    QColor m_lineColour = QColor(Qt::black);
    bool m_verticalAutoZoom = false;
    int m_lastMouseY = 0;
    int m_pressY = 0;
    double m_verticalZoom = 1.0;
    double m_verticalOrigin = 0;
    EdgeFlash m_edgeFlash = FlashNone;
    int m_zoomAnchorRow = -1;
    QTimer *const m_redrawTimer = new QTimer(this);
    bool m_undoAvailable = false;
};
