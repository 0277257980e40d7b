/*
 * Runs a search and turns its results into rows of a tree. search() empties the list and either
 * asks the debugger through a pending action or, with no process to ask, calls
 * receiveFunctionPosition() at once with an empty position. Both ways meet there: the index's
 * matches and the debugger's place are joined, shown by showMatches() and handed to rowToChoose(),
 * which may pick a row without the user. A chosen row, whoever chose it, ends in itemActivated(),
 * which reads the jump target back from the row's own columns.
 */
#include "gui/projectfiles/findfileorfunction.h"

#include "common/position.h"
#include "config/sharedhelpers.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vsystem2.h"
#include "gui/projectfiles/findfileorfunctionaction.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/projectfiles/sourcefileclassification.h"
#include "gui/projectfiles/symbolicons.h"
#include "libs/util/pathstring.h"

#include "ui_findfileorfunction.h"

#include <QPushButton>

FindFileOrFunction::FindFileOrFunction(ProjectFilesIndex *index, QWidget *parent) : QDialog(parent), mForm(std::make_unique<Ui::FindFileOrFunction>()), mIndex(index)
{
    mForm->setupUi(this);
    mForm->mIndexingInProgressLabel->hide();
    connect(mForm->treeWidget, &QTreeWidget::itemActivated, this, &FindFileOrFunction::itemActivated);
    mForm->treeWidget->sortByColumn(NameColumn, Qt::AscendingOrder);
    mForm->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("&Show"));
    mForm->buttonBox->button(QDialogButtonBox::Close)->setText(tr("&Close"));
    mForm->buttonBox->button(QDialogButtonBox::Help)->setText(tr("&Help"));
    connect(mForm->buttonBox, &QDialogButtonBox::helpRequested, this, &FindFileOrFunction::helpPushButton_clicked);
    connect(mForm->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(mForm->buttonBox, &QDialogButtonBox::accepted, this, &FindFileOrFunction::showPushButton_clicked);
}

FindFileOrFunction::~FindFileOrFunction()
{
    // Cancelling finishes and deletes the action, which restores the cursor.
    if (mPendingRequest && VSystem2::instance())
        VSystem2::instance()->cancelAction(mPendingRequest.data(), false);
}

void FindFileOrFunction::setSearchText(const QString &text)
{
    mSearchText = text;
}

void FindFileOrFunction::setIndexingInProgressWarning(bool visible)
{
    mForm->mIndexingInProgressLabel->setVisible(visible);
}

void FindFileOrFunction::search()
{
    mForm->label->setText(tr("Please Wait..."));
    mForm->treeWidget->clear();
    VProcess *process = VProcess::currentOrFirstPaused();
    if (!process) {
        receiveFunctionPosition(Position());
        return;
    }
    // A request still waiting for its answer is dropped first; its late answer would otherwise add
    // rows to the list of the new search.
    if (mPendingRequest && VSystem2::instance()) {
        FindFileOrFunctionAction *old = mPendingRequest.data();
        mPendingRequest = nullptr;
        VSystem2::instance()->cancelAction(old, false);
    }
    mPendingRequest = new FindFileOrFunctionAction(this);
    process->findFunction(mSearchText, mPendingRequest);
}

void FindFileOrFunction::receiveFunctionPosition(const Position &position)
{
    // The request is answered, so neither the next search nor the destructor has anything left to
    // cancel.
    mPendingRequest = nullptr;
    QList<IndexEntry> entries = mIndex ? mIndex->findFilesOrFunctions(mSearchText) : QList<IndexEntry>();
    if (!position.function.isEmpty() || !position.file.isEmpty()) {
        // The star marks the row as the debugger's, and rowToChoose() looks for it.
        entries.append(IndexEntry(position.file.filePath(), QStringLiteral("*") + mSearchText, position.line,
                                  IndexEntry::DebuggerExpression));
    }
    const int preferred = showMatches(entries);
    const int chosen = rowToChoose(entries.size(), preferred);
    if (chosen >= 0)
        itemActivated(mForm->treeWidget->topLevelItem(chosen), 0);
}

