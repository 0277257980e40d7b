/*
 * Puts a tabbed container and a blank page into one stacked widget and forwards calls to the
 * container, so callers address a side of the split view without touching its tabs. Adding a page
 * raises the container first; the blank page returns once the container is empty. The container's
 * signals are re-emitted with this area as their argument.
 */
#include "gui/sourceviews/codeviewcontainerproxy.h"

#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/codeviewcontainer.h"

#include <QTabBar>

CodeViewContainerProxy::CodeViewContainerProxy(QWidget *parent) : QStackedWidget(parent)
{
    mContainer = new CodeViewContainer(this);
    mBlankPage = new QWidget(this);
    mBlankPage->setAutoFillBackground(false);
    QStackedWidget::addWidget(mBlankPage);
    QStackedWidget::addWidget(mContainer);
    QStackedWidget::setCurrentWidget(mBlankPage);

    connect(mContainer, &CodeViewContainer::activated, this, &CodeViewContainerProxy::emitActivated);
    // Qt runs slots in the order they were connected, so listeners of this area's lastDocClosed
    // act before blank() looks at the container. Pages they move in meanwhile keep the container
    // on view.
    connect(mContainer, &CodeViewContainer::lastDocClosed, this, &CodeViewContainerProxy::emitLastDocClosed);
    connect(mContainer, &CodeViewContainer::lastDocClosed, this, &CodeViewContainerProxy::blank);
    connect(mContainer, &QTabWidget::currentChanged, this, &QStackedWidget::currentChanged);
    connect(mContainer, &QTabWidget::currentChanged, this, &CodeViewContainerProxy::emitCurrentWidgetChanged);
    connect(mContainer, &CodeViewContainer::launchAssistant, this, &CodeViewContainerProxy::launchAssistant);
    // Focus given to the area lands in the container; EditorManager::addEditor relies on this when
    // it calls setFocus.
    setFocusProxy(mContainer);
}

CodeViewContainerProxy::~CodeViewContainerProxy() = default;

QSizePolicy CodeViewContainerProxy::sizePolicy() const
{
    return mContainer->sizePolicy();
}

QSize CodeViewContainerProxy::sizeHint() const
{
    return mContainer->sizeHint();
}

QSize CodeViewContainerProxy::minimumSizeHint() const
{
    return mContainer->sizeHint();
}

void CodeViewContainerProxy::addEditor(CodeEditor *editor)
{
    QStackedWidget::setCurrentWidget(mContainer);
    mContainer->addEditor(editor);
}

void CodeViewContainerProxy::addMessagePage(const QString &message, const QString &title)
{
    QStackedWidget::setCurrentWidget(mContainer);
    mContainer->addMessagePage(message, title);
}

QList<CodeEditor *> CodeViewContainerProxy::editors() const
{
    return mContainer->editors();
}

CodeEditor *CodeViewContainerProxy::editorForPath(const QString &debugPath) const
{
    return mContainer->editorForPath(debugPath);
}

int CodeViewContainerProxy::count() const
{
    return mContainer->count();
}

QWidget *CodeViewContainerProxy::currentWidget() const
{
    return mContainer->currentWidget();
}

QWidget *CodeViewContainerProxy::widget(int index) const
{
    return mContainer->widget(index);
}

QString CodeViewContainerProxy::tabText(QWidget *page) const
{
    // A page that is not in this container has index -1, for which QTabWidget gives an empty text.
    return mContainer->tabText(mContainer->indexOf(page));
}

void CodeViewContainerProxy::setTabText(int index, const QString &text)
{
    mContainer->setTabText(index, text);
}

void CodeViewContainerProxy::updateTabTitle(CodeEditor *editor)
{
    mContainer->updateTabTitle(editor);
}

int CodeViewContainerProxy::tabBarHeight() const
{
    // The size hint is used, not the current height, so the value holds before the tab bar has
    // been laid out.
    return mContainer->tabBar()->sizeHint().height();
}

bool CodeViewContainerProxy::mergeEditorsFrom(CodeViewContainerProxy *other, MainGUI *mainGUI)
{
    // No other area means nothing to merge, which counts as success.
    return !other || mContainer->mergeEditorsFrom(other->mContainer, mainGUI);
}

void CodeViewContainerProxy::showPage(QWidget *page)
{
    // A page of the other area is ignored, so callers may pass one without knowing which side
    // holds it.
    if (mContainer->indexOf(page) >= 0)
        mContainer->setCurrentWidget(page);
}

void CodeViewContainerProxy::removePage(QWidget *page)
{
    mContainer->removePage(page);
}

void CodeViewContainerProxy::closeWindow()
{
    mContainer->closeWindow(false);
}

void CodeViewContainerProxy::setCurrentPage(int index)
{
    mContainer->setCurrentIndex(index);
}

void CodeViewContainerProxy::selectAdjacentEditor(int num)
{
    mContainer->selectAdjacentEditor(num);
}

void CodeViewContainerProxy::blank()
{
    // The count is checked again because a listener may have refilled the container since its last
    // page closed.
    if (mContainer->count() == 0)
        QStackedWidget::setCurrentWidget(mBlankPage);
}

void CodeViewContainerProxy::emitActivated(CodeViewContainer *)
{
    emit activated(this);
}

void CodeViewContainerProxy::emitLastDocClosed(CodeViewContainer *)
{
    emit lastDocClosed(this);
}

void CodeViewContainerProxy::emitCurrentWidgetChanged(int index)
{
    // When the last tab goes the index is -1 and the page sent on is null.
    emit currentWidgetChanged(mContainer->widget(index));
}

#include "moc_codeviewcontainerproxy.cpp"
