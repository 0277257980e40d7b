/*
 * Shows the signals in a sortable view over a SignalDispositionModel, with a delegate that puts a
 * combo box in the action column. The constructor wires view, model and delegate together and then
 * sizes the window to the contents. Choices go in through setDispositions() and come out through
 * dispositions(), and the model is what holds them.
 */
#include "debugger/gui/control/signaldispositiondialog.h"

#include "debugger/gui/control/signaldispositionmodel.h"
#include "gui/windowgrowth.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Must equal ActionColumn in the model's source, as the delegate makes combo boxes for that column
// only.
constexpr int DispositionActionColumn = 2;

} // namespace

SignalDispositionDialog::SignalDispositionDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SignalDispositionDialog"));
    setWindowTitle(tr("Signal Handling"));
    resize(488, 510);

    auto *layout = new QVBoxLayout(this);
    m_treeView = new QTreeView(this);
    m_treeView->setObjectName(QStringLiteral("treeView"));
    m_treeView->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_treeView->setRootIsDecorated(false);
    m_treeView->setItemsExpandable(false);
    m_treeView->setSortingEnabled(true);
    m_treeView->setAllColumnsShowFocus(true);
    layout->addWidget(m_treeView);

    auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help,
                                           Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttonBox, &QDialogButtonBox::helpRequested, this, &SignalDispositionDialog::helpRequested);

    // The list is shared by all these dialogs, so the target system is asked only while it is
    // empty.
    if (SignalDispositionModel::knownSignals().isEmpty())
        SignalDispositionModel::loadKnownSignals();
    m_model = new SignalDispositionModel(SignalDispositionModel::knownSignals(), m_treeView);
    m_treeView->setModel(m_model);
    // Set before the columns are measured, since the delegate's size hint makes the action column
    // wide enough for a combo box. The view does not own the delegate, hence the parent.
    m_treeView->setItemDelegateForColumn(DispositionActionColumn, new SignalDispositionDelegate(m_treeView));
    for (int column = 0; column < 3; ++column)
        m_treeView->resizeColumnToContents(column);
    m_treeView->sortByColumn(0, Qt::AscendingOrder);
    // Larger than its first size where the signals need it and the screen
    // has the room: the list asks for all its rows and its columns whole,
    // with the room of a scroll bar beside them where its rows do not all
    // fit.
    m_treeView->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    const QSize room = screenRoom(this);
    QSize wanted = sizeHint();
    // If the dialog wants 600 by 1200 and the room is 1600 by 900, a bar 16 wide makes it 616 by
    // 1200, which is then cut to 616 by 900.
    if (wanted.height() > room.height())
        wanted.rwidth() += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_treeView);
    resize(size().expandedTo(wanted.boundedTo(room)));
}

void SignalDispositionDialog::setDispositions(const QMap<QString, QString> &dispositions)
{
    m_model->setDispositions(dispositions);
    const QModelIndex first = m_model->index(0, DispositionActionColumn);
    if (m_model->rowCount() == 0)
        return;
    // The model reset has dropped the current cell and any open editor, so the first action is
    // made current and opened anew.
    m_treeView->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect
                                                             | QItemSelectionModel::Rows);
    m_treeView->edit(first);
}

QMap<QString, QString> SignalDispositionDialog::dispositions() const
{
    // Choices are in the model as soon as they are picked, so the map includes them after Cancel
    // as well; the caller has to go by the dialog's result.
    return m_model->dispositions();
}

QComboBox *SignalDispositionDialog::actionEditor(int row) const
{
    const QModelIndex index = m_model->index(row, DispositionActionColumn);
    if (row < 0 || row >= m_model->rowCount())
        return nullptr;
    // Opening a persistent editor makes the delegate create the combo box that is then looked up;
    // rows count in the current sort order.
    if (!m_treeView->indexWidget(index))
        m_treeView->openPersistentEditor(index);
    return qobject_cast<QComboBox *>(m_treeView->indexWidget(index));
}

void SignalDispositionDialog::helpRequested()
{
    emit launchAssistant(
        QStringLiteral("kyr/controlling_program_execution/signal_handling.html#custom-signal-handling-signal-dispositions"));
}
