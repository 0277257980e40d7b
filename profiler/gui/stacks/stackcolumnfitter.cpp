#include "profiler/gui/stacks/stackcolumnfitter.h"

#include "debugger/gui/stacks/parallelstackview.h"
#include "debugger/gui/stacks/parallelstackviewmodel.h"
#include "gui/openmemory.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <utility>

StackColumnFitter::StackColumnFitter(ParallelStackView *view, const Columns &columns)
    : m_view(view), m_columns(columns)
{
    connect(view->header(), &QHeaderView::sectionResized, this, &StackColumnFitter::noteColumnResized);
    // The texts the rows need are those of the rows in sight: an opened row
    // brings new ones. The rows a tree opens at once are fitted once.
    connect(view, &QTreeView::expanded, this, &StackColumnFitter::refitLater);
    // The view has its width only once its dock is laid out, often after
    // the first tree came: each new width fits the columns again.
    view->viewport()->installEventFilter(this);
    view->installEventFilter(this);
    // While the display memory opens a tree's rows again, its steps run the
    // events between them; the rows in view are not yet those the tree will
    // show, and each change of the scroll bars would measure them anew.
    // A fit asked for meanwhile is made once the rows are open.
    if (OpenMemory *memory = view->displayMemory())
        connect(memory, &OpenMemory::rowsOpened, this, [this] {
            if (std::exchange(m_fitWhenOpened, false))
                refitLater();
        });
}

StackColumnFitter::~StackColumnFitter() = default;

bool StackColumnFitter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Resize) {
        if (m_view->viewport()->width() != m_fittedViewportWidth)
            fit();
    } else if (watched == m_view && event->type() == QEvent::Show) {
        if (m_fitWhenShown)
            fit();
    }
    return QObject::eventFilter(watched, event);
}

void StackColumnFitter::refitLater()
{
    if (m_refitPending)
        return;
    m_refitPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (std::exchange(m_refitPending, false))
                fit();
        },
        Qt::QueuedConnection);
}

bool StackColumnFitter::scrollBarsAboutToChange() const
{
    const auto aboutToChange = [this](const QScrollBar *bar, Qt::ScrollBarPolicy policy) {
        return policy == Qt::ScrollBarAsNeeded && (bar->minimum() < bar->maximum()) != bar->isVisibleTo(m_view);
    };
    return aboutToChange(m_view->verticalScrollBar(), m_view->verticalScrollBarPolicy())
        || aboutToChange(m_view->horizontalScrollBar(), m_view->horizontalScrollBarPolicy());
}

bool StackColumnFitter::isShown(int column) const
{
    return column >= 0 && column < m_view->header()->count() && !m_view->isColumnHidden(column);
}

int StackColumnFitter::titleNeed(int column) const
{
    return m_view->header()->isHidden() ? 0 : m_view->header()->sectionSizeHint(column);
}

int StackColumnFitter::need(int column) const
{
    if (column < 0 || std::size_t(column) >= m_measured.size())
        return 0;
    int &known = m_measured[std::size_t(column)];
    if (known < 0)
        known = qMax(titleNeed(column), static_cast<const QAbstractItemView *>(m_view)->sizeHintForColumn(column));
    return known;
}

int StackColumnFitter::sampleWidth(int column) const
{
    return m_view->stackModel()->columnWidthHint(column, QFontMetrics(m_view->font()));
}

void StackColumnFitter::resize(int column, int size)
{
    if (isShown(column))
        m_view->header()->resizeSection(column, size);
}

void StackColumnFitter::fit()
{
    // Measuring lays out the rows' texts, which a hidden view (a dock
    // behind another's tab) need not do each time its tree changes.
    if (!m_view->isVisible()) {
        m_fitWhenShown = true;
        return;
    }
    m_fitWhenShown = false;
    // A fit now stands for one still waiting in the events.
    m_refitPending = false;
    if (const OpenMemory *memory = m_view->displayMemory(); memory && memory->isOpeningRows()) {
        m_fitWhenOpened = true;
        return;
    }
    if (!m_followRows || !isShown(m_columns.source))
        return;
    // Rows laid out anew may need a scroll bar the view shows only once the
    // events run (or no longer need one it shows): the fit waits for the
    // width and height they leave, once.
    if (!std::exchange(m_waitedForScrollBars, false) && scrollBarsAboutToChange()) {
        m_waitedForScrollBars = true;
        refitLater();
        return;
    }
    const QScopedValueRollback<bool> fitting(m_fitting, true);
    QHeaderView *head = m_view->header();
    const int width = m_view->viewport()->width();
    m_fittedViewportWidth = width;
    // Resizing the sections changes neither the rows in view nor their
    // texts: each column is measured once a fit.
    m_measured.assign(std::size_t(qMax(head->count(), 0)), -1);
    int needs = 0;
    for (int column = 0; column < head->count(); ++column) {
        if (isShown(column))
            needs += need(column);
    }
    const bool allFit = needs <= width;
    // Where not all fit, a column whose rows need less than its sample
    // text leaves the rest to the Source column.
    for (int column : qAsConst(m_columns.rowFitted))
        resize(column, allFit ? need(column) : qMin(need(column), sampleWidth(column)));
    const int glyph = sampleWidth(m_columns.glyph);
    if (!allFit) {
        resize(m_columns.glyph, glyph);
        shareWithSource(width);
        return;
    }
    int taken = isShown(m_columns.glyph) ? glyph : 0;
    for (int column = 0; column < head->count(); ++column) {
        if (isShown(column) && column != m_columns.source && column != m_columns.glyph)
            taken += head->sectionSize(column);
    }
    const int lacking = qMax(0, need(m_columns.source) - (width - taken));
    resize(m_columns.glyph, qMax(need(m_columns.glyph), glyph - lacking));
}

void StackColumnFitter::shareWithSource(int width)
{
    const int name = m_columns.name;
    if (!isShown(name))
        return;
    QHeaderView *head = m_view->header();
    int others = 0;
    for (int column = 0; column < head->count(); ++column) {
        if (isShown(column) && column != name && column != m_columns.source)
            others += head->sectionSize(column);
    }
    const int room = width - others;
    const int share = qMax(titleNeed(name), qMax(room / 2, room - need(m_columns.source)));
    if (head->sectionSize(name) > share)
        resize(name, share);
}

// Only the user's hand sizes a column while the fitter is not fitting
// them: hiding and showing a column take its width away and give it back.
void StackColumnFitter::noteColumnResized(int column, int oldSize, int newSize)
{
    if (m_fitting || oldSize <= 0 || newSize <= 0)
        return;
    if (column == m_columns.glyph || m_columns.rowFitted.contains(column))
        m_followRows = false;
}
