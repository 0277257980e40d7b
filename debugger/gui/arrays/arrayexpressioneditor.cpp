/*
 * Builds the form and passes its edits on: a change of the text, the distributed count or a row
 * ends in anythingChanged(), which tells listeners that the request may differ. Requests are read
 * and restored through the actor, which is a friend and can reach the private row methods. Rows
 * live in the list widget as item widgets, so the list is the sole record of their order, and
 * dimensionWidgets() reads it afresh on each call. Inserted or moved rows trigger a queued rebuild
 * of the tab chain.
 */
#include "debugger/gui/arrays/arrayexpressioneditor.h"

#include "debugger/gui/arrays/arrayexpressioneditoractor.h"
#include "debugger/gui/arrays/dimensionwidget.h"
#include "debugger/gui/arrays/draggablewidget.h"
#include "debugger/gui/variables/variablecombobox.h"
#include "gui/feedback.h"
#include "libs/util-gui/fixedheightlistwidget.h"

#include <QCheckBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWhatsThis>

ArrayExpressionEditor::ArrayExpressionEditor(QWidget *parent) : QWidget(parent)
{
    buildForm();
    m_tabOrderUpdatePending = false;
    // The list has to be visible while sizeForOneRow() measures, since a layout leaves hidden
    // widgets out of its size hint. The help text takes its place once the minimum size is set.
    showDimensionList();
    sizeForOneRow();
    showHelpText();

    connect(m_arrayPointer, &QComboBox::editTextChanged, this, &ArrayExpressionEditor::expressionChanged);
    connect(m_daDimsSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ArrayExpressionEditor::distributedDimensionCountChanged);
    // Connected after sizeForOneRow(), so inserting its temporary row schedules no tab order
    // update.
    connect(m_listWidget->model(), &QAbstractItemModel::rowsInserted, this,
            &ArrayExpressionEditor::updateTabOrderDelayed);
    connect(m_listWidget->model(), &QAbstractItemModel::rowsMoved, this,
            &ArrayExpressionEditor::updateTabOrderDelayed);
    connect(m_useStaggeredArray, &QCheckBox::toggled, this, &ArrayExpressionEditor::useStaggeredArray);
    connect(m_daHelpLabel, &QLabel::linkActivated, this, &ArrayExpressionEditor::doLaunchAssistant);
    connect(m_staggeredArrayHelpLabel, &QLabel::linkActivated, this, &ArrayExpressionEditor::doLaunchAssistant);
    connect(m_arrayPointer, &QComboBox::editTextChanged, this, &ArrayExpressionEditor::anythingChanged);
    connect(m_daDimsSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ArrayExpressionEditor::anythingChanged);

    // Comes after buildForm(), so the editor handed to the actor already has its widgets.
    m_actor = new ArrayExpressionEditorActor(this);
    connect(m_actor, &ArrayExpressionEditorActor::dimensionExampleAvailable, this,
            &ArrayExpressionEditor::dimensionExampleAvailable);
    connect(m_actor, &Actor::busyChanged, this, &ArrayExpressionEditor::busyChanged);

    // Any edit of the text returns the rows to numeric ranges.
    connect(m_arrayPointer, &QComboBox::editTextChanged, this, &ArrayExpressionEditor::disableUseStaggeredArray);
}

ArrayExpressionEditor::~ArrayExpressionEditor()
{
    // The checker goes while the form it talks to still stands.
    m_actor->withdrawAllMessages();
    delete m_actor;
    m_actor = nullptr;
}

