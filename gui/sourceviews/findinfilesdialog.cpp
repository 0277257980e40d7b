/*
 * Turns the dialog's field and check boxes into a pattern and runs it through a FindTool made anew
 * for each search. beginSearch() hands the tool the indexed files and the pattern, connects its
 * signals and starts it; hits then come in through addHit() and counts through setProgress(). A
 * search leaves by finished(), stopSearch() or searchFailed(), and each of these gives up
 * mFindTool, clears mSearching and puts the button and bar back to idle. The tool's signals are
 * handled in the dialog's own slots, so finished() can run while beginSearch() is still inside
 * start().
 */
#include "gui/sourceviews/findinfilesdialog.h"

#include "config/kyrconfig.h"
#include "config/recentlyuseditemsmodel.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/sourceviews/findtool.h"
#include "libs/util/pathstring.h"
#include "portal/portal.h"
#include "protocol/replies/exception.h"
#include "ui_findinfilesdialog.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QMessageBox>
#include <QRegExp>

namespace {

const char helpPage[] = "kyr/source_code/find_files_or_functions.html#find-code-or-variables-in-files";

} // namespace

// ------------------------------------------------------------ result rows

FindInFilesListViewItem::FindInFilesListViewItem(QTreeWidget *view, const QStringList &texts)
    : QTreeWidgetItem(view, texts, Type)
{
}

// The view calls this while sorting, so line numbers order as 9 before 10, where text order would
// put "10" first. With "abc" against "5", toInt() gives 0 for the failed text and 0 < 5 puts "abc"
// first.
bool FindInFilesListViewItem::operator<(const QTreeWidgetItem &other) const
{
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    const QString mine = text(column);
    const QString theirs = other.text(column);
    bool mineIsNumber = false;
    bool theirsIsNumber = false;
    const int mineValue = mine.toInt(&mineIsNumber);
    const int theirsValue = theirs.toInt(&theirsIsNumber);
    if (mineIsNumber || theirsIsNumber)
        return mineValue < theirsValue;
    return mine < theirs;
}

// ------------------------------------------------------------ the dialog

FindInFilesDialog::FindInFilesDialog(ProjectFilesIndex *index, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::FindInFilesDialog>()), mIndex(index)
{
    ui->setupUi(this);
    connect(ui->helpPushButton, &QAbstractButton::clicked, this, &FindInFilesDialog::showHelp);
    connect(ui->closePushButton, &QAbstractButton::clicked, this, &FindInFilesDialog::closeClicked);
    // Without a completer the field keeps what is typed and does not fill it up from the recent
    // searches in its list.
    ui->findString->setCompleter(nullptr);
    ui->results->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // With sorting on, a hit goes to its sorted place as it is added, not to the end of the list.
    ui->results->setSortingEnabled(true);
    ui->results->sortByColumn(0, Qt::AscendingOrder);
    if (KyrConfig *config = KyrConfig::instance())
        ui->findString->setModel(config->recentFindInFilesModel());
    connect(ui->results, &QTreeWidget::itemClicked, this, &FindInFilesDialog::clicked);
    connect(ui->mSearchButton, &QPushButton::clicked, this, &FindInFilesDialog::searchButtonClicked);
    ui->progressBar->hide();
}

// Defined here because the header only forward-declares Ui::FindInFilesDialog and FindTool, and
// unique_ptr needs the complete types to delete them.
FindInFilesDialog::~FindInFilesDialog() = default;

QComboBox *FindInFilesDialog::searchComboBox() const
{
    return ui->findString;
}

void FindInFilesDialog::clicked(QTreeWidgetItem *item, int)
{
    if (!item)
        return;
    // Rebuilds the path from the columns addHit() filled: directory "src" and name "main.cpp" give
    // "src/main.cpp". A change to the column order there has to be made here too.
    emit jumpTo(item->text(3) + QLatin1Char('/') + item->text(0), item->text(1).toInt());
}

void FindInFilesDialog::searchButtonClicked()
{
    if (ui->findString->currentText().isEmpty())
        return;
    if (mSearching)
        stopSearch();
    else
        beginSearch();
}

void FindInFilesDialog::setProgress(int done, int total)
{
    // The far side reports after each file, so total is at least 1; a
    // message that says otherwise moves nothing.
    if (total <= 0)
        return;
    // The fraction is cut off, not rounded: 3 of 8 files is 37.5 and shows as 37, so 100 appears
    // only when done reaches total.
    const int percent = int(float(done) / float(total) * 100.0f);
    if (percent != ui->progressBar->value())
        ui->progressBar->setValue(percent);
}

void FindInFilesDialog::addHit(const QString &filename, int line, const QString &text)
{
    const PathString path(filename);
    // The constructor inserts the item into the tree, which owns it from then on and deletes it in
    // clear().
    new FindInFilesListViewItem(ui->results, {path.fileName(), QString::number(line), text, path.path()});
}

