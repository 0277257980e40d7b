#pragma once

// The "Source Directory Selector": an ordered list of directories searched
// for source files that are not at their compile-time place, and whether
// their subdirectories are searched too. A plain list editor: the caller
// fills it, runs it and reads it back on OK.

#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui {
class SourceDirectorySelector;
}

class SourceDirectorySelector : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(SourceDirectorySelector)

public:
    explicit SourceDirectorySelector(QWidget *parent = nullptr, const char *name = nullptr, bool modal = false,
                                     Qt::WindowFlags flags = Qt::WindowFlags());
    ~SourceDirectorySelector() override;

    bool recursive() const;
    void setRecursive(bool on);

signals:
    void launchAssistant(const QString &page);

public slots:
    // A directory without its trailing "/"s, unless empty or listed already.
    virtual void addItem(const QString &item);
    virtual void addClicked();
    virtual void deleteClicked();
    virtual void clearClicked();
    virtual void upClicked();
    virtual void downClicked();
    virtual void dirSelectClicked();
    // Appends the directories as they are (no stripping, no duplicate check).
    virtual void addStringList(const QStringList &list);
    virtual QStringList getDirectories();

    void dirNameChanged();
    void dirListSelectionChanged();
    void deleteButtonStatusNeedsToBeChanged();
    void helpRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateClearButton();

    // The form's widgets, by their object names.
    std::unique_ptr<Ui::SourceDirectorySelector> mForm;
};
