/*
 * Shows the index's directory tree with check boxes and writes the ticked set back to the index.
 * The ticks live in the dialog's model, and a proxy between model and view only sorts, so a view
 * index has to be mapped to the source before the model is asked about it. Ticking, restoring and
 * selecting change the model alone; applyChanges(), run by the OK button, is the step that reaches
 * the index. With a null index the tree stays empty and nothing is applied.
 */
#include "gui/projectfiles/internaldirsdialog.h"

#include "gui/projectfiles/internaldirsdialogmodel.h"
#include "gui/projectfiles/projectfilesindex.h"

#include "ui_internaldirsdialog.h"

#include <QPushButton>
#include <QSortFilterProxyModel>

InternalDirsDialog::InternalDirsDialog(ProjectFilesIndex *index, QWidget *parent)
    : QDialog(parent), mForm(std::make_unique<Ui::InternalDirsDialog>()), mIndex(index)
{
    mForm->setupUi(this);
    connect(mForm->buttonBox, &QDialogButtonBox::helpRequested, this, &InternalDirsDialog::helpRequested);
    connect(mForm->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(mForm->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(mForm->treeView, &QTreeView::expanded, this, &InternalDirsDialog::nodeExpanded);
    connect(mForm->buttonBox->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
            &InternalDirsDialog::restoreDefaultInternalDirs);
    // Applied before the button box accepts the dialog.
    connect(mForm->buttonBox->button(QDialogButtonBox::Ok), &QPushButton::clicked, this,
            &InternalDirsDialog::applyChanges);

    mModel = new InternalDirsDialogModel(mIndex, mIndex ? mIndex->internalDirsTree() : nullptr, this);
    connect(mForm->buttonSelectAll, &QPushButton::clicked, mModel, &InternalDirsDialogModel::selectAll);
    connect(mForm->buttonSelectNone, &QPushButton::clicked, mModel, &InternalDirsDialogModel::selectNone);

    mProxy = new QSortFilterProxyModel(this);
    mProxy->setSourceModel(mModel);
    mProxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    mProxy->setDynamicSortFilter(true);
    mProxy->sort(0, Qt::AscendingOrder);

    if (mIndex)
        mModel->setCheckedPaths(mIndex->internalDirectories());
    mForm->treeView->setModel(mProxy);
    mForm->treeView->setHeaderHidden(true);
    // Expanding needs indexes of the model the view already shows, so this comes after setModel().
    expandToCheckedDirs();
}

// Defined here because the unique_ptr can delete the form only where its generated class is
// complete.
InternalDirsDialog::~InternalDirsDialog() = default;

void InternalDirsDialog::setAllowCancel(bool allow)
{
    mForm->buttonBox->button(QDialogButtonBox::Cancel)->setVisible(allow);
}

// Walks the tree depth first and stops at a ticked directory, so that only the topmost ticked
// directory of each branch is collected.
void InternalDirsDialog::collectCheckedIndexes(const QModelIndex &proxyParent, QList<QModelIndex> &found) const
{
    const int rows = mProxy->rowCount(proxyParent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = mProxy->index(row, 0, proxyParent);
        if (mModel->isChecked(mProxy->mapToSource(child)))
            found.append(child);
        else
            collectCheckedIndexes(child, found);
    }
}

void InternalDirsDialog::expandToCheckedDirs()
{
    QList<QModelIndex> checked;
    collectCheckedIndexes(QModelIndex(), checked);
    bool anyNested = false;
    for (const QModelIndex &index : checked) {
        // Opens the way down to the ticked row, starting with its direct parent.
        for (QModelIndex ancestor = index.parent(); ancestor.isValid(); ancestor = ancestor.parent()) {
            anyNested = true;
            mForm->treeView->expand(ancestor);
        }
    }
    // Either nothing is ticked or only top-level rows are; no ancestor was opened then, so the
    // whole tree is.
    if (!anyNested)
        mForm->treeView->expandAll();
}

void InternalDirsDialog::nodeExpanded(const QModelIndex &index)
{
    // Expanding the child makes the view emit expanded() again, which calls this slot for the next
    // level. The chain ends at a directory that has no subdirectory or several.
    if (index.isValid() && mProxy->rowCount(index) == 1)
        mForm->treeView->expand(mProxy->index(0, 0, index));
}

void InternalDirsDialog::restoreDefaultInternalDirs()
{
    // Changes only the ticks; the index learns of them with applyChanges().
    if (mIndex)
        mModel->setCheckedPaths(mIndex->detectedInternalDirectories());
    expandToCheckedDirs();
}

void InternalDirsDialog::applyChanges()
{
    if (!mIndex)
        return;
    const QSet<QString> ticked = mModel->checkedPaths();
    // The sets must be equal path by path. One additional or missing subdirectory makes the ticks
    // a choice of the user.
    if (ticked == mIndex->detectedInternalDirectories())
        mIndex->setAutoInternalDirs(true);
    else
        mIndex->setInternalDirs(ticked);
}

void InternalDirsDialog::helpRequested()
{
    emit launchAssistant(QStringLiteral("kyr/source_code/project_files.html#application-code-and-external-code"));
}

#include "moc_internaldirsdialog.cpp"
