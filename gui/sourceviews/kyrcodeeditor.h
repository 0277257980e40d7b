#pragma once

// The debugger's view of one source file: a code editor that shows the
// session's breakpoints and tracepoints in its margin, colours the lines
// where processes stand (fading with stack depth), explains a line in its
// tool tips, asks for the type and value of the identifier under the mouse,
// offers breakpoint entries and "Run to here" in its menus, knows the
// variables of each line for tracepoints and warns when the file is newer
// than the program built from it.
//
// The view changes no breakpoint and no process itself: it emits requests
// that the main window carries out, and redraws from the breakpoint model's
// and the main window's notifications.

#include "gui/morphable.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/staticcodechecker.h"

#include <QAbstractListModel>
#include <QMap>
#include <QStringList>
#include <QVector>

class Breakpoint;
class BreakpointModel;
class BreakpointTextMark;
class KyrSourceViewHost;
class LineBuffer;
namespace version_control {
class Manager;
}
class QTextStream;
class VProcess;
class VProcessGroup;

// Executable or library path to the source files built into it.
using BinarySources = QMap<QString, QStringList>;

class KyrCodeEditor : public CodeEditor, public Morphable
{
    Q_OBJECT

public:
    // The variable names of each line of a file, indexed by 1-based line,
    // as the text widget's line annotation 2.
    class VariablesOnLineModel : public QAbstractListModel
    {
    public:
        VariablesOnLineModel(QVector<QStringList> *variables, QObject *parent);
        int rowCount(const QModelIndex &parent = QModelIndex()) const override;
        QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
        bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
        bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
        void reset()
        {
            beginResetModel();
            endResetModel();
        }

    private:
        QVector<QStringList> *m_variables = nullptr;
    };

    KyrCodeEditor(QObject *owner, BreakpointModel *breakpointModel, const QString &debugPath,
                  const QString &localPath, bool isSource, const QString &pairedFile, QWidget *parent,
                  bool savedInSession, version_control::Manager *versionControlManager,
                  QVector<QStringList> *variablesPerLine, BinarySources *binarySources, bool runStaticCheckOnOpen);
    ~KyrCodeEditor() override;

    CodeEditor *clone(QWidget *parent) override;

    // The first mark of the line, or null.
    BreakpointTextMark *breakpointMarkAt(int line) const;
    // The variables of the lines firstLine..lastLine (firstLine alone when
    // lastLine is negative), each name once; with the control flow, also
    // those of the lines that control them.
    QStringList variablesOnLines(bool withControlFlow, int firstLine, int lastLine = -1) const;
    QStringList selectedLinesVariables(bool withControlFlow) const;
    QVector<QList<int>> controlFlowPerLine() const { return mControlFlowPerLine; }
    QVector<QStringList> *variablesPerLine() const { return mVariablesPerLine; }
    VariablesOnLineModel *variablesModel() const { return mVariablesModel; }

    // Runs the installation's helper programs on the local file where it
    // lies: the variable grabber (only while the file's variables are still
    // unknown), the control-flow extractor and, with `startChecker` and
    // static checks enabled, the static checker, whose warnings become line
    // notes when it ends. Nothing runs for a file the portal cannot read.
    void runSourceHelpers(const QString &localPath, bool startChecker);
    StaticCodeChecker *staticChecker() const { return mStaticChecker; }
    // "ftnchek" or "cppcheck" once a checker command was built for the file.
    QString staticCheckerName() const { return mStaticCheckerName; }

    // Reads the output of a variable grabber (pairs of lines: line number,
    // name) into the table, sized to `size` when above 0, else to the
    // number in the output's second-to-last line.
    static void parseVariableGrabberOutput(QVector<QStringList> &table, const QStringList &output, int size);
    // Reads the output of a control-flow helper ("line,controlling,...").
    static void parseControlFlowOutput(QVector<QList<int>> &table, const QStringList &output);
    // The same into this view's table.
    void readControlFlowOutput(const QStringList &output) { parseControlFlowOutput(mControlFlowPerLine, output); }
    // Cuts a tracepoint hint to at most 50 characters and a "...".
    static QString shortenedHint(const QString &hint);
    // Whether the value of an expression of that type is not asked for in
    // a tool tip (functions, arrays); a Fortran type may end in its kind.
    static bool skipsEvaluation(const QString &type, bool fortran);
    // Each colour channel ((d - 1) * g + c) / d; c itself for d = 0.
    static QColor blendTowards(const QColor &c, const QColor &g, int d);
    // A line's tool tip block: processes and threads there, its enabled
    // breakpoints and tracepoints and its warnings.
    void appendLineInfo(QTextStream &stream, int line);
    // The margin tool tip text of a line (what appendLineInfo gives, and
    // what a click would do).
    QString markToolTipText(int line);

