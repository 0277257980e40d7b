/*
 * Remembers for each feature dock what the user wants, apart from what is on screen. Qt's
 * visibilityChanged signal updates that wish through visibilityChangedSlot, while changeVisibility
 * shows or hides the dock and then puts the wish back. Constructor and destructor keep a list of
 * the live docks, which the static methods walk.
 */
#include "gui/featuredockwidget.h"

#include "gui/mainwindow.h"

namespace {

QList<FeatureDockWidget *> &featureDocks()
{
    static QList<FeatureDockWidget *> docks;
    return docks;
}

} // namespace

FeatureDockWidget::FeatureDockWidget(QWidget *parent) : QDockWidget(parent)
{
    connect(this, &QDockWidget::visibilityChanged, this, &FeatureDockWidget::visibilityChangedSlot);
    featureDocks().append(this);
}

FeatureDockWidget::~FeatureDockWidget()
{
    featureDocks().removeAll(this);
}

void FeatureDockWidget::visibilityChangedSlot()
{
    // Hiding everything for the welcome page is the program's choice, not
    // the user's.
    if (auto *window = qobject_cast<MainWindow *>(parentWidget())) {
        if (window->areDocksSuspended())
            return;
    }
    // Not isVisible(): a dock tabbed behind another is not visible but not hidden either, so it
    // still counts as wanted.
    m_userVisible = !isHidden();
}

void FeatureDockWidget::changeVisibility(bool visible)
{
    // Saved first, because showing or hiding can run visibilityChangedSlot at once, which would
    // overwrite the wish.
    const bool userVisible = m_userVisible;
    if (MainWindow *window = qobject_cast<MainWindow *>(parentWidget()))
        window->setWidgetVisible(this, visible);
    else
        setVisible(visible);
    m_userVisible = userVisible;
}

void FeatureDockWidget::setFeatureAvailable(bool available)
{
    changeVisibility(available && m_userVisible);
}

void FeatureDockWidget::updateAllUserVisibility()
{
    for (FeatureDockWidget *dock : featureDocks())
        dock->m_userVisible = !dock->isHidden();
}

void FeatureDockWidget::restoreAllUserVisibility()
{
    // A copy, so that a dock created while setVisible() runs does not disturb the loop.
    const QList<FeatureDockWidget *> docks = featureDocks();
    for (FeatureDockWidget *dock : docks)
        dock->setVisible(dock->m_userVisible);
}

QList<FeatureDockWidget *> FeatureDockWidget::allDocks()
{
    return featureDocks();
}

#include "moc_featuredockwidget.cpp"
