/*
 * Lays out one section as a title label, a table that asks for exactly the room its rows and
 * columns need, and a label below for footnotes or the reason of an empty table. The model drives
 * it: titleChanged refreshes the title, and modelReset decides whether table or reason is seen.
 * Resets and resized sections also make the table announce a new size hint, which the surrounding
 * layouts then follow. Column widths are not settled here: columnWidths() reports what the
 * contents need, and a caller that aligns several sections hands the agreed widths back through
 * setColumnWidths().
 */
#include "profiler/gui/source/instructionsperlinewidget.h"

#include "profiler/gui/source/instructionsperlinedatamodel.h"

#include <QHeaderView>
#include <QItemDelegate>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A table without scroll bars whose size is that of its rows and columns.
class NoScrollTableView : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY(NoScrollTableView)

public:
    explicit NoScrollTableView(QWidget *parent) : QTableView(parent)
    {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        horizontalScrollBar()->hide();
        verticalScrollBar()->hide();
        setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, &NoScrollTableView::geometryChanged);
        connect(verticalHeader(), &QHeaderView::sectionResized, this, &NoScrollTableView::geometryChanged);
    }

    void setModel(QAbstractItemModel *model) override
    {
        // Ends the connections from the previous model, so that a replaced model no longer
        // triggers size updates here.
        if (QAbstractItemModel *old = this->model())
            disconnect(old, nullptr, this, nullptr);
        QTableView::setModel(model);
        if (!model)
            return;
        updateGeometry();
        connect(model, &QAbstractItemModel::modelReset, this, &NoScrollTableView::geometryChanged);
        connect(model, &QAbstractItemModel::columnsInserted, this, &NoScrollTableView::geometryChanged);
        connect(model, &QAbstractItemModel::columnsRemoved, this, &NoScrollTableView::geometryChanged);
        connect(model, &QAbstractItemModel::rowsInserted, this, &NoScrollTableView::geometryChanged);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &NoScrollTableView::geometryChanged);
    }

    QSize minimumSizeHint() const override
    {
        const QHeaderView *across = horizontalHeader();
        const QHeaderView *down = verticalHeader();
        int width = across->length();
        int height = down->length();
        const QAbstractItemModel *m = model();
        // A stretched last section is as wide as the space left over, so its present size must not
        // enter the hint, or the table could grow but never shrink again. It counts with its
        // minimum instead: sections of 100, 55 and a stretched 200 with a minimum of 20 give 355 +
        // 20 - 200 = 175.
        if (across->stretchLastSection() && m && m->columnCount() > 0)
            width += across->minimumSectionSize() - across->sectionSize(m->columnCount() - 1);
        if (down->stretchLastSection() && m && m->rowCount() > 0)
            height += down->minimumSectionSize() - down->sectionSize(m->rowCount() - 1);
        return QSize(qMax(0, width), qMax(0, height));
    }

    QSize sizeHint() const override { return minimumSizeHint(); }

public slots:
    void geometryChanged() { updateGeometry(); }
};

// The bar of a row's percentage, half the row high, centred; no text.
class PercentageBarDelegate : public QItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY(PercentageBarDelegate)

public:
    explicit PercentageBarDelegate(QObject *parent) : QItemDelegate(parent) {}
    ~PercentageBarDelegate() override = default;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const float value = index.data(Qt::DisplayRole).toFloat();
        const QVariant foreground = index.data(Qt::ForegroundRole);
        const QColor colour = foreground.canConvert<QColor>() ? foreground.value<QColor>() : QColor();
        const QRect cell = option.rect;
        // Adding 0.5 before the cut to int rounds to the nearest pixel. In a cell 200 wide and 20
        // high, 12.3 percent gives a bar 25 wide and 10 high, starting 5 below the cell's top. The
        // value is not limited here, so one above 100 reaches beyond the cell.
        const int barHeight = int(float(cell.height()) * 0.5f + 0.5f);
        const int barWidth = int(float(cell.width()) * value / 100.0f + 0.5f);
        const int barTop = cell.y() + (cell.height() - barHeight) / 2;
        drawBackground(painter, option, index);
        painter->fillRect(QRect(cell.x(), barTop, barWidth, barHeight), colour);
    }
};

} // namespace

