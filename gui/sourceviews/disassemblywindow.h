#pragma once

// A free-standing window that shows the instructions of a function the user
// names: address, offset, bytes and instruction text, one row each, with
// the current process's instruction selected and kept in view. The window
// sends nothing itself; its DisassemblyActor does.

#include "protocol/replies/disassemblyresponse.h"

#include <QDialog>
#include <QMap>
#include <QPointer>

class DisassemblyActor;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;
class ReadOnlySelectionTreeWidget;

class DisassemblyWindow : public QDialog
{
    Q_OBJECT

public:
    DisassemblyWindow(DisassemblyActor *actor, QWidget *parent);
    ~DisassemblyWindow() override;

    QLineEdit *symbolLineEdit() const { return mSymbolLineEdit; }
    QPushButton *disassemblePushButton() const { return mDisassemblePushButton; }
    ReadOnlySelectionTreeWidget *instructionsTreeWidget() const { return mInstructionsTreeWidget; }
    QDialogButtonBox *buttonBox() const { return mButtonBox; }
    quint64 currentAddress() const { return mCurrentAddress; }

signals:
    void launchAssistant(const QString &page);

public slots:
    void disassemble();
    void symbolChanged(const QString &symbol);
    void busy();
    void idle();
    void allBusy();
    void disassembly(const QList<DisassemblyResponse::Instruction> &instructions);
    void currentInstructionAddressChanged(quint64 address);
    void disassemblyFailed(const QString &symbol, const QString &errorMessage);
    void updateSelectedLine();
    void helpPushButton_clicked();

private:
    void setupForm();
    void widenToColumns();
    bool sessionIsIdle() const;

    QLabel *mLabel = nullptr;
    QLineEdit *mSymbolLineEdit = nullptr;
    QPushButton *mDisassemblePushButton = nullptr;
    ReadOnlySelectionTreeWidget *mInstructionsTreeWidget = nullptr;
    QDialogButtonBox *mButtonBox = nullptr;
    // Goes first at session end; the window follows later.
    QPointer<DisassemblyActor> mActor;
    quint64 mCurrentAddress = ~quint64(0);
    QMap<quint64, QTreeWidgetItem *> mAddressItems;
    bool mRequestedHere = false;
    bool mOverrideCursorSet = false;
};
