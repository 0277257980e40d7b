/*
 * Builds one dimension's row of editors, takes user edits into the Dimension base and brings
 * changes made by code back to the editors. Edits arrive as signals of the spin boxes, line edits
 * and combo box and end in the private slots; the spin box and display paths then emit changed().
 * The editors exist only between addToList and releaseRow, so code reached from outside checks for
 * them first. Bounds are 64-bit in the dimension but int in the spin boxes, so a box may show a
 * narrowed value. m_mode tells which pair of bound editors sits in the grid.
 */
#include "debugger/gui/arrays/dimensionwidget.h"

#include "debugger/gui/arrays/draggablegroupbox.h"
#include "debugger/gui/arrays/draggablewidget.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace {

// The palette of a spin box whose range runs backwards.
QPalette dimensionInvalidRangePalette(const QWidget *widget)
{
    // Starts from the widget's own palette and replaces just its background role with light red,
    // so the text and other colours stay as they were.
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::All, widget->backgroundRole(), QColor(255, 192, 192));
    return palette;
}

} // namespace

// No widget is made here; until addToList the object is plain dimension data.
DimensionWidget::DimensionWidget(QObject *parent, const QString &name, bool distributed, qint64 from, qint64 to)
    : QObject(parent), Dimension(name, distributed, from, to)
{
}

DimensionWidget::~DimensionWidget() = default;

