#pragma once

// The vi-style editing handler of a text widget. Installed as an event
// filter on the widget, it turns key presses into vi commands while vi
// mode is on (setting ViModeOn of viSetting()); with vi mode off every key
// reaches the widget unchanged.
//
// Normal mode: counts, the motions h j k l w b e 0 ^ $ G gg %, the edits
// x X D C J r p P u Ctrl-R, the operators d c y > < = with a motion or
// doubled (dd, yy ...), the insert commands i a I A o O, visual mode (v,
// V, Ctrl-V), search (/ ? n N) and window commands after Ctrl-W. Insert
// mode passes keys to the widget until Escape. ":" opens the command line;
// its commands go to the owner through handleExCommandRequested first, and
// the handler reports the ones nobody handled.
//
// Commands that would change the text of a read-only widget are refused.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextCursor>
#include <QTextEdit>

class QKeyEvent;
class QPlainTextEdit;
class QWidget;

namespace Scrivel {
namespace FakeVim {

// Process-wide on/off settings of every handler, by number.
enum ViSettingCode { ViModeOn = 0 };
bool viSetting(int code);
void setViSetting(int code, bool on);

class FakeVimHandler : public QObject
{
    Q_OBJECT

public:
    enum Mode { NormalMode, InsertMode, VisualMode, VisualLineMode, VisualBlockMode, CommandLineMode };

    FakeVimHandler(QWidget *widget, QObject *parent);
    ~FakeVimHandler() override;

    void installEventFilter();
    void setCurrentFileName(const QString &fileName) { m_fileName = fileName; }
    QString currentFileName() const { return m_fileName; }
    // Shows a message in the command line.
    void showBlackMessage(const QString &message);
    // Opens the command line with the text typed so far.
    void startCommandInput(const QString &text = QString());

    Mode mode() const { return m_mode; }
    // The text of the last message or of the open command line, as last
    // sent through commandBufferChanged.
    QString commandBuffer() const { return m_shownBuffer; }

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void commandBufferChanged(const QString &contents, int cursorPos);
    // A longer text for the user than the command line holds.
    void extraInformationChanged(const QString &text);
    void selectionChanged(const QList<QTextEdit::ExtraSelection> &selection);
    void moveToMatchingParenthesis(bool *moved, bool *forward, QTextCursor *cursor);
    // Block numbers from 0; a null character when no key was typed.
    void indentRegion(int beginLine, int endLine, QChar typedChar);
    void checkForElectricCharacter(bool *result, QChar c);
    void requestSetBlockSelection(bool on);
    void requestHasBlockSelection(bool *on);
    // Letters as their character codes, with Ctrl held as the lower-case
    // code plus 256; arrows as their Qt key codes.
    void windowCommandRequested(int key);
    void findRequested(bool reverse);
    void findNextRequested(bool reverse);
    void handleExCommandRequested(bool *handled, const QString &cmd, bool hasBang, const QString &args,
                                  int count);
    // The text of a read-only widget changed after all; the owner restores
    // it.
    void readOnlyDocumentModified();
    void readOnlyDocumentTemporarilyModified();

private:
    struct Register
    {
        QString text;
        bool linewise = false;
    };
    // A stretch of text an operator acts on.
    struct Range
    {
        int begin = 0;
        int end = 0;
        bool linewise = false;
    };

    QPlainTextEdit *editor() const;
    bool handleKey(QKeyEvent *event);
    bool handleNormalKey(QKeyEvent *event);
    bool handleInsertKey(QKeyEvent *event);
    bool handleCommandLineKey(QKeyEvent *event);
    bool handleVisualKey(QKeyEvent *event);
    bool wantsKey(QKeyEvent *event) const;

    // Motions: the cursor position a motion key gives, or -1 when the key is
    // no motion. `inclusive` and `linewise` describe the motion for an
    // operator.
    int motionTarget(const QString &key, int count, bool *inclusive, bool *linewise);
    int wordForward(int pos, int count) const;
    int wordBackward(int pos, int count) const;
    int wordEnd(int pos, int count) const;
    int lineStart(int pos) const;
    int lineEnd(int pos) const;
    int firstNonBlank(int pos) const;
    int positionOfLine(int blockNumber, int column) const;
    int clampToLine(int pos) const;
    int matchingParenthesis(int pos) const;

    void moveTo(int pos, bool keepDesiredColumn = false);
    void applyOperator(QChar op, const Range &range);
    void applyPendingOperator(const QString &key, QString motion);
    void applyVisualOperator(const QString &key);
    void applyBlockOperator(QChar op);
    void operateFromCursor(QChar op, int end, bool linewise = false);
    void runNormalCommand(const QString &key, int count);
    // A prefix (r, Ctrl-W) that takes the next key, with its count.
    void waitForKey(const QString &prefix, int count);
    void insertAt(int pos);
    void openLine(bool above);
    void stepThroughHistory(bool undo, int count);
    void deleteRange(const Range &range, bool yank);
    void yankRange(const Range &range);
    void put(bool before, int count);
    void joinLines(int count);
    void replaceCharacters(QChar c, int count);
    void shiftLines(int firstBlock, int lastBlock, int direction);
    bool refuseWhenReadOnly();
    void enterInsertMode();
    void enterNormalMode();
    void enterVisualMode(Mode mode);
    void updateVisualSelection();
    Range visualRange() const;
    void executeCommandLine(const QString &line);
    void showCommandLine();
    void showModeMessage();
    void setBuffer(const QString &text, int cursorPos);
    void resetPending();
    int count() const { return m_count.isEmpty() ? 1 : m_count.toInt(); }
    bool hasCount() const { return !m_count.isEmpty(); }

    QPointer<QWidget> m_widget;
    QString m_fileName;
    bool m_installed = false;
    Mode m_mode = NormalMode;
    QString m_count;
    // An operator (d c y > < =) or a prefix (g r Ctrl-W) waiting for its
    // next key.
    QString m_pending;
    QString m_operatorCount;
    int m_desiredColumn = -1;
    int m_visualAnchor = 0;
    QString m_commandLine;
    int m_commandCursor = 0;
    QString m_shownBuffer;
    Register m_register;
};

} // namespace FakeVim
} // namespace Scrivel
