/*
 * Runs a dialog around one list widget, whose rows are the whole state: there is no separate copy
 * of the directories, and getDirectories() reads them back in row order. Typed and chosen
 * directories both pass through addClicked() to addItem(), which trims and compares them, while
 * addStringList() appends its input directly. Moving a row takes its item out of the widget and
 * inserts it again. Button states follow from the edit field, the row count and the current row,
 * the last of these read through a queued call.
 */
#include "gui/projectfiles/sourcedirectoryselector.h"

#include "libs/util-gui/filedialog.h"

#include "ui_sourcedirectoryselector.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>

SourceDirectorySelector::SourceDirectorySelector(QWidget *parent, const char *name, bool modal,
                                                 Qt::WindowFlags flags)
    : QDialog(parent, flags), mForm(std::make_unique<Ui::SourceDirectorySelector>())
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
    // setupUi names the dialog after its form unless a name was given.
    const QString given = objectName();
    mForm->setupUi(this);
    connect(mForm->buttonBox, &QDialogButtonBox::helpRequested, this, &SourceDirectorySelector::helpRequested);
    if (name)
        setObjectName(given);
    mForm->statusLabel->hide();
    // The chooser stays narrow, but never narrower than its icon and frame.
    QPushButton *chooser = mForm->dirSelect;
    // With a form maximum of 30 and a size hint of 38, the limit becomes 38; a hint of 25 leaves
    // it at 30.
    chooser->setMaximumWidth(qMax(chooser->maximumWidth(), chooser->minimumSizeHint().width()));

    connect(mForm->dirSelect, &QPushButton::clicked, this, &SourceDirectorySelector::dirSelectClicked);
    connect(mForm->deleteButton, &QPushButton::clicked, this, &SourceDirectorySelector::deleteClicked);
    connect(mForm->clearButton, &QPushButton::clicked, this, &SourceDirectorySelector::clearClicked);
    connect(mForm->addButton, &QPushButton::clicked, this, &SourceDirectorySelector::addClicked);
    connect(mForm->upButton, &QPushButton::clicked, this, &SourceDirectorySelector::upClicked);
    connect(mForm->downButton, &QPushButton::clicked, this, &SourceDirectorySelector::downClicked);
    connect(mForm->dirName, &QLineEdit::textChanged, this, &SourceDirectorySelector::dirNameChanged);
    connect(mForm->dirList, &QListWidget::itemSelectionChanged, this, &SourceDirectorySelector::dirListSelectionChanged);
    connect(mForm->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(mForm->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The selection stays visible while the dialog is not active.
    QPalette palette = mForm->dirList->palette();
    palette.setBrush(QPalette::Inactive, QPalette::Highlight, palette.brush(QPalette::Active, QPalette::Highlight));
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     palette.brush(QPalette::Active, QPalette::HighlightedText));
    mForm->dirList->setPalette(palette);
}

SourceDirectorySelector::~SourceDirectorySelector() = default;

bool SourceDirectorySelector::recursive() const
{
    return mForm->recursive->isChecked();
}

void SourceDirectorySelector::setRecursive(bool on)
{
    mForm->recursive->setChecked(on);
}

// "/src//" is listed as "/src", and a text of slashes alone ends up empty and is not added. The
// duplicate check is an exact, case-sensitive comparison with each row.
void SourceDirectorySelector::addItem(const QString &item)
{
    QString directory = item;
    while (directory.endsWith(QLatin1Char('/')))
        directory.chop(1);
    if (directory.isEmpty())
        return;
    for (int row = 0; row < mForm->dirList->count(); ++row) {
        if (mForm->dirList->item(row)->text() == directory)
            return;
    }
    mForm->dirList->addItem(directory);
}

void SourceDirectorySelector::addClicked()
{
    addItem(mForm->dirName->text());
    mForm->dirName->clear();
    // Clearing the field already disables the button through dirNameChanged(), but an empty field
    // emits no textChanged, so it is set here as well.
    mForm->addButton->setEnabled(false);
}

