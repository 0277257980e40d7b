/*
 * Builds the start page, with tool switches and links in a side bar next to a column of session
 * commands, and keeps its buttons in step with the session, the connection and the current tool.
 * The form creates the widgets and sets their texts; the page then colours and connects them,
 * passing clicks on to its own members. Enabled states come from m_buttonsEnabled combined with
 * what the portal supports, and are worked out again whenever either may have changed. The remote
 * combo box mirrors the list of the main GUI's RemoteLaunchUiLogic. The previous session's output
 * is shown through hooks set from outside, which all pages share.
 */
#include "gui/welcomepage.h"

#include "common/productinfo.h"
#include "config/morvanetool.h"
#include "gui/fixedheightproxywidget.h"
#include "gui/linklabel.h"
#include "gui/maingui.h"
#include "libs/util-gui/flatbutton.h"
#include "libs/util-gui/sidebarwidget.h"
#include "portal/portal.h"
#include "remote/remotelaunchmanager.h"
#include "remote/remotelaunchuilogic.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

namespace {

// One set for all pages. The hooks are empty until setPreviousOutputHooks is called, so each use
// tests its hook first.
WelcomePage::PreviousOutputHooks s_previousOutputHooks;

const QColor kWelcomeGrey(220, 220, 220);

// The button is created without text, which retranslateUi supplies. The order of the calls is the
// order of the buttons from top to bottom.
FlatCommandLinkButton *welcomeCommandButton(QWidget *page, QBoxLayout *layout, const char *name)
{
    auto *button = new FlatCommandLinkButton(page);
    button->setObjectName(QLatin1String(name));
    layout->addWidget(button);
    return button;
}

FlatButton *welcomeToolButton(QWidget *parent, QBoxLayout *layout, const char *name, const char *icon)
{
    auto *button = new FlatButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setMinimumHeight(60);
    button->setIcon(QIcon(QLatin1String(icon)));
    button->setIconSize(QSize(191, 90));
    // Checkable so that setToolButtons can show the current tool as checked. A click flips the
    // mark as well, until setToolButtons sets it again from the current tool.
    button->setCheckable(true);
    button->setAutoRaise(true);
    layout->addWidget(button);
    return button;
}

LinkLabel *welcomeLinkLabel(QWidget *parent, QBoxLayout *layout, const char *name)
{
    auto *label = new LinkLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::RichText);
    layout->addWidget(label);
    return label;
}

// Both parts are escaped because they go into markup; the target sits in a quoted attribute, which
// an unescaped quote would end early. The two-argument arg() fills both places in one pass, so a
// "%2" inside the target stays as it is, whereas chained calls would replace it with the text.
QString welcomeLink(const QString &target, const QString &text)
{
    return QStringLiteral("<a href=\"%1\"><span style=\" text-decoration: underline; color:#58595b;\">%2</span></a>")
        .arg(target.toHtmlEscaped(), text.toHtmlEscaped());
}

// An empty path gives the address of the site's root, ending in a slash; the home page link uses
// it that way.
QString makerWebAddress(const QString &path)
{
    return QStringLiteral("https://%1/%2").arg(QLatin1String(ProductInfo::makerDomain), path);
}

} // namespace

// The logos live in the shell's library; its resources must be asked for
// once by name.
static void initialiseWelcomeLogos()
{
    // Q_INIT_RESOURCE does not work inside a namespace, which is why this function stands outside
    // the anonymous one above.
    Q_INIT_RESOURCE(shelllogos);
}

