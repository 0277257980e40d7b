/*
 * Lets the user edit a list of strings held in a QStringListModel. The buttons and the Delete key
 * change the model, and the model's and the selection's signals in turn enable or disable the
 * buttons. Entries left empty after editing are removed by the list view itself.
 */
#include "libs/util-gui/stringlisteditdialog.h"

#include "libs/util-gui/stringlistview.h"
#include "ui_stringlisteditdialog.h"

#include <QKeyEvent>
#include <QStringListModel>

Ui::StringListView::StringListView(QWidget *parent) : QListView(parent) {}

void Ui::StringListView::commitData(QWidget *editor)
{
    // The base class has to write the editor's text into the model first; only then can the test
    // below see whether the entry was left empty.
    QListView::commitData(editor);
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.data(Qt::DisplayRole).toString().isEmpty())
        model()->removeRow(current.row(), current.parent());
}

StringListEditDialog::StringListEditDialog(const QStringList &list, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::StringListEditDialog>())
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->addPushButton, &QAbstractButton::clicked, this, &StringListEditDialog::addEntry);
    connect(ui->removePushButton, &QAbstractButton::clicked, this, &StringListEditDialog::removeSelectedEntry);
    connect(ui->clearPushButton, &QAbstractButton::clicked, this, &StringListEditDialog::clearEntries);
    model = new QStringListModel(this);
    ui->listView->setModel(model);
    ui->listView->installEventFilter(this);
    connect(ui->listView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &StringListEditDialog::selectionChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &StringListEditDialog::rowsInsertedOrRemoved);
    connect(model, &QAbstractItemModel::rowsInserted, this, &StringListEditDialog::rowsInsertedOrRemoved);
    connect(model, &QAbstractItemModel::modelReset, this, &StringListEditDialog::rowsInsertedOrRemoved);
    ui->removePushButton->setEnabled(false);
    ui->clearPushButton->setEnabled(false);
    // Comes after the connections, because the model reset it causes is what enables the clear
    // button for a list that is not empty.
    setStringList(list);
}

// Defined here, where the generated form class is complete, as deleting it requires.
StringListEditDialog::~StringListEditDialog() = default;

void StringListEditDialog::setStringList(const QStringList &list)
{
    model->setStringList(list);
}

QStringList StringListEditDialog::stringList() const
{
    return model->stringList();
}

void StringListEditDialog::addEntry()
{
    const int n = model->rowCount();
    // Testing n first keeps an empty list from asking for row -1.
    if (n >= 1 && model->index(n - 1).data().toString().isEmpty())
        return; // one empty entry at the end waits to be typed
    model->insertRow(n);
    const QModelIndex index = model->index(n);
    ui->listView->setCurrentIndex(index);
    ui->listView->edit(index);
}

void StringListEditDialog::removeSelectedEntry()
{
    // Only the first selected row goes, and without a selection the call does nothing, so the
    // Delete key needs no check of its own.
    const QModelIndexList rows = ui->listView->selectionModel()->selectedRows(0);
    if (!rows.isEmpty())
        model->removeRow(rows.first().row());
}

void StringListEditDialog::clearEntries()
{
    model->setStringList(QStringList());
}

void StringListEditDialog::selectionChanged()
{
    ui->removePushButton->setEnabled(ui->listView->selectionModel()->hasSelection());
}

void StringListEditDialog::rowsInsertedOrRemoved()
{
    ui->clearPushButton->setEnabled(model->rowCount() > 0);
}

bool StringListEditDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->listView && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        removeSelectedEntry();
        // Returning true keeps the key from reaching the view; other events pass on unchanged.
        return true;
    }
    return false;
}

#include "moc_stringlisteditdialog.cpp"
#include "moc_stringlistview.cpp"