// Returns the row to open unasked, or -1 to leave the choice to the user. A lone match is taken.
// Of two, the preferred row wins when only the other is a moc_ file: a search for "foo" with
// foo.cpp in row 0 and moc_foo.cpp in row 1 opens foo.cpp. No match, or three and more, gives -1.
int FindFileOrFunction::rowToChoose(int entries, int preferred) const
{
    if (entries == 1)
        return 0;
    if (entries != 2)
        return -1;
    const QTreeWidgetItem *preferredRow = mForm->treeWidget->topLevelItem(preferred);
    // The two rows are 0 and 1, so 1 - preferred is the other one.
    const QTreeWidgetItem *otherRow = mForm->treeWidget->topLevelItem(1 - preferred);
    const QTreeWidgetItem *top = mForm->treeWidget->topLevelItem(0);
    const QTreeWidgetItem *bottom = mForm->treeWidget->topLevelItem(1);
    if (!preferredRow || !otherRow)
        return -1;
    const QString moc = QStringLiteral("moc_");
    if (!preferredRow->text(NameColumn).startsWith(moc) && otherRow->text(NameColumn).startsWith(moc))
        return preferred;
    // The debugger's row on top and a second row with the same path text count as one result, and
    // the debugger's row is opened.
    if (top->text(NameColumn).startsWith(QLatin1Char('*')) && top->text(PathColumn) == bottom->text(PathColumn))
        return 0;
    return -1;
}

void FindFileOrFunction::addRow(const IndexEntry &entry)
{
    const QString local = mIndex ? mIndex->findLocalPath(entry.name, false, true) : QString();
    const bool isFile = entry.type == IndexEntry::File;
    const QString typeName = IndexEntry::typeToString(entry.type);
    auto *row = new QTreeWidgetItem;
    if (isFile) {
        // Without a local copy the row still gets a name and an icon, both taken from the path in
        // the entry.
        const QString shown = local.isEmpty() ? entry.name : local;
        row->setText(NameColumn, PathString::fileNameOf(shown));
        row->setIcon(NameColumn, fileTypeIcon(shown, true));
    } else {
        row->setText(NameColumn, entry.label);
        row->setIcon(NameColumn, SymbolIcons::icon(entry.type));
    }
    row->setToolTip(NameColumn, QStringLiteral("%1: %2").arg(typeName, entry.label));
    row->setText(TypeColumn, typeName);
    if (local.isEmpty()) {
        row->setText(PathColumn, tr("not found"));
    } else {
        row->setText(PathColumn, local);
        row->setToolTip(PathColumn, QStringLiteral("%1:%2").arg(local).arg(entry.line));
    }
    row->setText(LineColumn, QString::number(entry.line));
    // The entry's own path, not the local one shown to the user: itemActivated() sends this text
    // with the jump.
    row->setText(DebugPathColumn, entry.name);
    mForm->treeWidget->addTopLevelItem(row);
}

// Only adds rows, so the tree has to be cleared beforehand, as search() does. The result is a row
// number of the tree, not a position in the entries, because the tree may order its rows
// differently. It is the first row whose name equals the search text, or 0 when there is none.
int FindFileOrFunction::showMatches(const QList<IndexEntry> &entries)
{
    for (const IndexEntry &entry : entries)
        addRow(entry);
    mForm->treeWidget->resizeColumnToContents(NameColumn);
    mForm->label->setText(pluralText(entries.size(), tr("%1 Match Found"), tr("%1 Matches Found")));

    int preferred = 0;
    for (int row = 0; row < mForm->treeWidget->topLevelItemCount(); ++row) {
        if (mForm->treeWidget->topLevelItem(row)->text(NameColumn) == mSearchText) {
            preferred = row;
            break;
        }
    }
    // An empty tree has no item 0, so nothing becomes current and showPushButton_clicked() would
    // pass on a null item, which itemActivated() ignores.
    if (QTreeWidgetItem *current = mForm->treeWidget->topLevelItem(preferred))
        mForm->treeWidget->setCurrentItem(current);

    QPushButton *show = mForm->buttonBox->button(QDialogButtonBox::Ok);
    if (entries.isEmpty()) {
        show->setEnabled(false);
        mForm->buttonBox->button(QDialogButtonBox::Close)->setFocus(Qt::OtherFocusReason);
    } else {
        show->setEnabled(true);
        mForm->treeWidget->setFocus(Qt::OtherFocusReason);
    }
    return preferred;
}

void FindFileOrFunction::itemActivated(QTreeWidgetItem *item, int)
{
    if (!item)
        return;
    // Line and path come from the row's text, so addRow() must keep filling both columns in this
    // form.
    emit requestJumpTo(item->text(DebugPathColumn), item->text(LineColumn).toInt());
    accept();
}

void FindFileOrFunction::helpPushButton_clicked()
{
    emit launchAssistant(QStringLiteral("kyr/source_code/find_files_or_functions.html#find-files-or-functions"));
}

void FindFileOrFunction::showPushButton_clicked()
{
    itemActivated(mForm->treeWidget->currentItem(), 0);
}

#include "moc_findfileorfunction.cpp"
