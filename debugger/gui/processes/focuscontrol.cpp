/*
 * Builds a row of three radio buttons and a matching three-entry menu, and keeps both showing one
 * mode number, 0 to 2. Clicks in either place end in setFocus(), which updates both sets and emits
 * focusChanged only for a new mode. FocusControl passes that signal to Morphable::setFocusMode(),
 * and its morphFocusMode() brings a mode from the session back into setFocus(). The check for a
 * new mode is what ends this circle.
 */
#include "debugger/gui/processes/focuscontrol.h"

#include "debugger/gui/nomenclature/nomenclature.h"

#include <QAction>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>

// Creates the widgets as children of the form, which therefore owns them. It must run before
// init(), which uses the buttons and their group. Group starts checked to agree with the initial
// m_mode of 0.
void Ui::FocusControlBase::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("FocusControlBase"));
    form->resize(389, 33);
    hboxLayout = new QHBoxLayout(form);
    hboxLayout->setSpacing(6);
    hboxLayout->setContentsMargins(0, 0, 0, 0);
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    hboxLayout1 = new QHBoxLayout();
    hboxLayout1->setSpacing(6);
    hboxLayout1->setContentsMargins(0, 0, 0, 0);
    hboxLayout1->setObjectName(QStringLiteral("hboxLayout1"));
    textLabel1 = new QLabel(form);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    textLabel1->setAlignment(Qt::AlignVCenter);
    textLabel1->setWordWrap(false);
    hboxLayout1->addWidget(textLabel1);
    groupRadioButton = new QRadioButton(form);
    groupRadioButton->setObjectName(QStringLiteral("groupRadioButton"));
    groupRadioButton->setChecked(true);
    hboxLayout1->addWidget(groupRadioButton);
    processRadioButton = new QRadioButton(form);
    processRadioButton->setObjectName(QStringLiteral("processRadioButton"));
    hboxLayout1->addWidget(processRadioButton);
    threadRadioButton = new QRadioButton(form);
    threadRadioButton->setObjectName(QStringLiteral("threadRadioButton"));
    hboxLayout1->addWidget(threadRadioButton);
    hboxLayout->addLayout(hboxLayout1);
    invisibleButtonGroup = new QButtonGroup(form);
    invisibleButtonGroup->setObjectName(QStringLiteral("invisibleButtonGroup"));
    invisibleButtonGroup->setExclusive(true);
    invisibleButtonGroup->addButton(groupRadioButton);
    invisibleButtonGroup->addButton(processRadioButton);
    invisibleButtonGroup->addButton(threadRadioButton);
    retranslateUi(form);
}

// Sets the fixed texts only. nomenclatureChanged() later replaces the Process and Thread texts, so
// a further call here would need that one after it.
void Ui::FocusControlBase::retranslateUi(QWidget *form)
{
    form->setWindowTitle(QCoreApplication::translate("FocusControlBase", "Focus Control"));
    textLabel1->setText(QCoreApplication::translate("FocusControlBase", "Focus on current:"));
    groupRadioButton->setText(QCoreApplication::translate("FocusControlBase", "Group"));
    processRadioButton->setText(QCoreApplication::translate("FocusControlBase", "Process"));
    threadRadioButton->setText(QCoreApplication::translate("FocusControlBase", "Thread"));
}

FocusControlBase::FocusControlBase(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setObjectName(QString::fromLatin1(name ? name : ""));
    setupUi(this);
    init();
}

