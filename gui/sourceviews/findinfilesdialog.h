#pragma once

// The "Find in Files" dialog over the project files index. This form holds
// the search field and the signals the main GUI connects; the search itself
// comes with the source views.

#include <QDialog>

class ProjectFilesIndex;
class QComboBox;

class FindInFilesDialog : public QDialog
{
    Q_OBJECT

public:
    FindInFilesDialog(ProjectFilesIndex *index, QWidget *parent);
    ~FindInFilesDialog() override;

    QComboBox *searchComboBox() const { return mSearch; }
    ProjectFilesIndex *projectFilesIndex() const { return mIndex; }
    QString lastSearch() const { return mLastSearch; }

signals:
    void jumpTo(const QString &debugPath, int line);
    void launchAssistant(const QString &page);

public slots:
    void reset();
    void startSearchForString(const QString &text);

private:
    ProjectFilesIndex *mIndex = nullptr;
    QComboBox *mSearch = nullptr;
    QString mLastSearch;
};
