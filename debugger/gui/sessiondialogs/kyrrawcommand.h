#pragma once

// The Raw Command window: the user types a command for the underlying
// debugger of the processes in focus and reads each process's answer on its
// own, chosen with a process selector. All output is kept per rank until
// cleared; ranks with identical output share one entry of the store.

#include "debugger/gui/sessiondialogs/viewerprocessmap.h"

#include <QDockWidget>
#include <QString>
#include <QTimer>

class ElidedLabel;
class ProcessSpinBox;
class QComboBox;
class QPlainTextEdit;
class QPoint;
class QPushButton;
class RawOutputResponse;

class KyrRawCommand : public QDockWidget
{
    Q_OBJECT

public:
    explicit KyrRawCommand(QWidget *parent);
    ~KyrRawCommand() override;

    static QColor echoColour() { return QColor(90, 120, 145, 255); }
    static QColor errorColour() { return QColor(176, 64, 64, 255); }

    QComboBox *commandBox() const { return mCommandBox; }
    QPushButton *sendButton() const { return mSendButton; }
    ElidedLabel *commandSentLabel() const { return mCommandSentLabel; }
    ProcessSpinBox *processSelector() const { return mProcessSelector; }
    QWidget *selectorRow() const { return mSelectorRow; }
    QPlainTextEdit *outputView() const { return mOutputView; }
    const ViewerProcessMap &outputStore() const { return mOutput; }
    QString outputText() const { return getOutput(); }

public slots:
    void commandOutput(RawOutputResponse *outputResponse);
    void setCommandText(const QString &processOrGroupName, const QString &command);
    void displayOutput(int rank);
    void disable();
    void setCommand(const QString &cmd);
    void sendCommand();
    void clear();
    QString getOutput() const;
    void selectCurrentProcess();
    void updateOutputSelect();
    void showOutputContextMenu(const QPoint &p);

private:
    void buildLayout();
    QString targetName() const;

    QString mLastCommand;
    ViewerProcessMap mOutput;
    QTimer mSelectTimer;
    QComboBox *mCommandBox = nullptr;
    QPlainTextEdit *mOutputView = nullptr;
    QPushButton *mSendButton = nullptr;
    ElidedLabel *mCommandSentLabel = nullptr;
    ProcessSpinBox *mProcessSelector = nullptr;
    QWidget *mSelectorRow = nullptr;
};
