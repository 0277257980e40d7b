#pragma once

// The Project Files pane: the session's source files with a search box
// for files and functions. This form holds the search widget, the index
// and the signals the main GUI connects; the file tree comes with the
// project files subsystem.

#include <QIcon>
#include <QLineEdit>
#include <QWidget>

class ProjectFilesIndex;

// The pane's search field for a file or function name.
class FindFileOrFunction : public QLineEdit
{
    Q_OBJECT

public:
    explicit FindFileOrFunction(QWidget *parent);

    int searchCount() const { return mSearches; }

signals:
    void searched(const QString &text);

public slots:
    void setSearchText(const QString &text);
    void search();

private:
    int mSearches = 0;
};

class ProjectFiles : public QWidget
{
    Q_OBJECT

public:
    explicit ProjectFiles(QWidget *parent);
    ~ProjectFiles() override;

    void init();
    void setProjectFilesIndex(ProjectFilesIndex *index);
    ProjectFilesIndex *projectFilesIndex() const { return mIndex; }
    FindFileOrFunction *findFileOrFunction() const { return mFind; }
    void selectFile(const QString &debugPath);

signals:
    void requestJumpTo(const QString &debugPath, int line);
    void launchAssistant(const QString &page);

public slots:
    void focusOnSearchBox();
    void clearSearchText();

private:
    ProjectFilesIndex *mIndex = nullptr;
    FindFileOrFunction *mFind = nullptr;
};
