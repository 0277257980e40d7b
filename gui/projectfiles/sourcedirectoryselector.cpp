#include "gui/projectfiles/sourcedirectoryselector.h"

#include "libs/util-gui/filedialog.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>

SourceDirectorySelector::SourceDirectorySelector(QWidget *parent, const char *name, bool modal,
                                                 Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
    // setupUi names the dialog after its form unless a name was given.
    const QString given = objectName();
    setupUi(this);
    if (name)
        setObjectName(given);
    statusLabel->hide();

    connect(dirSelect, &QPushButton::clicked, this, &SourceDirectorySelector::dirSelectClicked);
    connect(deleteButton, &QPushButton::clicked, this, &SourceDirectorySelector::deleteClicked);
    connect(clearButton, &QPushButton::clicked, this, &SourceDirectorySelector::clearClicked);
    connect(addButton, &QPushButton::clicked, this, &SourceDirectorySelector::addClicked);
    connect(upButton, &QPushButton::clicked, this, &SourceDirectorySelector::upClicked);
    connect(downButton, &QPushButton::clicked, this, &SourceDirectorySelector::downClicked);
    connect(dirName, &QLineEdit::textChanged, this, &SourceDirectorySelector::dirNameChanged);
    connect(dirList, &QListWidget::itemSelectionChanged, this, &SourceDirectorySelector::dirListSelectionChanged);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The selection stays visible while the dialog is not active.
    QPalette palette = dirList->palette();
    palette.setBrush(QPalette::Inactive, QPalette::Highlight, palette.brush(QPalette::Active, QPalette::Highlight));
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     palette.brush(QPalette::Active, QPalette::HighlightedText));
    dirList->setPalette(palette);
}

SourceDirectorySelector::~SourceDirectorySelector() = default;

bool SourceDirectorySelector::recursive() const
{
    return Ui::SourceDirectorySelector::recursive->isChecked();
}

void SourceDirectorySelector::setRecursive(bool on)
{
    Ui::SourceDirectorySelector::recursive->setChecked(on);
}

void SourceDirectorySelector::addItem(const QString &item)
{
    QString directory = item;
    while (directory.endsWith(QLatin1Char('/')))
        directory.chop(1);
    if (directory.isEmpty())
        return;
    for (int row = 0; row < dirList->count(); ++row) {
        if (dirList->item(row)->text() == directory)
            return;
    }
    dirList->addItem(directory);
}

void SourceDirectorySelector::addClicked()
{
    addItem(dirName->text());
    dirName->clear();
    addButton->setEnabled(false);
}

void SourceDirectorySelector::deleteClicked()
{
    const QList<QListWidgetItem *> selected = dirList->selectedItems();
    for (QListWidgetItem *item : selected)
        delete item;
    updateClearButton();
    dirListSelectionChanged();
}

void SourceDirectorySelector::clearClicked()
{
    dirList->clear();
    clearButton->setEnabled(false);
    deleteButton->setEnabled(false);
}

void SourceDirectorySelector::upClicked()
{
    const int count = dirList->count();
    if (count == 0 || dirList->item(0)->isSelected())
        return;
    for (int row = 1; row < count; ++row) {
        if (!dirList->item(row)->isSelected())
            continue;
        QListWidgetItem *item = dirList->takeItem(row);
        dirList->insertItem(row - 1, item);
        item->setSelected(true);
    }
}

void SourceDirectorySelector::downClicked()
{
    const int count = dirList->count();
    if (count == 0 || dirList->item(count - 1)->isSelected())
        return;
    for (int row = count - 2; row >= 0; --row) {
        if (!dirList->item(row)->isSelected())
            continue;
        QListWidgetItem *item = dirList->takeItem(row);
        dirList->insertItem(row + 1, item);
        item->setSelected(true);
    }
}

void SourceDirectorySelector::dirSelectClicked()
{
    const QString chosen = FileDialog::getSourceCodeExistingDirectory(this, tr("Select a directory"),
                                                                      dirName->text(), QFileDialog::ShowDirsOnly);
    if (chosen.isNull())
        return;
    dirName->setText(chosen);
    addClicked();
}

void SourceDirectorySelector::addStringList(const QStringList &list)
{
    dirList->addItems(list);
    updateClearButton();
}

QStringList SourceDirectorySelector::getDirectories()
{
    QStringList directories;
    for (int row = 0; row < dirList->count(); ++row)
        directories << dirList->item(row)->text();
    return directories;
}

void SourceDirectorySelector::dirNameChanged()
{
    addButton->setEnabled(!dirName->text().isEmpty());
}

void SourceDirectorySelector::dirListSelectionChanged()
{
    // The current row settles after the selection change.
    QMetaObject::invokeMethod(this, "deleteButtonStatusNeedsToBeChanged", Qt::QueuedConnection);
    updateClearButton();
}

void SourceDirectorySelector::deleteButtonStatusNeedsToBeChanged()
{
    deleteButton->setEnabled(dirList->currentRow() >= 0);
}

void SourceDirectorySelector::on_buttonBox_helpRequested()
{
    emit launchAssistant(QStringLiteral("kyr/source_code/finding_lost_source_files.html#finding-lost-source-files"));
}

void SourceDirectorySelector::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Delete)) {
        if (deleteButton->isEnabled())
            deleteClicked();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void SourceDirectorySelector::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi(this);
    QDialog::changeEvent(event);
}

void SourceDirectorySelector::updateClearButton()
{
    clearButton->setEnabled(dirList->count() > 0);
}

#include "moc_sourcedirectoryselector.cpp"
