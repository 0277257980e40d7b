#pragma once

// The focus control: "Focus on current:" and the radio buttons Group,
// Process and Thread, with a menu of the same three choices. The choice says
// what the process controls act on (Morphable::FocusMode: 0 the current
// group, 1 the current process, 2 the current thread).
//
// FocusControlBase is the form and its menu and knows nothing of the
// session; FocusControl writes the choice into the session state and follows
// the state back. GUI thread only.

#include "gui/morphable.h"

#include <QWidget>

class QAction;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QMenu;
class QRadioButton;

typedef int FocusMode;

namespace Ui {

// The form part of the focus control.
class FocusControlBase
{
public:
    QHBoxLayout *hboxLayout = nullptr;
    QHBoxLayout *hboxLayout1 = nullptr;
    QLabel *textLabel1 = nullptr;
    QRadioButton *groupRadioButton = nullptr;
    QRadioButton *processRadioButton = nullptr;
    QRadioButton *threadRadioButton = nullptr;
    QButtonGroup *invisibleButtonGroup = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

} // namespace Ui

class FocusControlBase : public QWidget, public Ui::FocusControlBase
{
    Q_OBJECT

public:
    explicit FocusControlBase(QWidget *parent = nullptr, const char *name = nullptr,
                              Qt::WindowFlags flags = Qt::WindowFlags());

    int currentMode() const { return m_mode; }
    QMenu *menu() const { return m_menu; }
    QAction *groupAction() const { return m_groupAction; }
    QAction *processAction() const { return m_processAction; }
    QAction *threadAction() const { return m_threadAction; }

    // Appends the focus menu to `menu` as the submenu "&Focus On Current"
    // and returns the entry.
    QAction *focusMenuAction(QMenu *menu);

public slots:
    // Checks the button and action of the mode; emits focusChanged when the
    // mode differs from the current one.
    virtual void setFocus(FocusMode focus);
    virtual void setThreadModeEnabled(bool on);
    virtual void showGroupOption(bool show);
    virtual void buttonClicked(int id);
    virtual void buttonClicked(QAction *action);
    virtual void nomenclatureChanged();

signals:
    void focusChanged(FocusMode focus);

private:
    void init();

    QMenu *m_menu = nullptr;
    QAction *m_groupAction = nullptr;
    QAction *m_processAction = nullptr;
    QAction *m_threadAction = nullptr;
    int m_mode = 0;
};

class FocusControl : public FocusControlBase, public Morphable
{
    Q_OBJECT

public:
    explicit FocusControl(QWidget *parent = nullptr);

    void morphMultiProcess(bool multiProcess) override;
    void morphFocusMode(int mode) override;
    void morphSchedulerLockingSupported(bool supported) override;

public slots:
    // Makes the mode the session's focus.
    void changeFocus(::FocusMode mode);
};