void FocusControlBase::init()
{
    // The mode travels under its own name, also through queued connections.
    qRegisterMetaType<FocusMode>("FocusMode");
    // The ids are the mode numbers, so idClicked can go straight to setFocus(). They must keep the
    // order of the menu entries added below and of the lists in setFocus().
    invisibleButtonGroup->setId(groupRadioButton, 0);
    invisibleButtonGroup->setId(processRadioButton, 1);
    invisibleButtonGroup->setId(threadRadioButton, 2);

    m_menu = new QMenu(this);
    m_groupAction = m_menu->addAction(tr("&Group"));
    m_processAction = m_menu->addAction(tr("&Process"));
    m_threadAction = m_menu->addAction(tr("&Thread"));
    for (QAction *action : m_menu->actions())
        action->setCheckable(true);
    m_groupAction->setChecked(true);

    connect(m_menu, &QMenu::triggered, this, qOverload<QAction *>(&FocusControlBase::buttonClicked));
    connect(Nomenclature::instance(), &Nomenclature::changed, this, &FocusControlBase::nomenclatureChanged);
    // idClicked comes from clicks and not from setChecked(), so setFocus() can check a button
    // without being called again.
    connect(invisibleButtonGroup, &QButtonGroup::idClicked, this,
            qOverload<int>(&FocusControlBase::buttonClicked));
    nomenclatureChanged();
}

// Expects 0, 1 or 2. The menu's actions are in no exclusive group, so each is set explicitly:
// clicking the checked Process entry unchecks it, and setFocus(1) checks it again without a
// signal, as the mode is still 1.
void FocusControlBase::setFocus(FocusMode focus)
{
    const QList<QAction *> actions{m_groupAction, m_processAction, m_threadAction};
    const QList<QRadioButton *> buttons{groupRadioButton, processRadioButton, threadRadioButton};
    for (int mode = 0; mode < 3; ++mode) {
        actions[mode]->setChecked(mode == focus);
        // An exclusive group never unchecks its checked button by itself.
        if (mode == focus)
            buttons[mode]->setChecked(true);
    }
    if (focus != m_mode) {
        m_mode = focus;
        emit focusChanged(focus);
    }
}

// Switches the thread choice on or off but leaves the current mode alone; leaving a thread mode
// that has become unavailable is up to the caller.
void FocusControlBase::setThreadModeEnabled(bool on)
{
    threadRadioButton->setEnabled(on);
    m_threadAction->setEnabled(on);
    threadRadioButton->setToolTip(Morphable::stepThreadsTogetherToolTip());
}

void FocusControlBase::showGroupOption(bool show)
{
    groupRadioButton->setVisible(show);
    m_groupAction->setVisible(show);
}

void FocusControlBase::buttonClicked(int id)
{
    setFocus(id);
}

void FocusControlBase::buttonClicked(QAction *action)
{
    // The position in the menu is the mode. A hidden Group entry still counts in actions(), so
    // Process stays 1 and Thread stays 2.
    const int position = m_menu->actions().indexOf(action);
    if (position >= 0)
        setFocus(position);
}

// Also called from init(), where the virtual call reaches this class's version because the derived
// object does not exist yet.
void FocusControlBase::nomenclatureChanged()
{
    const QString process = Nomenclature::processesTerm(true, false, false, true);
    const QString thread = Nomenclature::threadsTerm(true, false, false, true);
    m_processAction->setText(tr("&%1").arg(process));
    processRadioButton->setText(process);
    m_threadAction->setText(tr("&%1").arg(thread));
    threadRadioButton->setText(thread);
}

QAction *FocusControlBase::focusMenuAction(QMenu *menu)
{
    m_menu->setTitle(tr("&Focus On Current"));
    return menu->addMenu(m_menu);
}

FocusControl::FocusControl(QWidget *parent) : FocusControlBase(parent, "Focus Control")
{
    morph();
    // Connected after morph(), so that a focusChanged emitted while the first state is taken over
    // is not written back to the session.
    connect(this, &FocusControlBase::focusChanged, this, &FocusControl::changeFocus);
}

void FocusControl::changeFocus(::FocusMode mode)
{
    Morphable::setFocusMode(mode);
}

void FocusControl::morphMultiProcess(bool multiProcess)
{
    showGroupOption(multiProcess);
}

void FocusControl::morphFocusMode(int mode)
{
    setFocus(mode);
}

void FocusControl::morphSchedulerLockingSupported(bool supported)
{
    setThreadModeEnabled(supported);
    // Thread focus cannot stay once its choice is disabled. The session state is changed here, not
    // just the buttons, so other users of the focus mode see Process too.
    if (!supported && Morphable::focusMode() == Morphable::ThreadFocus)
        Morphable::setFocusMode(Morphable::ProcessFocus);
}
