#pragma once

// A dock for an optional feature. It disappears while its feature is
// unavailable and comes back in exactly the state the user left it in: the
// user's choice (userVisible) is kept apart from the program's hiding.

#include <QDockWidget>
#include <QList>

class FeatureDockWidget : public QDockWidget
{
    Q_OBJECT

public:
    // The parent is the application's main window.
    explicit FeatureDockWidget(QWidget *parent);
    ~FeatureDockWidget() override;

    bool isUserVisible() const { return m_userVisible; }
    // The remembered choice, for a dock that starts wanted.
    void setUserVisible(bool visible) { m_userVisible = visible; }

    // Shows the dock when the feature is available and the user wants it.
    void setFeatureAvailable(bool available);

    // After the layout was restored: the restored visibility is the user's.
    static void updateAllUserVisibility();
    // Before the layout is saved: every dock as the user left it.
    static void restoreAllUserVisibility();
    // The live feature docks (for tests).
    static QList<FeatureDockWidget *> allDocks();

public slots:
    void visibilityChangedSlot();
    // Shows or hides for the program's own reasons, through the main window
    // so that the wish is remembered, keeping userVisible as it was.
    void changeVisibility(bool visible);

private:
    bool m_userVisible = false;
};
