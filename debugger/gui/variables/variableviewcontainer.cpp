/*
 * Keeps the type label in step with the view's current item. Changes of the current item and of
 * the model's data both end in currentChanged(), which shows a known type or asks the model for a
 * missing one. The answer returns as a data change and so passes through the same method again.
 */
#include "debugger/gui/variables/variableviewcontainer.h"

#include "debugger/gui/variables/variableitem.h"
#include "debugger/gui/variables/variablemodel.h"
#include "debugger/gui/variables/variableview.h"

#include <QLabel>
#include <QVBoxLayout>

VariableViewContainer::VariableViewContainer(QWidget *parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_typeLabel(new QLabel(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    // A type such as std::vector<int> is shown whole, never as markup.
    m_typeLabel->setTextFormat(Qt::PlainText);
    // Ignoring the width hint keeps a long type name from forcing the dock wider.
    m_typeLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_layout->addWidget(m_typeLabel);
}

void VariableViewContainer::setView(VariableView *view)
{
    m_view = view;
    m_layout->insertWidget(0, view);
    // The view must already have its model: these connections go to the present model and
    // selection model and do not follow a later replacement.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &VariableViewContainer::currentChanged);
    connect(view->model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &first) { dataChanged(first); });
    connect(view->model(), &QAbstractItemModel::modelReset, this, &VariableViewContainer::modelReset);
}

void VariableViewContainer::setTypeLabelVisible(bool visible)
{
    m_typeLabel->setVisible(visible);
}

void VariableViewContainer::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    Q_UNUSED(previous)
    VariableModel *model = m_view ? m_view->variableModel() : nullptr;
    if (!current.isValid() || !model) {
        m_typeLabel->clear();
        return;
    }
    const VariableItem item = model->item(current);
    if (!item.hasValue())
        return;
    const QString value = item.valueText();
    // A value wholly in angle brackets gets no type, and none is requested for it.
    if (value.startsWith(QLatin1Char('<')) && value.endsWith(QLatin1Char('>'))) {
        m_typeLabel->clear();
        return;
    }
    const QString type = item.type();
    if (!type.isEmpty()) {
        m_typeLabel->setText(QStringLiteral("Type: %1").arg(type));
        return;
    }
    m_typeLabel->clear();
    // The answer comes back as a data change; an answer without a type is
    // not asked for again.
    if (m_typeAsked == QPersistentModelIndex(current))
        return;
    // Set before the request, so a data change raised during the call does not ask again. Only the
    // latest row is remembered; returning to an earlier one without a type asks once more.
    m_typeAsked = current;
    model->requestType(current);
}

void VariableViewContainer::dataChanged(const QModelIndex &index)
{
    if (!m_view)
        return;
    const QModelIndex current = m_view->currentIndex();
    // Parents are not compared, so an equal row number in another branch merely repeats the check.
    if (current.isValid() && index.row() == current.row())
        currentChanged(current, current);
}

void VariableViewContainer::modelReset()
{
    // A reset that leaves rows keeps the label's text for now.
    if (m_view && m_view->model()->rowCount() == 0)
        m_typeLabel->clear();
}