    void setLineHighlightingDisabled(bool on) { mLineHighlightingDisabled = on; }
    bool isLineHighlightPending() const { return mLineHighlightPending; }
    QString newerThanText() const { return mNewerThanText; }
    static QString newerThanBinaryBanner() { return QStringLiteral("file-newer-than-binary"); }

public slots:
    void reopenWithNewLocalPath(const QString &newLocalPath, bool emitLocalPathChanged = true) override;
    void updateNewerThanBinary() override;
    void refreshMarks() override;
    bool open(const QString &localPath, const QString &debugPath) override;
    virtual void refresh();
    virtual void breakpointChanged(Breakpoint *breakpoint);
    virtual void updateBreakpointMarks();
    virtual void updateLineHighlighting();

signals:
    void requestBreakpoint(int line, const QString &file);
    void requestTracepoint(int line, const QString &file, const QStringList &variables);
    void editBreakpoint(int breakpointId);
    void toggleBreakpoint(int breakpointId);
    void deleteBreakpoint(int breakpointId);
    void runToLine(int line, const QString &file);
    void addToEvaluate(const QString &identifier);
    void addToWatches(const QString &identifier);
    void sendToCPC(const QString &identifier);
    void sendToCTC(const QString &identifier);
    void viewInMDA(const QString &identifier);
    void breakAtFunction(const QString &function, int line, const QString &file);

protected:
    BreakpointModel *breakpointModel() const { return mBreakpointModel; }
    BinarySources *binarySources() const { return mBinarySources; }
    // Takes the breakpoints off every breakpoint mark; marks left empty go.
    void clearBreakpointMarks();
    // Adds the breakpoint to the line's mark, or to a new mark; with
    // removesBreakpoints false, a new mark leaves its breakpoints in the
    // model when the view lets it go.
    void addBreakpointMark(int line, Breakpoint *breakpoint, bool removesBreakpoints);

    void jumpToIdentifier(const QString &identifier) override;
    // The owner as the debugger main window's services; null when it is gone
    // or is something else.
    KyrSourceViewHost *host() const;
    void addBreakpointMenuEntries(int line, QMenu *menu);

    QString mNewerThanText;
    QString mDebugInformationText;

protected slots:
    void configChanged(const QString &what) override;
    void contextMenuRequested(int line, int pos, QMenu *contextMenu) override;
    void markRequested(int line, Qt::KeyboardModifiers modifiers, Qt::MouseButton button) override;
    void markContextMenuRequested(int line, QMenu *contextMenu) override;
    void markToolTipRequested(const QPoint &point, int line) override;
    void toolTipRequested(const QPoint &point, int textPosition, int line, int charnum) override;
    void checkAndPushBanner(const QString &binaryToRebuild);

private slots:
    void addBreakpointActioned();
    void addTracepointActioned();
    void addTracepointWithControlFlowActioned();
    void deleteBreakpointActioned();
    void editBreakpointActioned();
    void toggleBreakpointActioned();
    void runToHereActioned();
    void maybeUpdateLineHighlighting();
    void onModificationChanged(bool modified);
    void addStaticCheckWarnings(const QList<StaticCheckWarning> &warnings);

private:
    void addNewPointAction(int line, QMenu *menu, int kind, void (KyrCodeEditor::*slot)(), const QString &hint);
    QString focusTargetText(VProcessGroup *group, VProcess *process) const;
    void addExistingBreakpointEntries(int line, QMenu *menu);
    void appendBreakpointParagraphs(QTextStream &stream, BreakpointTextMark *mark, int line);
    void appendWarningParagraphs(QTextStream &stream, BreakpointTextMark *mark);
    bool isRunToHereEnabled() const;
    void appendProcessSection(QString &buffer, LineBuffer *lineBuffer, int line, bool top);

    BreakpointModel *mBreakpointModel = nullptr;
    int mLastToolTipLine = 0;
    QString mLastToolTipIdentifier;
    bool mLineHighlightPending = false;
    QVector<QStringList> *mVariablesPerLine = nullptr;
    QVector<QList<int>> mControlFlowPerLine;
    VariablesOnLineModel *mVariablesModel = nullptr;
    bool mRunStaticCheckOnOpen = false;
    bool mLineHighlightingDisabled = false;
    BinarySources *mBinarySources = nullptr;
    version_control::Manager *mVersionControlManager = nullptr;
    QString mStaticCheckerName;
    // Made before the constructor opens the file, so that opening can start
    // a check; its task is cancelled when the view goes.
    StaticCodeChecker *mStaticChecker = new StaticCodeChecker(this);
};