InstructionsPerLineWidget::InstructionsPerLineWidget(InstructionsPerLineDataModel *model, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    layout->setContentsMargins(0, 0, 0, 0);

    m_title = new QLabel(this);
    m_title->setWordWrap(true);
    m_title->setAlignment(Qt::AlignTop);
    layout->addWidget(m_title);

    auto *table = new NoScrollTableView(this);
    // The model has to be set before the column widths: the header has no sections until it knows
    // the model's columns, and a width for a missing section is ignored.
    table->setModel(model);
    table->setShowGrid(false);
    table->horizontalHeader()->setDefaultSectionSize(0);
    table->setColumnWidth(0, 100);
    table->setColumnWidth(1, 55);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(20);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->viewport()->setAutoFillBackground(false);
    table->setFrameShape(QFrame::NoFrame);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    // A view does not take ownership of its delegates, so this widget is the parent that deletes
    // it.
    table->setItemDelegateForColumn(2, new PercentageBarDelegate(this));
    m_table = table;
    layout->addWidget(m_table);

    m_help = new QLabel(this);
    m_help->setWordWrap(true);
    // Plain text keeps the line breaks between footnotes and shows any markup characters as they
    // are.
    m_help->setTextFormat(Qt::PlainText);
    m_help->setAlignment(Qt::AlignTop);
    layout->addWidget(m_help);

    connect(model, &QAbstractItemModel::modelReset, this, &InstructionsPerLineWidget::updateHelpText);
    connect(model, &InstructionsPerLineDataModel::titleChanged, this, &InstructionsPerLineWidget::updateTitleText);
    // The model may have been filled before the connections above existed, so both labels are
    // brought up to date once by hand.
    updateTitleText();
    updateHelpText();
}

InstructionsPerLineWidget::~InstructionsPerLineWidget() = default;

QList<int> InstructionsPerLineWidget::columnWidths() const
{
    QList<int> widths;
    const QAbstractItemModel *model = m_table->model();
    if (!model || model->columnCount() < 2)
        return widths;
    // The last column is left out because it stretches to the space that remains. The cast is
    // needed because QTableView makes sizeHintForColumn() protected while its base class has it
    // public; the virtual call still reaches the table's own version.
    for (int column = 0; column < model->columnCount() - 1; ++column)
        widths.append(static_cast<const QAbstractItemView *>(m_table)->sizeHintForColumn(column));
    return widths;
}

void InstructionsPerLineWidget::setColumnWidths(const QList<int> &widths)
{
    for (int column = 0; column < widths.size(); ++column)
        m_table->setColumnWidth(column, widths.at(column));
}

void InstructionsPerLineWidget::updateTitleText()
{
    const QString title = m_model->title();
    m_title->setVisible(!title.isEmpty());
    if (!title.isEmpty())
        m_title->setText(QStringLiteral("<strong>%1</strong>").arg(title));
}

void InstructionsPerLineWidget::updateHelpText()
{
    // With rows, the help label lists one line per footnoted row, mark first, and disappears when
    // there is none. Without rows it takes the table's place and carries the reason.
    if (m_model->rowCount() > 0) {
        QStringList lines;
        for (int row = 0; row < m_model->rowCount(); ++row)
            if (!m_model->footnote(row).isEmpty())
                lines << QStringLiteral("%1 %2").arg(m_model->footnoteMarker(row), m_model->footnote(row));
        m_help->setText(lines.join(QLatin1Char('\n')));
        m_help->setVisible(!lines.isEmpty());
        m_table->setVisible(true);
        return;
    }
    m_help->setText(m_model->noDataReasonText());
    m_help->setVisible(true);
    m_table->setVisible(false);
}

#include "instructionsperlinewidget.moc"
