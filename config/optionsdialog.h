#pragma once

// The options dialog: pages of settings read from and written to the
// configuration. This form holds its pages' list, the editor page and the
// operations the main GUI calls; the pages themselves come with the options
// subsystem.

#include <QDialog>

class QListWidget;
class QStackedWidget;

class OptionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit OptionsDialog(QWidget *parent);
    ~OptionsDialog() override;

    // Reloads every page from the configuration.
    void setCurrentValues();
    // Shows the first visible page at or after the index.
    void selectPageIndex(int index);
    int currentPageIndex() const;
    int pageCount() const;
    void addPage(const QString &title, QWidget *page);
    QWidget *editorPage() const { return mEditorPage; }
    void showEditorPage();
    int valuesLoaded() const { return mValuesLoaded; }
    // Whether a session is starting or running, in which the settings that
    // apply only to a new session cannot change.
    void setRunning(bool running) { mRunning = running; }
    bool isRunning() const { return mRunning; }

signals:
    void launchAssistant(const QString &page);

private:
    QListWidget *mPages = nullptr;
    QStackedWidget *mStack = nullptr;
    QWidget *mEditorPage = nullptr;
    int mValuesLoaded = 0;
    bool mRunning = false;
};
