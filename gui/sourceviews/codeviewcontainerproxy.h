#pragma once

// One area of the split code view: shows its tabbed container, or a blank
// page while the container has no pages. The container's signals are
// passed on with the area itself, so the editor manager knows which side
// is concerned.

#include <QList>
#include <QStackedWidget>

class CodeEditor;
class CodeViewContainer;
class MainGUI;

class CodeViewContainerProxy : public QStackedWidget
{
    Q_OBJECT

public:
    explicit CodeViewContainerProxy(QWidget *parent);
    ~CodeViewContainerProxy() override;

    CodeViewContainer *container() const { return mContainer; }
    QWidget *blankPage() const { return mBlankPage; }

    virtual QSizePolicy sizePolicy() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void addEditor(CodeEditor *editor);
    void addMessagePage(const QString &message, const QString &title);
    QList<CodeEditor *> editors() const;
    CodeEditor *editorForPath(const QString &debugPath) const;
    int count() const;
    QWidget *currentWidget() const;
    QWidget *widget(int index) const;
    QString tabText(QWidget *page) const;
    void setTabText(int index, const QString &text);
    void updateTabTitle(CodeEditor *editor);
    // The height of the area's tab bar, above the pages.
    int tabBarHeight() const;
    // False when the user kept a page of `other` (see CodeViewContainer).
    bool mergeEditorsFrom(CodeViewContainerProxy *other, MainGUI *mainGUI);

signals:
    void activated(CodeViewContainerProxy *proxy);
    void lastDocClosed(CodeViewContainerProxy *proxy);
    void currentWidgetChanged(QWidget *page);
    void launchAssistant(const QString &page);

public slots:
    virtual void showPage(QWidget *page);
    virtual void removePage(QWidget *page);
    void closeWindow();
    void setCurrentPage(int index);
    void selectAdjacentEditor(int num);

private slots:
    void blank();
    void emitActivated(CodeViewContainer *container);
    void emitLastDocClosed(CodeViewContainer *container);
    void emitCurrentWidgetChanged(int index);

private:
    CodeViewContainer *mContainer = nullptr;
    QWidget *mBlankPage = nullptr;
};