void SourceDirectorySelector::deleteClicked()
{
    const QList<QListWidgetItem *> selected = mForm->dirList->selectedItems();
    // Deleting an item also takes it out of the widget and its selection. The loop therefore walks
    // the separate list returned by selectedItems().
    for (QListWidgetItem *item : selected)
        delete item;
    updateClearButton();
    dirListSelectionChanged();
}

void SourceDirectorySelector::clearClicked()
{
    mForm->dirList->clear();
    mForm->clearButton->setEnabled(false);
    mForm->deleteButton->setEnabled(false);
}

// Moves the selected rows up as a block, or not at all when the first row is selected. Going from
// top to bottom keeps their order: with B and C selected in A B C D, B moves first (B A C D), then
// C (B C A D). From bottom to top, C would land on the row about to be tested and be moved twice.
void SourceDirectorySelector::upClicked()
{
    const int count = mForm->dirList->count();
    if (count == 0 || mForm->dirList->item(0)->isSelected())
        return;
    for (int row = 1; row < count; ++row) {
        if (!mForm->dirList->item(row)->isSelected())
            continue;
        QListWidgetItem *item = mForm->dirList->takeItem(row);
        mForm->dirList->insertItem(row - 1, item);
        // An item taken out of the list loses its selection, so it is selected again; repeated
        // clicks then keep moving the same rows.
        item->setSelected(true);
    }
}

void SourceDirectorySelector::downClicked()
{
    const int count = mForm->dirList->count();
    if (count == 0 || mForm->dirList->item(count - 1)->isSelected())
        return;
    // The mirror of upClicked(), from bottom to top: with B and C selected in A B C D, C moves
    // first (A B D C), then B (A D B C).
    for (int row = count - 2; row >= 0; --row) {
        if (!mForm->dirList->item(row)->isSelected())
            continue;
        QListWidgetItem *item = mForm->dirList->takeItem(row);
        mForm->dirList->insertItem(row + 1, item);
        item->setSelected(true);
    }
}

void SourceDirectorySelector::dirSelectClicked()
{
    const QString chosen = FileDialog::getSourceCodeExistingDirectory(this, tr("Select a directory"),
                                                                      mForm->dirName->text(), QFileDialog::ShowDirsOnly);
    // A null result leaves both the edit field and the list as they were.
    if (chosen.isNull())
        return;
    // Going through the edit field gives a chosen directory the same trimming and duplicate check
    // as a typed one.
    mForm->dirName->setText(chosen);
    addClicked();
}

void SourceDirectorySelector::addStringList(const QStringList &list)
{
    mForm->dirList->addItems(list);
    updateClearButton();
}

QStringList SourceDirectorySelector::getDirectories()
{
    QStringList directories;
    for (int row = 0; row < mForm->dirList->count(); ++row)
        directories << mForm->dirList->item(row)->text();
    return directories;
}

void SourceDirectorySelector::dirNameChanged()
{
    mForm->addButton->setEnabled(!mForm->dirName->text().isEmpty());
}

void SourceDirectorySelector::dirListSelectionChanged()
{
    // The current row settles after the selection change.
    QMetaObject::invokeMethod(this, &SourceDirectorySelector::deleteButtonStatusNeedsToBeChanged, Qt::QueuedConnection);
    updateClearButton();
}

void SourceDirectorySelector::deleteButtonStatusNeedsToBeChanged()
{
    // currentRow() is -1 when there is no current item, as in an empty list.
    mForm->deleteButton->setEnabled(mForm->dirList->currentRow() >= 0);
}

void SourceDirectorySelector::helpRequested()
{
    emit launchAssistant(QStringLiteral("kyr/source_code/finding_lost_source_files.html#finding-lost-source-files"));
}

void SourceDirectorySelector::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Delete)) {
        if (mForm->deleteButton->isEnabled())
            deleteClicked();
        // The key is accepted even while the button is disabled, so it does not travel on to
        // QDialog or the parent.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void SourceDirectorySelector::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        mForm->retranslateUi(this);
    QDialog::changeEvent(event);
}

void SourceDirectorySelector::updateClearButton()
{
    mForm->clearButton->setEnabled(mForm->dirList->count() > 0);
}

#include "moc_sourcedirectoryselector.cpp"