// Starts from the application's palette, so roles not named here keep its values, and then fixes
// light colours whatever the desktop theme is. setBrush without a group writes the active,
// inactive and disabled groups alike; the loop that greys disabled text must therefore stay last,
// or the general text colour would overwrite it.
QPalette welcomePalette()
{
    QPalette palette = QApplication::palette();
    const QColor text(0x31, 0x36, 0x3b);
    palette.setBrush(QPalette::Window, Qt::white);
    palette.setBrush(QPalette::Base, Qt::white);
    palette.setBrush(QPalette::WindowText, text);
    palette.setBrush(QPalette::Text, text);
    palette.setBrush(QPalette::ButtonText, text);
    palette.setBrush(QPalette::Button, QColor(0xef, 0xf0, 0xf1));
    palette.setBrush(QPalette::AlternateBase, QColor(Qt::lightGray));
    palette.setBrush(QPalette::BrightText, QColor(0xae, 0xc0, 0xd2));
    palette.setBrush(QPalette::Light, QColor(0xf7, 0xfa, 0xfc));
    palette.setBrush(QPalette::Midlight, QColor(0xf4, 0xf4, 0xf5));
    palette.setBrush(QPalette::Dark, QColor(0xd3, 0xd4, 0xd6));
    palette.setBrush(QPalette::Mid, QColor(0xe4, 0xe5, 0xe7));
    palette.setBrush(QPalette::Shadow, Qt::black);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setBrush(QPalette::Disabled, role, QColor(Qt::gray));
    return palette;
}

// --- The form -----------------------------------------------------------

void WelcomePageForm::setupUi(QWidget *page)
{
    page->setObjectName(QStringLiteral("WelcomePage"));
    page->resize(1024, 768);
    page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    page->setFont(QFont());

    auto *verticalLayout_4 = new QVBoxLayout(page);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    verticalLayout_4->setSpacing(0);
    verticalLayout_4->setContentsMargins(0, 0, 0, 0);
    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    verticalLayout_4->addLayout(horizontalLayout);
    // The items are added from left to right: the side bar, a fixed gap of 75 pixels, then the
    // session column.
    setupSideBar(page, horizontalLayout);
    horizontalLayout->addItem(new QSpacerItem(75, 20, QSizePolicy::Fixed, QSizePolicy::Fixed));
    setupSessionColumn(page, horizontalLayout);

    // Down the session column as it stands, then on to the button below.
    QWidget::setTabOrder(runButton, profileButton);
    // Each call places its second widget right after its first, so the calls must run in this
    // order and after both setup functions have created the widgets. Buttons that a derived page
    // hides stay in the chain and are passed over by focusNextPrevChild.
    QWidget::setTabOrder(profileButton, attachButton);
    QWidget::setTabOrder(attachButton, coreButton);
    QWidget::setTabOrder(coreButton, loadProfileFileButton);
    QWidget::setTabOrder(loadProfileFileButton, manualLaunchButton);
    QWidget::setTabOrder(manualLaunchButton, optionsButton);
    QWidget::setTabOrder(optionsButton, connectedTo);
    QWidget::setTabOrder(connectedTo, quitButton);
    QWidget::setTabOrder(quitButton, showPreviousOutput);

    // Comes last because it writes to the widgets of both columns without testing the pointers.
    retranslateUi(page);
}

// The side bar: logo, tool buttons, links.
void WelcomePageForm::setupSideBar(QWidget *page, QBoxLayout *horizontalLayout)
{
    sideBar = new SideBarWidget(page);
    sideBar->setObjectName(QStringLiteral("sideBar"));
    sideBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    sideBar->setMinimumSize(191, 0);
    sideBar->setMaximumWidth(150);
    auto *verticalLayout_3 = new QVBoxLayout(sideBar);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setSpacing(0);
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);
    label = new QLabel(sideBar);
    label->setObjectName(QStringLiteral("label"));
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    label->setPixmap(QPixmap(QStringLiteral(":/logos/logo-corveth.png")));
    label->setAlignment(Qt::AlignCenter);
    verticalLayout_3->addWidget(label);
    verticalLayout_3->addItem(new QSpacerItem(20, 60, QSizePolicy::Minimum, QSizePolicy::Fixed));
    kyrButton = welcomeToolButton(sideBar, verticalLayout_3, "kyrButton", ":/logos/logo-kyr.png");
    orqButton = welcomeToolButton(sideBar, verticalLayout_3, "orqButton", ":/logos/logo-orq.png");
    // This gap takes the spare height, which keeps the tool buttons at the top and the links at
    // the bottom of the bar.
    verticalLayout_3->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto *verticalLayout_2 = new QVBoxLayout;
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(6);
    // Just the left margin is changed, to 6; the other three keep the values the layout already
    // has.
    const QMargins margins = verticalLayout_2->contentsMargins();
    verticalLayout_2->setContentsMargins(6, margins.top(), margins.right(), margins.bottom());
    supportLabel = welcomeLinkLabel(sideBar, verticalLayout_2, "supportLabel");
    tutorialsLabel = welcomeLinkLabel(sideBar, verticalLayout_2, "tutorialsLabel");
    homePageLabel = welcomeLinkLabel(sideBar, verticalLayout_2, "homePageLabel");
    label_2 = new QLabel(sideBar);
    label_2->setObjectName(QStringLiteral("label_2"));
    verticalLayout_2->addWidget(label_2);
    verticalLayout_3->addLayout(verticalLayout_2);
    // 191 wide, or as much wider as the tool buttons' frames round their
    // 191-pixel logos need.
    sideBar->setMinimumWidth(qMax(191, sideBar->minimumSizeHint().width()));
    horizontalLayout->addWidget(sideBar);
}

