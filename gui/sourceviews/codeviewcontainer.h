#pragma once

// The tab widget of one side of the split code view. Each tab is a code
// editor showing one source document, or a message page. Editors are found
// by their debug path; closing a tab asks first about unsaved changes.

#include <QList>
#include <QMap>
#include <QString>
#include <QTabWidget>

class CodeEditor;
class MainGUI;

class CodeViewContainer : public QTabWidget
{
    Q_OBJECT

public:
    explicit CodeViewContainer(QWidget *parent);
    ~CodeViewContainer() override;

    void addEditor(CodeEditor *editor);
    // The editor pages in the order of their debug paths.
    QList<CodeEditor *> editors() const;
    CodeEditor *editorForPath(const QString &debugPath) const;
    // The unsaved-changes question before a tab closes: true when the page
    // may go (no changes, saved, or discarded).
    bool savePromptCanContinue(CodeEditor *editor);
    void addMessagePage(const QString &text, const QString &title);
    // Takes over the documents of `other` when the split ends, then closes
    // the pages of `other`. False, with both containers as they were, when
    // the user keeps a page of `other` at its unsaved-changes question.
    bool mergeEditorsFrom(CodeViewContainer *other, MainGUI *mainGUI);
    // Titles the editor's tab (when it has one here) from its file and
    // state: its name, then "*" while modified or the read-only mark.
    void updateTabTitle(CodeEditor *editor);

signals:
    void activated(CodeViewContainer *container);
    void lastDocClosed(CodeViewContainer *container);
    void launchAssistant(const QString &page);

public slots:
    void closeWindow(bool force);
    void closeWindow();
    void closeWindow(int index);
    virtual void removePage(QWidget *page);
    void selectAdjacentEditor(int num);
    void localPathChanged();
    void debugPathChanged(const QString &from, const QString &to);
    void editorModificationChanged(bool modified);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void closePage(int index, bool force);
    QString tabTitle(CodeEditor *editor) const;

    QMap<QString, CodeEditor *> mEditorsByDebugPath;
};
