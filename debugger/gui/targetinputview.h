#pragma once

// The one-line panel under the program output through which the user types
// the debugged program's standard input, sends a whole file or sends
// end-of-file. Where the input goes depends on the MPI implementation: some
// pass it only through their launcher process, some not at all, and a
// program the session attached to cannot be fed; a note above the line says
// so. Input that cannot be delivered is not echoed as sent: the output view
// gets a note instead.

#include "gui/morphable.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class KyrOutputView;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class VMaster;

class TargetInputView : public QWidget, public Morphable
{
    Q_OBJECT

public:
    TargetInputView(QWidget *parent, KyrOutputView *outputView);
    ~TargetInputView() override;

    // The end of input as the target side expects it, and its echo.
    static QString eofText() { return QStringLiteral("<KYR-EOF>"); }

    QLineEdit *lineEdit() const { return mInput; }
    QLabel *noteLabel() const { return mNoteLabel; }
    QMenu *moreMenu() const { return mMoreMenu; }
    QStringList history() const { return mHistory; }

    void morphInputEnabled(bool enabled) override;

signals:
    void inputReceived(const QString &text);

public slots:
    virtual void sendInputFromFile();
    void sendEOF();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildForm();
    void retranslateUi();
    // Returns whether the text went to a master; false when there is no
    // process (or no launcher process) to take it.
    bool sendToProgram(const QString &text);
    // The master that takes the program's input now, or null.
    VMaster *inputMaster() const;
    // Echoes what went to the program, or notes in the output view that
    // `what` could not be sent.
    void reportSent(bool sent, const QString &echo, const QString &what);
    void sendLine();

    KyrOutputView *mOutputView = nullptr;
    QLabel *mNoteLabel = nullptr;
    QWidget *mInputContainer = nullptr;
    QLabel *mPromptLabel = nullptr;
    QLineEdit *mInput = nullptr;
    QPushButton *mMoreButton = nullptr;
    QMenu *mMoreMenu = nullptr;
    QAction *mFileAction = nullptr;
    QAction *mEofAction = nullptr;
    QStringList mHistory;
    int mHistoryIndex = 0;
};
