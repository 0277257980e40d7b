#pragma once

// The start page that fills the main window while no session runs: the
// ways to begin work (run, profile, attach, open a core file, load a
// profile data file, manual launch), options and quit, the remote-system
// row, the two tool buttons, the help links and the button that reopens
// the previous session's program output. The page does nothing by itself:
// every button becomes a signal that the main GUIs connect to. Return
// presses the page's button that has the keyboard, else the first command.
//
// Each tool has a small subclass that hides the other tool's buttons in
// its constructor (KyrWelcomePage hides Profile and Load profile data file).

#include <QPalette>
#include <QPointer>
#include <QWidget>

class FixedHeightProxyWidget;
class QBoxLayout;
class FlatButton;
class FlatCommandLinkButton;
class LinkLabel;
class MainGUI;
class MorvaneTool;
class QComboBox;
class QLabel;
class QPushButton;
class RemoteLaunchUiLogic;
class SideBarWidget;

// The page's palette: white window and base, dark text, light buttons.
QPalette welcomePalette();

// The widgets of the page, under their form names.
struct WelcomePageForm
{
    SideBarWidget *sideBar = nullptr;
    QLabel *label = nullptr;
    FlatButton *kyrButton = nullptr;
    FlatButton *orqButton = nullptr;
    LinkLabel *supportLabel = nullptr;
    LinkLabel *tutorialsLabel = nullptr;
    LinkLabel *homePageLabel = nullptr;
    QLabel *label_2 = nullptr;
    FlatCommandLinkButton *runButton = nullptr;
    FlatCommandLinkButton *profileButton = nullptr;
    FlatCommandLinkButton *attachButton = nullptr;
    FlatCommandLinkButton *coreButton = nullptr;
    FlatCommandLinkButton *loadProfileFileButton = nullptr;
    FlatCommandLinkButton *manualLaunchButton = nullptr;
    FlatCommandLinkButton *optionsButton = nullptr;
    QLabel *remoteLaunchLabel = nullptr;
    QComboBox *connectedTo = nullptr;
    FlatCommandLinkButton *quitButton = nullptr;
    FixedHeightProxyWidget *showPreviousOutputProxyWidget = nullptr;
    QPushButton *showPreviousOutput = nullptr;

    void setupUi(QWidget *page);
    void retranslateUi(QWidget *page);

private:
    void setupSideBar(QWidget *page, QBoxLayout *horizontalLayout);
    void setupSessionColumn(QWidget *page, QBoxLayout *horizontalLayout);
};

class WelcomePage : public QWidget
{
    Q_OBJECT

public:
    WelcomePage(MainGUI *mainGUI, QWidget *parent = nullptr);
    ~WelcomePage() override;

    const WelcomePageForm &form() const { return *m_ui; }
    MainGUI *mainGUI() const { return m_mainGUI; }
    bool areButtonsEnabled() const { return m_buttonsEnabled; }

    // The tool buttons' line colours and checked states.
    void setToolButtons(MorvaneTool *debuggerTool, MorvaneTool *profilerTool);
    void showPreviousOutputButton();
    void hidePreviousOutputButton();
    // Enables every session button at once, whatever the state (screenshots).
    void enableAllButtons();

    // The window that shows the previous session's program output belongs
    // to the session dialogs, above this layer; they install how it is made,
    // filled from the main GUI's output and cleared. Without hooks the
    // button does nothing.
    struct PreviousOutputHooks
    {
        QWidget *(*create)(QWidget *parent) = nullptr;
        void (*showOutputOf)(QWidget *window, MainGUI *mainGUI) = nullptr;
        void (*clear)(QWidget *window) = nullptr;
        // Whether the main GUI holds output of a session to show again
        // (without the hook: always).
        bool (*hasOutputOf)(MainGUI *mainGUI) = nullptr;
    };
    static void setPreviousOutputHooks(const PreviousOutputHooks &hooks);
    QWidget *previousOutputWindow() const { return m_previousOutput.data(); }

    // The main GUI's remote-launch logic (its child), or null.
    RemoteLaunchUiLogic *remoteLaunchUiLogic() const;

signals:
    void runClicked();
    void profileClicked();
    void attachClicked();
    void coreClicked();
    void manualLaunchClicked();
    void loadProfileFileClicked();
    void quitClicked();
    void optionsClicked();
    void linkHovered(const QString &link);
    void switchToKyr();
    void switchToOrq();

public slots:
    void enableButtons();
    void disableButtons();
    void setButtonsEnabled(bool enabled);
    void connectedToIndexChanged(int index);
    void setupConnectedTo();
    void connectionChanged();
    void showPreviousSessionOutput();

protected:
    virtual void setupPage();
    void keyPressEvent(QKeyEvent *event) override;
    // Tab and Shift+Tab go round the page's own controls: the views it
    // stands in front of (and the area round it) are no stops while it
    // has the keyboard.
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent *event) override;
    WelcomePageForm &ui() { return *m_ui; }

private:
    void updateButtonStates();
    void connectButtonSignals();
    QList<FlatCommandLinkButton *> commandButtons() const;

    std::unique_ptr<WelcomePageForm> m_ui = std::make_unique<WelcomePageForm>();
    MainGUI *m_mainGUI = nullptr;
    bool m_buttonsEnabled = true;
    QPointer<QWidget> m_previousOutput;
};

// The debugger's start page: without the profiler's two buttons.
class KyrWelcomePage : public WelcomePage
{
    Q_OBJECT

public:
    KyrWelcomePage(MainGUI *mainGUI, QWidget *parent = nullptr);
};