// Both tests are made in 64 bits before the narrowing cast, so 5000000000 gives 2147483647 and not
// a wrapped number. The spin box then cuts that to its own maximum, 999999999.
int DimensionWidget::clampToSpinBox(qint64 value)
{
    if (value >= qint64(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= qint64(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

void DimensionWidget::addToList(QListWidget *list, int row)
{
    // A call while a row exists does nothing, so the editors and their connections are made once
    // per row.
    if (!list || hasRow())
        return;
    m_list = list;
    m_listItem = new QListWidgetItem;
    Qt::ItemFlags flags = m_listItem->flags();
    // A distributed dimension cannot be dragged, any other can; setDistributed applies the same
    // rule later.
    m_listItem->setFlags(isDistributed() ? flags & ~Qt::ItemIsDragEnabled : flags | Qt::ItemIsDragEnabled);

    m_rowWidget = new DraggableWidget(this, list->viewport());
    m_rowWidget->setAutoFillBackground(false);
    auto *rowLayout = new QVBoxLayout(m_rowWidget);
    rowLayout->setContentsMargins(1, 0, 1, 0);
    m_groupBox = new DraggableGroupBox(m_rowWidget);
    rowLayout->addWidget(m_groupBox);

    QPalette palette = QApplication::palette();
    palette.setBrush(QPalette::All, QPalette::Highlight, QApplication::palette().color(QPalette::Highlight));
    m_rowWidget->setPalette(palette);

    buildEditors(m_groupBox);
    const QString title = isDistributed() ? tr("Range of $%1 (Distributed)") : tr("Range of $%1");
    m_groupBox->setTitle(title.arg(name()));

    // The item must be in the list before setItemWidget can attach a widget to it. The size hint
    // is read from the finished layout, so that the item is given the height its editors need.
    list->insertItem(row, m_listItem);
    list->setItemWidget(m_listItem, m_rowWidget);
    m_listItem->setSizeHint(m_rowWidget->minimumSizeHint());

    // The values go in before connectSpinBoxes. Otherwise the two slots would write the narrowed
    // ints over the dimension's 64-bit bounds and emit changed().
    m_fromSpinBox->setValue(clampToSpinBox(from()));
    m_toSpinBox->setValue(clampToSpinBox(to()));
    // The line edits wait hidden and outside the grid, holding the full 64-bit numbers as text,
    // until useExpressions places them.
    m_fromLineEdit = new QLineEdit(QString::number(from()), m_groupBox);
    m_fromLineEdit->setObjectName(QStringLiteral("fromLineEdit"));
    m_fromLineEdit->hide();
    m_toLineEdit = new QLineEdit(QString::number(to()), m_groupBox);
    m_toLineEdit->setObjectName(QStringLiteral("toLineEdit"));
    m_toLineEdit->hide();

    // A negative display has no entry in the combo box and becomes 0, Rows. The qualified call
    // bypasses this class's setDisplay and so its changed().
    if (display() < 0)
        Dimension::setDisplay(0);
    m_displayComboBox->setCurrentIndex(display());

    // A backward range such as 10 to 1 is shown as given, with both boxes red, until the next spin
    // box edit or setRange.
    if (to() < from())
        setSpinBoxesInvalid(true);
    connectSpinBoxes();
    // QComboBox emits activated for a user's choice but not for setCurrentIndex, so setDisplay can
    // set the index without being called again.
    connect(m_displayComboBox, QOverload<int>::of(&QComboBox::activated), this,
            &DimensionWidget::displayComboBoxChanged);
}

void DimensionWidget::buildEditors(QWidget *box)
{
    m_grid = new QGridLayout(box);
    m_grid->setAlignment(Qt::AlignTop);
    m_grid->setSpacing(6);
    m_grid->setContentsMargins(11, 11, 11, 11);

    m_fromLabel = new QLabel(tr("&From: "), box);
    m_fromSpinBox = new QSpinBox(box);
    m_fromSpinBox->setObjectName(QStringLiteral("fromSpinBox"));
    m_fromSpinBox->setAcceptDrops(true);
    m_fromSpinBox->setRange(ToMinimum, ToMaximum);
    m_fromSpinBox->setValue(0);
    m_fromLabel->setBuddy(m_fromSpinBox);

    m_toLabel = new QLabel(tr("&To: "), box);
    m_toSpinBox = new QSpinBox(box);
    m_toSpinBox->setObjectName(QStringLiteral("toSpinBox"));
    m_toSpinBox->setAcceptDrops(true);
    m_toSpinBox->setRange(m_toMinimum, m_toMaximum);
    m_toSpinBox->setValue(0);
    m_toSpinBox->installEventFilter(this);
    m_toLabel->setBuddy(m_toSpinBox);

    m_displayLabel = new QLabel(tr("&Display: "), box);
    m_displayComboBox = new QComboBox(box);
    m_displayComboBox->setObjectName(QStringLiteral("displayComboBox"));
    m_displayComboBox->setEditable(false);
    // The entry's index is the display value, 0 for Rows and 1 for Columns, so the order of these
    // calls matters.
    m_displayComboBox->addItem(tr("Rows"));
    m_displayComboBox->addItem(tr("Columns"));
    m_displayLabel->setBuddy(m_displayComboBox);

    m_grid->addWidget(m_fromLabel, 0, 0);
    m_grid->addWidget(m_fromSpinBox, 0, 1);
    m_grid->addWidget(m_toLabel, 1, 0);
    m_grid->addWidget(m_toSpinBox, 1, 1);
    m_grid->addWidget(m_displayLabel, 2, 0);
    m_grid->addWidget(m_displayComboBox, 2, 1);
}

// Must alternate with disconnectSpinBoxes: a second connection would run each slot twice per edit.
void DimensionWidget::connectSpinBoxes()
{
    connect(m_fromSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &DimensionWidget::minSpinBoxChanged);
    connect(m_toSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &DimensionWidget::maxSpinBoxChanged);
}

void DimensionWidget::disconnectSpinBoxes()
{
    disconnect(m_fromSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
               &DimensionWidget::minSpinBoxChanged);
    disconnect(m_toSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &DimensionWidget::maxSpinBoxChanged);
}

void DimensionWidget::setSpinBoxesInvalid(bool invalid)
{
    // A default QPalette drops the red override and lets the boxes inherit their colours again.
    for (QSpinBox *spin : {m_fromSpinBox, m_toSpinBox})
        spin->setPalette(invalid ? dimensionInvalidRangePalette(spin) : QPalette());
}

void DimensionWidget::releaseRow()
{
    // Drops the pointers without deleting anything. With them null, hasRow is false and later
    // calls leave the editors alone; the mode goes back to the one a new row starts in.
    m_rowWidget = nullptr;
    m_list = nullptr;
    m_listItem = nullptr;
    m_groupBox = nullptr;
    m_grid = nullptr;
    m_fromLabel = m_toLabel = m_displayLabel = nullptr;
    m_fromSpinBox = m_toSpinBox = nullptr;
    m_fromLineEdit = m_toLineEdit = nullptr;
    m_displayComboBox = nullptr;
    m_mode = NumericBounds;
}

QListWidgetItem *DimensionWidget::listItem() const
{
    return m_listItem;
}

bool DimensionWidget::hasRow() const
{
    // m_rowWidget is a QPointer and turns null by itself when the widget is deleted, while
    // m_listItem is a plain pointer that releaseRow has to clear.
    return m_listItem && m_rowWidget;
}

bool DimensionWidget::isShown() const
{
    // Reads the item's hidden flag, not whether the row is scrolled into view.
    return m_listItem && !m_listItem->isHidden();
}

int DimensionWidget::shownDisplay() const
{
    return isShown() ? display() : -1;
}

void DimensionWidget::hideRow()
{
    if (m_listItem)
        m_listItem->setHidden(true);
}

void DimensionWidget::showRow()
{
    if (m_listItem)
        m_listItem->setHidden(false);
}

void DimensionWidget::setRange(qint64 from, qint64 to)
{
    if (hasRow()) {
        // With the boxes silenced, their slots neither overwrite the dimension with narrowed
        // values nor emit changed() for each box.
        const QSignalBlocker blockFrom(m_fromSpinBox);
        const QSignalBlocker blockTo(m_toSpinBox);
        m_fromSpinBox->setValue(clampToSpinBox(from));
        m_toSpinBox->setValue(clampToSpinBox(to));
        setSpinBoxesInvalid(false);
    }
    // The dimension is given the unclamped values: for to = 5000000000 the box shows 999999999,
    // but 5000000000 is passed on here.
    Dimension::setRange(from, to);
    emit changed();
}

void DimensionWidget::setDisplay(int display)
{
    if (hasRow())
        m_displayComboBox->setCurrentIndex(display);
    Dimension::setDisplay(display);
    emit changed();
}

void DimensionWidget::setDistributed(bool distributed)
{
    if (m_listItem) {
        const Qt::ItemFlags flags = m_listItem->flags();
        m_listItem->setFlags(distributed ? flags & ~Qt::ItemIsDragEnabled : flags | Qt::ItemIsDragEnabled);
    }
    Dimension::setDistributed(distributed);
}

void DimensionWidget::setEnabled(bool enabled)
{
    if (m_rowWidget)
        m_rowWidget->setEnabled(enabled);
}

QWidget *DimensionWidget::chainTabOrder(QWidget *previous)
{
    // A dimension without a row hands back previous, so a caller chaining several dimensions
    // passes over it.
    if (!hasRow())
        return previous;
    // Only the editors of the present mode join the chain. The cast gives both branches a common
    // pointer type.
    QWidget *fromEditor = m_mode == ExpressionBounds ? static_cast<QWidget *>(m_fromLineEdit) : m_fromSpinBox;
    QWidget *toEditor = m_mode == ExpressionBounds ? static_cast<QWidget *>(m_toLineEdit) : m_toSpinBox;
    if (previous)
        QWidget::setTabOrder(previous, fromEditor);
    QWidget::setTabOrder(fromEditor, toEditor);
    QWidget::setTabOrder(toEditor, m_displayComboBox);
    return m_displayComboBox;
}

void DimensionWidget::minSpinBoxChanged(int newValue)
{
    // From pushes To up: in a range 1 to 5, setting From to 8 first sets To to 8. That runs
    // maxSpinBoxChanged, which stores To and emits changed() before From is stored, so such an
    // edit emits twice.
    if (m_toSpinBox->value() < newValue)
        m_toSpinBox->setValue(newValue);
    setSpinBoxesInvalid(false);
    setFrom(newValue);
    // Puts the edited value back if the box differs by now; the blocker keeps this slot from
    // running again.
    if (m_fromSpinBox->value() != clampToSpinBox(newValue)) {
        const QSignalBlocker block(m_fromSpinBox);
        m_fromSpinBox->setValue(clampToSpinBox(newValue));
    }
    emit changed();
}

void DimensionWidget::maxSpinBoxChanged(int newValue)
{
    // To may drop below From here, because typing 25 with From at 10 passes through 2. eventFilter
    // settles the order once the box loses the focus.
    setSpinBoxesInvalid(false);
    setTo(newValue);
    if (m_toSpinBox->value() != clampToSpinBox(newValue)) {
        const QSignalBlocker block(m_toSpinBox);
        m_toSpinBox->setValue(clampToSpinBox(newValue));
    }
    emit changed();
}

void DimensionWidget::minExprEditChanged(const QString &newValue)
{
    // Stores the expression; unlike the spin box slots, this one emits no changed() itself.
    setFromExpression(newValue);
}

void DimensionWidget::maxExprEditChanged(const QString &newValue)
{
    setToExpression(newValue);
}

void DimensionWidget::displayComboBoxChanged(int newValue)
{
    setDisplay(newValue);
}

bool DimensionWidget::eventFilter(QObject *watched, QEvent *event)
{
    // With From at 10 and To left at 2, From becomes 2, and its valueChanged signal lets
    // minSpinBoxChanged store it. The event is not consumed, so the spin box still handles its
    // loss of focus.
    if (m_toSpinBox && watched == m_toSpinBox && event->type() == QEvent::FocusOut
        && m_toSpinBox->value() < m_fromSpinBox->value())
        m_fromSpinBox->setValue(m_toSpinBox->value());
    return QObject::eventFilter(watched, event);
}

void DimensionWidget::useExpressions()
{
    if (!hasRow())
        return;
    if (m_mode == ExpressionBounds)
        return;
    // removeWidget only takes the boxes out of the grid. They remain children of the group box and
    // keep their values for useSpinBoxes.
    m_grid->removeWidget(m_fromSpinBox);
    m_grid->removeWidget(m_toSpinBox);
    disconnectSpinBoxes();
    m_fromSpinBox->hide();
    m_toSpinBox->hide();

    m_grid->addWidget(m_fromLineEdit, 0, 1);
    m_grid->addWidget(m_toLineEdit, 1, 1);
    connect(m_fromLineEdit, &QLineEdit::textChanged, this, &DimensionWidget::minExprEditChanged);
    connect(m_toLineEdit, &QLineEdit::textChanged, this, &DimensionWidget::maxExprEditChanged);
    // textChanged reports later edits only, so the texts already present are stored here.
    setFromExpression(m_fromLineEdit->text());
    setToExpression(m_toLineEdit->text());
    // A label's shortcut focuses its buddy, which therefore has to be the visible editor.
    m_fromLabel->setBuddy(m_fromLineEdit);
    m_toLabel->setBuddy(m_toLineEdit);
    m_fromLineEdit->show();
    m_toLineEdit->show();
    m_mode = ExpressionBounds;
}

void DimensionWidget::useSpinBoxes()
{
    if (!hasRow() || m_mode == NumericBounds)
        return;
    m_grid->removeWidget(m_fromLineEdit);
    m_grid->removeWidget(m_toLineEdit);
    disconnect(m_fromLineEdit, &QLineEdit::textChanged, this, &DimensionWidget::minExprEditChanged);
    disconnect(m_toLineEdit, &QLineEdit::textChanged, this, &DimensionWidget::maxExprEditChanged);
    m_fromLineEdit->hide();
    m_toLineEdit->hide();

    m_grid->addWidget(m_fromSpinBox, 0, 1);
    m_grid->addWidget(m_toSpinBox, 1, 1);
    connectSpinBoxes();
    // The range comes from the boxes, not from the typed expressions; the base class call avoids
    // changed().
    Dimension::setRange(m_fromSpinBox->value(), m_toSpinBox->value());
    m_fromLabel->setBuddy(m_fromSpinBox);
    m_toLabel->setBuddy(m_toSpinBox);
    m_fromSpinBox->show();
    m_toSpinBox->show();
    m_mode = NumericBounds;
}