void FindInFilesDialog::finished(int, int, int)
{
    // We are inside the find tool's own emission (and, in process, inside
    // the far object's): both go once it has returned.
    if (FindTool *tool = mFindTool.release()) {
        // deleteLater() leaves the tool alive until the event loop runs again. Cut off in both
        // directions, it can neither add late hits to a following search nor receive that search's
        // cancelFind().
        disconnect(tool, nullptr, this, nullptr);
        disconnect(this, nullptr, tool, nullptr);
        tool->deleteLater();
    }
    showIdle();
    // Cleared before the signal, so that a receiver of searchFinished() may start the next search
    // at once.
    mSearching = false;
    emit searchFinished();
}

void FindInFilesDialog::reset()
{
    ui->progressBar->reset();
    ui->results->clear();
}

void FindInFilesDialog::startSearchForString(const QString &text)
{
    if (!text.isEmpty()) {
        if (mSearching)
            stopSearch();
        // beginSearch() reads its pattern from the field, so the text has to be there first.
        ui->findString->setEditText(text);
        beginSearch();
    } else if (!mSearching) {
        // Only the field: the list below it is the shared recently-used list.
        ui->findString->clearEditText();
    }
    show();
}

void FindInFilesDialog::showHelp()
{
    emit launchAssistant(QString::fromLatin1(helpPage));
}

void FindInFilesDialog::closeClicked()
{
    close();
}

void FindInFilesDialog::closeEvent(QCloseEvent *event)
{
    // The close button's close() and the window's own close control both arrive here, so this one
    // place ends a running search.
    if (mSearching)
        stopSearch();
    QDialog::closeEvent(event);
}

void FindInFilesDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // Sets the form's texts afresh, the search button's among them, so a running search has to
        // put "Cancel" back afterwards.
        ui->retranslateUi(this);
        if (mSearching)
            ui->mSearchButton->setText(tr("Cancel"));
    }
    QDialog::changeEvent(event);
}

void FindInFilesDialog::beginSearch()
{
    mSearching = true;
    ui->mSearchButton->setText(tr("Cancel"));
    ui->progressBar->reset();
    ui->progressBar->show();

    QString pattern = ui->findString->currentText();
    bool isRegExp = ui->regExp->isChecked();
    if (ui->wholeWordsOnly->isChecked()) {
        // The group keeps alternatives together: "foo|bar" becomes "\b(foo|bar)\b", while without
        // it each \b would bind to one alternative only. Plain text is escaped first, since the
        // result is always sent as a regular expression; "a.b" becomes "\b(a\.b)\b".
        pattern = QStringLiteral("\\b(%1)\\b").arg(isRegExp ? pattern : QRegExp::escape(pattern));
        isRegExp = true;
    }

    Portal *portal = Portal::activePortal();
    if (!portal) {
        searchFailed(tr("There is no connection to the host of the source files."));
        return;
    }
    mFindTool = std::make_unique<FindTool>(portal);
    // A negative id means that the far object was not created; the id is then shown as the error
    // number.
    if (mFindTool->objectId() < 0) {
        searchFailed(tr("The search service could not be created on the host of the source files (error %1).")
                         .arg(mFindTool->objectId()));
        return;
    }
    const bool caseSensitive = ui->caseSensitive->isChecked();
    const QStringList files = mIndex ? mIndex->indexedFiles() : QStringList();
    try {
        if (!mFindTool->init(files, pattern, isRegExp, caseSensitive)) {
            searchFailed(tr("The search service did not answer."));
            return;
        }
        // Connected before start(), which can already deliver hits and even the end.
        connect(mFindTool.get(), &FindTool::progress, this, &FindInFilesDialog::setProgress);
        connect(mFindTool.get(), &FindTool::finished, this, &FindInFilesDialog::finished);
        connect(mFindTool.get(), &FindTool::hit, this, &FindInFilesDialog::addHit);
        connect(this, &FindInFilesDialog::cancelFind, mFindTool.get(), &FindTool::cancel);
        // The old results go only once init() has succeeded, so a search that fails earlier leaves
        // them in the list.
        ui->results->clear();
        // The first file is read during this call, so its hits (or, for an
        // empty list, the end) may already have arrived when it returns.
        if (!mFindTool->start() && mSearching)
            searchFailed(tr("The search service did not answer."));
    } catch (Exception *error) {
        // The exception arrives as a pointer and is deleted here, so its messages are copied out
        // first.
        const QString reason = error->messages().join(QLatin1Char('\n'));
        delete error;
        searchFailed(reason);
    }
}

void FindInFilesDialog::stopSearch()
{
    // Emitted while the tool still exists, so that its cancel() is called before reset() deletes
    // it.
    emit cancelFind();
    ui->mSearchButton->setText(tr("&Search"));
    ui->progressBar->reset();
    ui->progressBar->hide();
    mFindTool.reset();
    mSearching = false;
}

void FindInFilesDialog::showIdle()
{
    ui->progressBar->hide();
    ui->mSearchButton->setText(tr("&Search"));
}

void FindInFilesDialog::searchFailed(const QString &reason)
{
    // All state is back to idle before the message box opens, because the box runs its own event
    // loop and the dialog's slots may be called during it.
    mFindTool.reset();
    showIdle();
    ui->progressBar->reset();
    mSearching = false;
    QMessageBox::warning(this, tr("Find In Files"), tr("The search could not be started.\n%1").arg(reason));
}

#include "moc_findinfilesdialog.cpp"