void ArrayExpressionEditor::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ArrayExpressionEditor"));
    resize(849, 300);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *expressionRow = new QHBoxLayout;
    m_expressionLabel = new QLabel(tr("&Array Expression:"), this);
    m_expressionLabel->setObjectName(QStringLiteral("TextLabel5"));
    m_expressionLabel->setWordWrap(false);
    m_arrayPointer = new VariableComboBox(this, QStringLiteral("arrayPointer"));
    m_arrayPointer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_expressionLabel->setBuddy(m_arrayPointer);
    expressionRow->addWidget(m_expressionLabel);
    expressionRow->addWidget(m_arrayPointer);
    layout->addLayout(expressionRow);

    auto *distributedRow = new QHBoxLayout;
    m_daDimsLabel = new QLabel(tr("Distributed Array Di&mensions:"), this);
    m_daDimsLabel->setObjectName(QStringLiteral("daDimsLabel"));
    m_daDimsSpinBox = new QSpinBox(this);
    m_daDimsSpinBox->setObjectName(QStringLiteral("daDimsSpinBox"));
    m_daDimsSpinBox->setRange(0, 9);
    // Qt shows this text in place of the minimum, so 0 reads as "None".
    m_daDimsSpinBox->setSpecialValueText(tr("None"));
    m_daDimsSpinBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_daDimsLabel->setBuddy(m_daDimsSpinBox);
    m_daHelpLabel = new QLabel(tr("<a href=\"#dahelp\">How do I view distributed arrays?</a>"), this);
    m_daHelpLabel->setObjectName(QStringLiteral("daHelpLabel"));
    m_daHelpLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    distributedRow->addWidget(m_daDimsLabel);
    distributedRow->addWidget(m_daDimsSpinBox);
    distributedRow->addWidget(m_daHelpLabel);
    distributedRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(distributedRow);

    m_helpLabel = new QLabel(tr("Enter your array expression above, preceding subscripts with $.\n"
                                "e.g. myArray[$i][$j][$k] for C/C++, myArray($i, $j, $k) for Fortran"),
                             this);
    m_helpLabel->setObjectName(QStringLiteral("helpLabel"));
    m_helpLabel->setAlignment(Qt::AlignTop);
    m_helpLabel->setWordWrap(true);
    m_helpLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::MinimumExpanding);
    layout->addWidget(m_helpLabel);

    auto *staggeredRow = new QHBoxLayout;
    m_useStaggeredArray = new QCheckBox(tr("&Staggered Array"), this);
    m_useStaggeredArray->setObjectName(QStringLiteral("useStaggeredArray"));
    m_useStaggeredArray->setChecked(false);
    m_staggeredArrayHelpLabel = new QLabel(tr("<a href=\"#staggeredArrayHelp\">What does this do?</a>"), this);
    m_staggeredArrayHelpLabel->setObjectName(QStringLiteral("staggeredArrayHelpLabel"));
    m_staggeredArrayHelpLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    staggeredRow->addWidget(m_useStaggeredArray);
    staggeredRow->addWidget(m_staggeredArrayHelpLabel);
    staggeredRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(staggeredRow);

    m_listWidget = new MdaDimensionListWidget(this);
    m_listWidget->setObjectName(QStringLiteral("listWidget"));
    m_listWidget->setFrameShape(QFrame::StyledPanel);
    m_listWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listWidget->setDragEnabled(true);
    // InternalMove confines dragging to this list: rows can be rearranged but neither dragged out
    // nor dropped in from elsewhere.
    m_listWidget->setDragDropMode(QAbstractItemView::InternalMove);
    m_listWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listWidget->setFlow(QListView::LeftToRight);
    // Lets the view measure one item and apply the result to all, which relies on the rows having
    // equal size.
    m_listWidget->setUniformItemSizes(true);
    layout->addWidget(m_listWidget);

    setTabOrder(m_daDimsSpinBox, m_useStaggeredArray);
    // The chain ends at the list here; updateTabOrder() continues it from there through the rows.
    setTabOrder(m_useStaggeredArray, m_listWidget);
}

void ArrayExpressionEditor::sizeForOneRow()
{
    // A throwaway row gives the list its real height for the size hint, so the window does not
    // have to grow when the first dimension appears.
    auto *fake = new DimensionWidget(this, QStringLiteral("fake"), false, 0, 0);
    addDimensionWidget(fake, false);
    setMinimumSize(sizeHint());
    clearDimensionWidgets();
    // clearDimensionWidgets() deletes the row widget but only releases the dimension, which still
    // belongs to the code that created it.
    delete fake;
}

QString ArrayExpressionEditor::expression() const
{
    return m_arrayPointer->currentText();
}

void ArrayExpressionEditor::setExpression(const QString &text)
{
    // A new text takes the same signal path as typing, so it also unticks the staggered box. To
    // set both, set the text first.
    m_arrayPointer->setEditText(text);
}

int ArrayExpressionEditor::distributedDimensionCount() const
{
    return m_daDimsSpinBox->value();
}

void ArrayExpressionEditor::setDistributedDimensionCount(int count)
{
    // The spin box clamps to its range of 0 to 9, so 12 becomes 9, and it signals only when the
    // value really changes.
    m_daDimsSpinBox->setValue(count);
}

DimensionWidget *ArrayExpressionEditor::dimensionWidget(int row) const
{
    QListWidgetItem *item = m_listWidget->item(row);
    // item() gives null for a row out of range and itemWidget() for an item without a widget;
    // qobject_cast passes null through, so both cases end in a null result.
    auto *rowWidget = item ? qobject_cast<DraggableWidget *>(m_listWidget->itemWidget(item)) : nullptr;
    return rowWidget ? rowWidget->dimensionWidget() : nullptr;
}

QList<DimensionWidget *> ArrayExpressionEditor::dimensionWidgets() const
{
    QList<DimensionWidget *> dimensions;
    for (int row = 0; row < m_listWidget->count(); ++row) {
        if (DimensionWidget *dimension = dimensionWidget(row))
            dimensions.append(dimension);
    }
    return dimensions;
}

ArrayExpression ArrayExpressionEditor::arrayExpression() const
{
    return m_actor->arrayExpression(true);
}

void ArrayExpressionEditor::setArrayExpression(const ArrayExpression &value)
{
    m_actor->setArrayExpression(value);
    // Sent after the actor has finished, so a listener that calls arrayExpression() sees the
    // restored state.
    emit anythingChanged();
}

void ArrayExpressionEditor::focusExpression()
{
    m_arrayPointer->setFocus(Qt::OtherFocusReason);
}

void ArrayExpressionEditor::setFeedback(Feedback *feedback)
{
    // Held in a QPointer and not owned: it turns null by itself if the feedback object is
    // destroyed first.
    m_feedback = feedback;
}

