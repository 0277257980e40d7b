#pragma once

// The "Find In Files" dialog: searches every source file of the project
// files index for a text or a regular expression and lists each matching
// line. The search runs in a far find tool on the side of the active portal,
// so the files are read where they lie; hits stream in while it runs. A
// click on a hit asks for that file at that line.
//
// One search at a time: idle (no find tool, button "&Search", progress bar
// hidden) or searching (find tool present, button "Cancel", bar shown).
// Results stay until reset() or the next search.

#include <QDialog>
#include <QTreeWidgetItem>

#include <memory>

class FindTool;
class ProjectFilesIndex;
class QComboBox;

namespace Ui {
class FindInFilesDialog;
}

// One hit in the result list: name, line, line text, directory.
class FindInFilesListViewItem : public QTreeWidgetItem
{
public:
    FindInFilesListViewItem(QTreeWidget *view, const QStringList &texts);

    // Numeric when either text of the sort column reads as an integer (one
    // that does not counts as 0), else by UTF-16 code units.
    bool operator<(const QTreeWidgetItem &other) const override;
};

class FindInFilesDialog : public QDialog
{
    Q_OBJECT

public:
    // `index` is not owned.
    FindInFilesDialog(ProjectFilesIndex *index, QWidget *parent);
    // Deletes a running search's find tool, which ends the far search.
    ~FindInFilesDialog() override;

    QComboBox *searchComboBox() const;
    ProjectFilesIndex *projectFilesIndex() const { return mIndex; }

signals:
    void jumpTo(const QString &path, int line);
    // Emitted while a running search is stopped; reaches the find tool.
    void cancelFind();
    // A search ended by itself (not when it was stopped).
    void searchFinished();
    void launchAssistant(const QString &page);

public slots:
    void clicked(QTreeWidgetItem *item, int column);
    void searchButtonClicked();
    void setProgress(int done, int total);
    void addHit(const QString &filename, int line, const QString &text);
    void finished(int hits, int linesRead, int filesRead);
    void reset();
    // Stops a running search, puts `text` into the field and searches for
    // it; an empty text empties the field when nothing runs. Shows the
    // dialog in every case.
    void startSearchForString(const QString &text);
    void showHelp();
    void closeClicked();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void beginSearch();
    void stopSearch();
    // The idle state's button and progress bar, without the find tool.
    void showIdle();
    // A search that could not be started: back to idle, then the reason.
    void searchFailed(const QString &reason);

    std::unique_ptr<Ui::FindInFilesDialog> ui;
    ProjectFilesIndex *mIndex = nullptr;
    std::unique_ptr<FindTool> mFindTool;
    bool mSearching = false;
};
