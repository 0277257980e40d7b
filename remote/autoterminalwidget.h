#pragma once

// The login prompt pane of the connecting dialogs: the terminal of an SSH
// connection behind a "Show Terminal >>" button. The pane unfolds by itself,
// with the keyboard focus in the terminal, whenever the terminal's text
// holds more prompt words (password, pass phrase, code, PIN, token, user
// name, host-key question) than it held before.

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QPushButton;
class Terminal;
class TerminalWidget;

class AutoTerminalWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AutoTerminalWidget(QWidget *parent = nullptr);
    ~AutoTerminalWidget() override;

    // Attaches the terminal to the view; null detaches the current one.
    void setTerminal(Terminal *terminal);
    // Folds the pane, clears the text and forgets the prompts seen (and the
    // button below).
    void reset();
    // From now on Return and Enter in the terminal press `button` (a
    // dialog's OK once its result shows) instead of reaching the terminal's
    // program; null gives them back to the program.
    void setReturnPresses(QAbstractButton *button);

    bool isTerminalVisible() const { return m_terminalVisible; }
    int promptCount() const { return m_promptCount; }
    TerminalWidget *terminalWidget() const { return m_terminalWidget; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The prompt words in the text ("PIN" case-sensitive, the others not;
    // overlapping occurrences counted).
    static int countPromptWords(const QString &text);

signals:
    void newPrompt();
    void returnPressed();
    void visibilityChanged(bool visible);

public slots:
    void showTerminal();
    void hideTerminal();
    void checkForPasswordPrompt();
    void toggleTerminal();

private:
    QPushButton *m_button = nullptr;
    TerminalWidget *m_terminalWidget = nullptr;
    QPointer<QAbstractButton> m_returnButton;
    int m_promptCount = 0;
    bool m_terminalVisible = false;
};