// Counterpart of showHelpText(): the list with its staggered controls and the help label replace
// each other. Only visibility changes; existing rows stay.
void ArrayExpressionEditor::showDimensionList()
{
    m_listWidget->show();
    m_useStaggeredArray->show();
    m_staggeredArrayHelpLabel->show();
    m_helpLabel->hide();
}

void ArrayExpressionEditor::showHelpText()
{
    m_listWidget->hide();
    m_useStaggeredArray->hide();
    m_staggeredArrayHelpLabel->hide();
    m_helpLabel->show();
}

QString ArrayExpressionEditor::distributedArraysHelpPage()
{
    return QStringLiteral("kyr/variables_and_data/multi_dimensional_array_viewer.html#distributed-arrays");
}

QString ArrayExpressionEditor::staggeredArrayHelpText()
{
    return tr("Allows you to enter the minimum and maximum for non-distributed dimensions as expressions in terms "
              "of the program variables.");
}

void ArrayExpressionEditor::numProcsChanged(int num)
{
    m_actor->numProcsChanged(num);
}

void ArrayExpressionEditor::useStaggeredArray(bool use)
{
    // Switches just the rows present at the time of the call. Distributed rows are passed over, as
    // expressions apply to non-distributed dimensions.
    for (DimensionWidget *dimension : dimensionWidgets()) {
        if (dimension->isDistributed())
            continue;
        if (use)
            dimension->useExpressions();
        else
            dimension->useSpinBoxes();
    }
}

void ArrayExpressionEditor::updateTabOrderDelayed()
{
    // Merges bursts: ten rows inserted in one go post a single update, because the flag stays set
    // until that update runs.
    if (m_tabOrderUpdatePending)
        return;
    m_tabOrderUpdatePending = true;
    // Queued because rowsInserted is emitted during the insertion, before a widget can be attached
    // to the new item. Run directly, the update would find a null widget for that row.
    QMetaObject::invokeMethod(this, &ArrayExpressionEditor::updateTabOrder, Qt::QueuedConnection);
}

void ArrayExpressionEditor::updateTabOrder()
{
    // Cleared first, so a change made while the chain is being rebuilt can schedule another pass.
    m_tabOrderUpdatePending = false;
    ++m_tabOrderUpdates;
    QWidget *previous = m_listWidget;
    for (int row = 0; row < m_listWidget->count(); ++row) {
        DimensionWidget *dimension = dimensionWidget(row);
        if (!dimension) {
            qWarning("Null widget for index %d!", row);
            // previous stays as it was, so the chain closes over the gap.
            continue;
        }
        // The widget returned is the predecessor for the next row, which links the rows in list
        // order.
        previous = dimension->chainTabOrder(previous);
    }
}

void ArrayExpressionEditor::addDimensionWidget(DimensionWidget *dimensionWidget, bool columnMajor)
{
    const int count = m_listWidget->count();
    int row = count;
    // Holds for a distributed row in row major order and for a non-distributed one in column major
    // order. Both go before the first row of the other kind; the remaining two cases are appended.
    // With D for distributed, row major D N N plus D gives D D N N, and column major N D plus N
    // gives N N D.
    if (dimensionWidget->isDistributed() != columnMajor) {
        // Distributed rows gather at the start (row major) or the end (column major).
        for (int r = 0; r < count; ++r) {
            DimensionWidget *existing = this->dimensionWidget(r);
            if (existing && existing->isDistributed() == columnMajor) {
                row = r;
                break;
            }
        }
    }
    dimensionWidget->addToList(m_listWidget, row);
    // The same dimension can be released and added again; without the unique connection each of
    // its changes would then be signalled twice.
    connect(dimensionWidget, &DimensionWidget::changed, this, &ArrayExpressionEditor::anythingChanged,
            Qt::UniqueConnection);
}

void ArrayExpressionEditor::clearDimensionWidgets()
{
    for (int row = 0; row < m_listWidget->count(); ++row) {
        QListWidgetItem *item = m_listWidget->item(row);
        // Fetched before removeItemWidget(), after which the list no longer knows the widget.
        QWidget *rowWidget = m_listWidget->itemWidget(item);
        if (DimensionWidget *dimension = dimensionWidget(row))
            dimension->releaseRow();
        m_listWidget->removeItemWidget(item);
        delete rowWidget;
    }
    // The items go only after the loop, so row numbers stay valid while it runs.
    m_listWidget->clear();
}

void ArrayExpressionEditor::doLaunchAssistant(const QString &link)
{
    // Both help labels arrive here. The staggered link shows a pop-up text; any other link, such
    // as "#dahelp", asks for the distributed arrays page.
    if (link == QLatin1String("#staggeredArrayHelp")) {
        QWhatsThis::showText(QCursor::pos(), staggeredArrayHelpText(), this);
        return;
    }
    emit launchAssistant(distributedArraysHelpPage());
}

void ArrayExpressionEditor::disableUseStaggeredArray()
{
    // toggled() fires only if the box was ticked, so ordinary typing does not touch the rows.
    m_useStaggeredArray->setChecked(false);
}