// The session buttons, the remote row, quit and the previous output.
void WelcomePageForm::setupSessionColumn(QWidget *page, QBoxLayout *horizontalLayout)
{
    auto *verticalLayout_10 = new QVBoxLayout;
    verticalLayout_10->setObjectName(QStringLiteral("verticalLayout_10"));
    verticalLayout_10->setSpacing(0);
    verticalLayout_10->addItem(new QSpacerItem(20, 120, QSizePolicy::Minimum, QSizePolicy::Fixed));
    auto *horizontalLayout_12 = new QHBoxLayout;
    horizontalLayout_12->setObjectName(QStringLiteral("horizontalLayout_12"));
    horizontalLayout_12->setSpacing(0);
    auto *verticalLayout = new QVBoxLayout;
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    runButton = welcomeCommandButton(page, verticalLayout, "runButton");
    profileButton = welcomeCommandButton(page, verticalLayout, "profileButton");
    attachButton = welcomeCommandButton(page, verticalLayout, "attachButton");
    coreButton = welcomeCommandButton(page, verticalLayout, "coreButton");
    loadProfileFileButton = welcomeCommandButton(page, verticalLayout, "loadProfileFileButton");
    manualLaunchButton = welcomeCommandButton(page, verticalLayout, "manualLaunchButton");
    optionsButton = welcomeCommandButton(page, verticalLayout, "optionsButton");
    verticalLayout->addItem(new QSpacerItem(6, 12, QSizePolicy::Minimum, QSizePolicy::Fixed));
    remoteLaunchLabel = new QLabel(page);
    remoteLaunchLabel->setObjectName(QStringLiteral("remoteLaunchLabel"));
    verticalLayout->addWidget(remoteLaunchLabel);
    connectedTo = new QComboBox(page);
    connectedTo->setObjectName(QStringLiteral("connectedTo"));
    connectedTo->setInsertPolicy(QComboBox::InsertAtTop);
    verticalLayout->addWidget(connectedTo);
    verticalLayout->addItem(new QSpacerItem(6, 12, QSizePolicy::Minimum, QSizePolicy::Fixed));
    quitButton = welcomeCommandButton(page, verticalLayout, "quitButton");
    horizontalLayout_12->addLayout(verticalLayout);
    // The stretch to the right takes the spare width, so the buttons stay together at the left of
    // the column.
    horizontalLayout_12->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_10->addLayout(horizontalLayout_12);

    auto *horizontalLayout_4 = new QHBoxLayout;
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    horizontalLayout_4->setSpacing(6);
    // The layout manages this proxy, not the button inside it. The button gets an explicit
    // geometry here and is handed to the proxy by setupPage.
    showPreviousOutputProxyWidget = new FixedHeightProxyWidget(page);
    showPreviousOutputProxyWidget->setObjectName(QStringLiteral("showPreviousOutputProxyWidget"));
    showPreviousOutput = new QPushButton(showPreviousOutputProxyWidget);
    showPreviousOutput->setObjectName(QStringLiteral("showPreviousOutput"));
    showPreviousOutput->setGeometry(0, 0, 160, 25);
    horizontalLayout_4->addWidget(showPreviousOutputProxyWidget);
    horizontalLayout_4->addItem(new QSpacerItem(12, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_10->addLayout(horizontalLayout_4);
    verticalLayout_10->addItem(new QSpacerItem(6, 12, QSizePolicy::Minimum, QSizePolicy::Preferred));
    verticalLayout_10->addItem(new QSpacerItem(6, 12, QSizePolicy::Minimum, QSizePolicy::Expanding));
    horizontalLayout->addLayout(verticalLayout_10);
}

// Called by setupUi and again on a language change, so it may do nothing but set texts and
// shortcuts, which can be repeated at will.
void WelcomePageForm::retranslateUi(QWidget *page)
{
    // The context is named outright, so derived pages find their texts under "WelcomePage" too.
    auto tr = [](const char *text) { return QCoreApplication::translate("WelcomePage", text); };
    page->setWindowTitle(tr("Welcome"));
    kyrButton->setText(tr("Morvane\n&Kyr"));
    // No access key: every letter of "Orq" already opens one of the page's
    // commands (OPTIONS, RUN, QUIT), and a letter two buttons share only
    // moves the focus between them. The button is reached with Tab.
    orqButton->setText(tr("Morvane\nOrq"));
    supportLabel->setText(welcomeLink(QStringLiteral("mailto:") + QLatin1String(ProductInfo::supportContact),
                                      tr("Support")));
    tutorialsLabel->setText(welcomeLink(makerWebAddress(QStringLiteral("tutorials")), tr("Tutorials")));
    homePageLabel->setText(welcomeLink(makerWebAddress(QString()), QLatin1String(ProductInfo::makerDomain)));
    runButton->setText(tr("&RUN"));
    // The shortcut has to be set after the text: Qt's setText replaces a button's shortcut with
    // the one marked by the ampersand. The explicit key does not depend on which letter a
    // translated text marks.
    runButton->setShortcut(QKeySequence(tr("Alt+R")));
    runButton->setDescription(tr("Run and debug a program."));
    profileButton->setText(tr("&PROFILE"));
    profileButton->setDescription(tr("Profile a program."));
    attachButton->setText(tr("&ATTACH"));
    attachButton->setDescription(tr("Attach to an already running program."));
    coreButton->setText(tr("O&PEN CORE"));
    coreButton->setShortcut(QKeySequence(tr("Alt+P")));
    coreButton->setDescription(tr("Open a core file from a previous run."));
    loadProfileFileButton->setText(tr("&LOAD PROFILE DATA FILE"));
    loadProfileFileButton->setDescription(tr("Load a profile data file from a previous run."));
    manualLaunchButton->setText(tr("MANUAL &LAUNCH (ADVANCED)"));
    manualLaunchButton->setDescription(tr("Manually launch the backend yourself."));
    optionsButton->setText(tr("&OPTIONS"));
    remoteLaunchLabel->setText(tr("Vedavo Devoze:"));
    quitButton->setText(tr("&QUIT"));
    quitButton->setShortcut(QKeySequence(tr("Alt+Q")));
    showPreviousOutput->setText(tr("Show Previous Session Output"));
}

// --- The page -----------------------------------------------------------

WelcomePage::WelcomePage(MainGUI *mainGUI, QWidget *parent) : QWidget(parent), m_mainGUI(mainGUI)
{
    // Must come before setupUi, which already loads the logos from these resources.
    initialiseWelcomeLogos();
    m_ui->setupUi(this);
    connect(m_ui->showPreviousOutput, &QAbstractButton::clicked, this, &WelcomePage::showPreviousSessionOutput);
    setupPage();
}

WelcomePage::~WelcomePage() = default;

// Includes the commands a derived page hides, so those are styled like the rest.
QList<FlatCommandLinkButton *> WelcomePage::commandButtons() const
{
    return {m_ui->runButton,  m_ui->profileButton, m_ui->loadProfileFileButton, m_ui->attachButton,
            m_ui->coreButton, m_ui->quitButton,    m_ui->optionsButton,         m_ui->manualLaunchButton};
}

void WelcomePage::setupPage()
{
    WelcomePageForm &ui = *m_ui;
    setBackgroundRole(QPalette::Base);
    // A child widget does not paint its own background by default; with this set, the page is
    // filled with the Base colour of the palette set below.
    setAutoFillBackground(true);
    setPalette(welcomePalette());

    ui.sideBar->setBackgroundColour(QColor(248, 248, 248));
    ui.sideBar->setLineColour(QColor(88, 89, 91));
    for (FlatButton *button : {ui.kyrButton, ui.orqButton}) {
        // palette() is the page's own palette, so the call above has to come first.
        button->setPalette(palette());
        button->setSunkenColour(Qt::white);
        button->setPressedColour(kWelcomeGrey);
    }
    // Without a current tool the descriptions keep the colour they have.
    MorvaneTool *tool = MorvaneTool::current();
    for (FlatCommandLinkButton *button : commandButtons()) {
        if (tool)
            button->setDescriptionColour(tool->colour());
        button->setHoverColour(kWelcomeGrey);
        button->setSunkenColour(kWelcomeGrey);
    }

    connectButtonSignals();

    connect(RemoteLaunchManager::instance(), &RemoteLaunchManager::connectionChanged, this,
            &WelcomePage::connectionChanged);
    // Without a main GUI, or without a logic object below it, there is nothing to follow, and
    // setupConnectedTo leaves the combo box empty.
    if (RemoteLaunchUiLogic *logic = remoteLaunchUiLogic())
        connect(logic, &RemoteLaunchUiLogic::changed, this, &WelcomePage::setupConnectedTo);
    setupConnectedTo();

    for (FlatCommandLinkButton *button : commandButtons())
        button->setIcon(QIcon());
    ui.showPreviousOutputProxyWidget->setWidget(ui.showPreviousOutput);
    ui.runButton->setFocus(Qt::OtherFocusReason);
    updateButtonStates();
}

// Keeps Tab and Shift+Tab inside the page. The focus chain runs through the whole window, so the
// loop walks it and passes over widgets that lie outside the page, hand their focus to a proxy, do
// not take Tab, or are hidden or disabled. On KyrWelcomePage, Tab on the run button passes the
// hidden profile button and lands on the attach button if that is enabled.
bool WelcomePage::focusNextPrevChild(bool next)
{
    QWidget *current = QApplication::focusWidget();
    if (!current || !isAncestorOf(current))
        return QWidget::focusNextPrevChild(next);
    for (QWidget *stop = current;;) {
        // The chain is a ring: coming back to the start means that no other widget qualified, and
        // Qt's default handling takes over.
        stop = next ? stop->nextInFocusChain() : stop->previousInFocusChain();
        if (!stop || stop == current)
            break;
        if (isAncestorOf(stop) && !stop->focusProxy() && (stop->focusPolicy() & Qt::TabFocus) && stop->isVisible()
            && stop->isEnabled()) {
            stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void WelcomePage::connectButtonSignals()
{
    WelcomePageForm &ui = *m_ui;
    // The members share one signature, so a table of pointers can drive the connections. The
    // checked flag that clicked carries is dropped, as the members take no argument. The previous
    // output button is missing here because the constructor connects it.
    const std::pair<QAbstractButton *, void (WelcomePage::*)()> buttonSignals[] = {
        {ui.runButton, &WelcomePage::runClicked},
        {ui.profileButton, &WelcomePage::profileClicked},
        {ui.attachButton, &WelcomePage::attachClicked},
        {ui.coreButton, &WelcomePage::coreClicked},
        {ui.manualLaunchButton, &WelcomePage::manualLaunchClicked},
        {ui.loadProfileFileButton, &WelcomePage::loadProfileFileClicked},
        {ui.quitButton, &WelcomePage::quitClicked},
        {ui.optionsButton, &WelcomePage::optionsClicked},
        {ui.kyrButton, &WelcomePage::switchToKyr},
        {ui.orqButton, &WelcomePage::switchToOrq},
    };
    for (const auto &entry : buttonSignals)
        connect(entry.first, &QAbstractButton::clicked, this, entry.second);
    for (LinkLabel *label : {ui.supportLabel, ui.tutorialsLabel, ui.homePageLabel})
        connect(label, &QLabel::linkHovered, this, &WelcomePage::linkHovered);
}

// Looked up on each call instead of being stored, so no pointer can go stale; callers must handle
// null.
RemoteLaunchUiLogic *WelcomePage::remoteLaunchUiLogic() const
{
    return m_mainGUI ? m_mainGUI->findChild<RemoteLaunchUiLogic *>() : nullptr;
}

// A null tool leaves its button's line colour as it was and unchecks the button.
void WelcomePage::setToolButtons(MorvaneTool *debuggerTool, MorvaneTool *profilerTool)
{
    MorvaneTool *current = MorvaneTool::current();
    if (debuggerTool)
        m_ui->kyrButton->setLineColour(debuggerTool->colour());
    if (profilerTool)
        m_ui->orqButton->setLineColour(profilerTool->colour());
    // The null test matters when there is no current tool either: two null pointers compare equal,
    // and the button would be checked for a tool that does not exist.
    m_ui->kyrButton->setChecked(debuggerTool && debuggerTool == current);
    m_ui->orqButton->setChecked(profilerTool && profilerTool == current);
}

// Without a hasOutputOf hook there is nobody to ask, and the button is shown.
void WelcomePage::showPreviousOutputButton()
{
    // A session that printed nothing (one whose start failed) leaves
    // nothing to show again: the button would open an empty window.
    if (s_previousOutputHooks.hasOutputOf && !s_previousOutputHooks.hasOutputOf(m_mainGUI)) {
        m_ui->showPreviousOutput->hide();
        return;
    }
    m_ui->showPreviousOutput->show();
}

void WelcomePage::hidePreviousOutputButton()
{
    m_ui->showPreviousOutput->hide();
}

// Enables the widgets directly and leaves m_buttonsEnabled alone, so the next updateButtonStates
// can disable them again.
void WelcomePage::enableAllButtons()
{
    for (QWidget *widget : std::initializer_list<QWidget *>{
             m_ui->runButton, m_ui->profileButton, m_ui->attachButton, m_ui->coreButton, m_ui->connectedTo,
             m_ui->optionsButton, m_ui->quitButton, m_ui->manualLaunchButton})
        widget->setEnabled(true);
}

void WelcomePage::enableButtons()
{
    setButtonsEnabled(true);
}

void WelcomePage::disableButtons()
{
    setButtonsEnabled(false);
    // The output window is hidden and emptied but not deleted; showPreviousSessionOutput fills and
    // shows the same one again later.
    if (m_previousOutput) {
        m_previousOutput->hide();
        if (s_previousOutputHooks.clear)
            s_previousOutputHooks.clear(m_previousOutput);
    }
}

void WelcomePage::setButtonsEnabled(bool enabled)
{
    // The wish is remembered because connectionChanged and setupConnectedTo also work out the
    // states again. Without it, a connection change after disableButtons would enable the buttons.
    m_buttonsEnabled = enabled;
    updateButtonStates();
}

// Two conditions, two groups. Commands that need the backend require both m_buttonsEnabled and a
// portal that supports the current tool; the others need just the first. With m_buttonsEnabled
// true and no portal, the run button is disabled while the remote combo box, options and quit stay
// usable, so the user can still choose another connection.
void WelcomePage::updateButtonStates()
{
    bool supported = false;
    Portal *portal = Portal::instance();
    MorvaneTool *tool = MorvaneTool::current();
    // The portal is asked about the tool only once its objects are initialised; until then the
    // tool counts as not supported.
    if (portal && portal->objectsInitialised() && tool)
        supported = portal->isToolSupported(tool->supportName());
    const bool sessionButtons = m_buttonsEnabled && supported;
    for (QWidget *widget : std::initializer_list<QWidget *>{m_ui->runButton, m_ui->profileButton, m_ui->attachButton,
                                                             m_ui->coreButton, m_ui->manualLaunchButton})
        widget->setEnabled(sessionButtons);
    for (QWidget *widget : std::initializer_list<QWidget *>{m_ui->connectedTo, m_ui->optionsButton, m_ui->quitButton,
                                                             m_ui->loadProfileFileButton})
        widget->setEnabled(m_buttonsEnabled);
}

void WelcomePage::connectedToIndexChanged(int index)
{
    if (RemoteLaunchUiLogic *logic = remoteLaunchUiLogic())
        logic->clicked(index);
}

// Rebuilds the combo box from the logic's list. Clearing, adding entries and setting the index all
// can emit currentIndexChanged, which would reach the logic as if the user had chosen something.
// The slot is therefore disconnected first and connected again once the right entry is selected.
void WelcomePage::setupConnectedTo()
{
    QComboBox *combo = m_ui->connectedTo;
    disconnect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &WelcomePage::connectedToIndexChanged);
    RemoteLaunchUiLogic *logic = remoteLaunchUiLogic();
    // An index of -1 means no selection, which also suits the empty list left when there is no
    // logic.
    const int current = logic ? logic->currentIndex() : -1;
    updateButtonStates();
    combo->clear();
    if (logic) {
        for (const QString &text : logic->items()) {
            // A null string stands for a separator. Separators take up an index of their own, so
            // positions in the combo box equal positions in the logic's list: for "A", null, "B"
            // the entry "B" is index 2 in both, and connectedToIndexChanged can pass the index on
            // unchanged.
            if (text.isNull())
                combo->insertSeparator(combo->count());
            else
                combo->addItem(text);
        }
    }
    combo->setCurrentIndex(current);
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &WelcomePage::connectedToIndexChanged);
}

void WelcomePage::connectionChanged()
{
    updateButtonStates();
}

void WelcomePage::setPreviousOutputHooks(const PreviousOutputHooks &hooks)
{
    s_previousOutputHooks = hooks;
}

// The window is created on first use and kept for later calls. Without a create hook, or if the
// hook returns null, nothing happens, and the next click tries again.
void WelcomePage::showPreviousSessionOutput()
{
    if (!m_previousOutput) {
        if (!s_previousOutputHooks.create)
            return;
        m_previousOutput = s_previousOutputHooks.create(this);
        if (!m_previousOutput)
            return;
        const QSize hint = m_previousOutput->sizeHint();
        // At least 600 by 300: a hint of 400 by 500 gives 600 by 500, and an invalid hint of -1 by
        // -1 gives the minimum.
        m_previousOutput->resize(qMax(hint.width(), 600), qMax(hint.height(), 300));
    }
    // Filled on each call, not just after creation, because another session may have ended since
    // the window was last shown.
    if (s_previousOutputHooks.showOutputOf)
        s_previousOutputHooks.showOutputOf(m_previousOutput, m_mainGUI);
    if (m_previousOutput->isVisible())
        m_previousOutput->raise();
    else
        m_previousOutput->show();
}

void WelcomePage::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Return or Enter without modifiers counts, and so does Enter with the keypad flag, which Qt
    // sets for the number pad's key. Shift+Return does not count and is ignored, so it travels on
    // to the parent widget.
    const bool accepted = ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::NoModifier) ||
                          (key == Qt::Key_Enter && (modifiers & Qt::KeypadModifier));
    if (!accepted) {
        event->ignore();
        return;
    }
    // The page's button that has the keyboard; elsewhere on the page, the
    // tool's first command.
    auto *target = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
    // The cast gives null when nothing has the focus or the focused widget is not a button. A
    // focused button outside the page is treated the same way, so Enter here cannot press it.
    if (!target || !isAncestorOf(target)) {
        target = nullptr;
        // isVisibleTo asks whether the button itself has been hidden within the page, regardless
        // of whether the page is on screen.
        if (m_ui->runButton->isVisibleTo(this))
            target = m_ui->runButton;
        else if (m_ui->profileButton->isVisibleTo(this))
            target = m_ui->profileButton;
    }
    if (target && target->isEnabled())
        target->click();
}

void WelcomePage::changeEvent(QEvent *event)
{
    // Texts are set once by setupUi and would otherwise stay in the old language. The remote combo
    // box's entries come from RemoteLaunchUiLogic and are not touched here.
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    QWidget::changeEvent(event);
}

KyrWelcomePage::KyrWelcomePage(MainGUI *mainGUI, QWidget *parent) : WelcomePage(mainGUI, parent)
{
    // The buttons are hidden, not removed, because the base class goes on using their pointers
    // when it styles, enables and retranslates the page. Their places in the layout close up.
    ui().profileButton->hide();
    ui().loadProfileFileButton->hide();
}

#include "moc_welcomepage.cpp"
