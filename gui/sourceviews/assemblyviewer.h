#pragma once

// The debugger's disassembly tab: a read-only source view of the
// pseudo-document "Disassembly" that shows the instructions of the function
// the current process stands in, interleaved with the source lines they
// came from. Instruction rows are keyed by address, source rows by line;
// the current instruction and the other frames of the merged stack tree in
// the same file are coloured, and breakpoints of the listing's source file
// are marked on their source rows (or, for address breakpoints, on their
// instruction rows).

#include "common/position.h"
#include "gui/sourceviews/assemblymodel.h"
#include "gui/sourceviews/kyrcodeeditor.h"

#include <QList>
#include <QMap>

#include <memory>

class CodeViewContainerProxy;
class KyrParallelStackView;
class PSVModelItem;

class AssemblyViewer : public KyrCodeEditor
{
    Q_OBJECT

public:
    // Reads the root of the merged stack tree from the stack view; the
    // debugger window installs it (the view lives above this library); it
    // is given the view set here, null when none.
    using StackRootReader = PSVModelItem *(*)(KyrParallelStackView *view);

    AssemblyViewer(QObject *owner, BreakpointModel *breakpointModel, const QString &debugPath,
                   const QString &localPath, bool isSource, const QString &pairedFile, QWidget *parent,
                   bool savedInSession, version_control::Manager *versionControlManager,
                   QVector<QStringList> *variablesPerLine, BinarySources *binarySources, bool runStaticCheckOnOpen);
    ~AssemblyViewer() override;

    static void setStackRootReader(StackRootReader reader);

    QString getAddressAtLine(int line) const;
    QColor currentFrameColour() const;
    QColor nonCurrentProcessColour() const;
    // The row of the current frame's instruction; 0 when there is none.
    int currentInstructionLine() const;

    const QMap<AddressOrLine, int> &addressRows() const { return mAddressRows; }
    const QMap<int, AddressOrLine> &rowKeys() const { return mRowKeys; }
    const QList<quint64> &frameAddresses() const { return mFrameAddresses; }
    int firstSourceLine() const { return mFirstSourceLine; }
    int lastSourceLine() const { return mLastSourceLine; }
    const Position &lastPosition() const { return mLastPosition; }
    AssemblyModel *model() const { return mModel.get(); }

public slots:
    bool open(const QString &localPath, const QString &debugPath) override;
    void openDisassembly(const QString &instructions);
    void updateViewer();
    void updateBreakpointMarks() override;
    void breakpointChanged(Breakpoint *breakpoint) override;
    void setCodeViewContainer(CodeViewContainerProxy *container);
    void setParallelStackView(KyrParallelStackView *view);
    void resetCache();
    void updateBanner(const QString &path);
    void refresh() override;
    void refreshMarks() override;
    void updateLineHighlighting() override;

protected slots:
    void markRequested(int line, Qt::KeyboardModifiers modifiers, Qt::MouseButton button) override;

private:
    void layoutDisassemblyText(const QString &instructions, QString &shown);
    QString sourceLineText(const QString &listingLine, int line, QStringList &cache);
    void showText(const QString &text);
    void jumpToCurrentInstruction();
    void collectFrameAddresses(const PSVModelItem *item);
    void updateTitle();
    static bool isAddressBreakpoint(const Breakpoint *breakpoint);

    QMap<AddressOrLine, int> mAddressRows;
    QMap<int, AddressOrLine> mRowKeys;
    Position mLastPosition;
    CodeViewContainerProxy *mCodeViewContainer = nullptr;
    std::unique_ptr<AssemblyModel> mModel;
    KyrParallelStackView *mParallelStackView = nullptr;
    QList<quint64> mFrameAddresses;
    qint32 mFirstSourceLine = -1;
    qint32 mLastSourceLine = -1;
};
