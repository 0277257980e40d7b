#pragma once

// The window with what the memory debugger knows about one pointer
// expression of one process: where it points, the size and address of its
// heap block, and the stacks at which the block was allocated and freed.
// A line of either stack jumps to its source; a stack can be copied; the
// advice links hand the expression to the comparison across processes or
// threads. Made for one pointer, filled once when the process answers.

#include "config/fixedheightdialog.h"
#include "gui/actorbase.h"

#include <QList>
#include <QModelIndex>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class Command;
class PositionResponse;
class QHBoxLayout;
class QDialogButtonBox;
class QLabel;
class QListWidget;
class QMenu;
class QWidget;
class Response;

class PointerDetailsDialog : public FixedHeightDialog, public ActorBase
{
    Q_OBJECT
    Q_DISABLE_COPY(PointerDetailsDialog)

public:
    enum StackType { AllocatedStack = 0, DeallocatedStack = 1 };
    Q_ENUM(StackType)
    using Address = quint64;

    explicit PointerDetailsDialog(QWidget *parent = nullptr);
    ~PointerDetailsDialog() override;

    // Asks process `process` (-6: the current process) for the details of
    // `pointer`; the answer reaches the dialog's responseReceived. Nothing
    // is sent when there is no such process.
    static void requestDetails(PointerDetailsDialog *dialog, const QString &pointer, int process);

    // What was asked for, and of which process (-6 until a process is found).
    QString pointer() const { return m_requestedPointer; }
    int rank() const { return m_requestedRank; }

    // For checking the window without the mouse.
    QString expression() const { return m_expression; }
    QString sizeText() const;
    int locationCode() const { return m_locationCode; }
    QString locationName() const { return m_locationName; }
    bool isDeallocatedStackHidden() const;
    bool isAllocatedStackHidden() const;
    QString typeText() const;
    QString pointerText() const;
    QString bytesText() const;
    QStringList stackLines(StackType stack) const;

    // The sentence shown for a location code (`name`: the memory kind of
    // code 17).
    static QString locationMessage(int code, const QString &name);

signals:
    void frameClicked(int frame, PointerDetailsDialog::StackType stack);
    void dataReceived();
    void launchAssistant(const QString &page);
    void sendExpressionToCPC(const QString &expression);
    void sendExpressionToCTC(const QString &expression);

public slots:
    virtual void clear();
    virtual void setData(const QString &pointer, const QString &message, qulonglong size,
                         const QStringList &allocatedStack, const QStringList &deallocatedStack, Address addr);

protected slots:
    virtual void jumpToFrame(int index, PointerDetailsDialog::StackType stack);
    virtual bool canJumpToFrame(int index);

public slots:
    // The answer to requestDetails; the command is not used.
    virtual void responseReceived(Command *command, Response *response);

private slots:
    void copyAllocatedStackToClipboard();
    void copyDeallocatedStackToClipboard();
    void allocatedFrameClicked(const QModelIndex &index);
    void allocatedMenuRequested(const QPoint &pos);
    void deallocatedFrameClicked(const QModelIndex &index);
    void deallocatedMenuRequested(const QPoint &pos);
    void linkActivated(const QString &link);
    void helpRequested();

protected:
    bool event(QEvent *event) override;

private:
    using Frames = std::vector<std::unique_ptr<PositionResponse>>;

    void keepStacksWhole();

    void buildForm();
    QWidget *buildStackPane(const QString &suffix, const QString &title, QListWidget **list);
    static void copyListToClipboard(QListWidget *list);
    void showStack(QWidget *pane, QListWidget *list, const QStringList &lines);

    QLabel *mVariableLabel = nullptr;
    QLabel *mPointerLabel = nullptr;
    QLabel *mTypeLabel = nullptr;
    QLabel *mSizeTextLabel = nullptr;
    QLabel *mSizeLabel = nullptr;
    QLabel *mBytesLabel = nullptr;
    QWidget *mAllocatedStackWidget = nullptr;
    QWidget *mDeallocatedStackWidget = nullptr;
    QListWidget *mAllocatedStackListWidget = nullptr;
    QListWidget *mDeallocatedStackListWidget = nullptr;
    QLabel *clickAdvice = nullptr;
    QLabel *mCompareProcessesAdvice = nullptr;
    QLabel *mCompareThreadsAdvice = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    QString m_expression;
    QMenu *m_allocatedMenu = nullptr;
    QMenu *m_deallocatedMenu = nullptr;
    Frames m_allocatedFrames;
    Frames m_deallocatedFrames;
    int m_locationCode = 0;
    bool m_stacksShown = false;
    QString m_locationName;

    QString m_requestedPointer;
    int m_requestedRank = -6;
};
