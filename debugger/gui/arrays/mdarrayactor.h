#pragma once

// The controller behind one array viewer window. The debugger's main window
// makes one per request to view an array, with the expression to show; the
// actor makes and owns its window, turns the user's commands into requests
// to the debugged processes (each carried by an action of mdaactions.h or
// of the export actions), fills the window's table from the answers and
// lives until the session ends.
//
// The table shows one slice of the array: the dimensions on rows combine
// into the row index, those on columns into the column index. Only the
// cells in view are fetched, and only those that have not arrived since the
// table was last reset (`missingCells`). The jobs that need the whole slice
// (statistics, exports, the 3-D view) ask for it with their own actions.
//
// Row, column and cell counts are products of the dimensions' sizes; one
// that does not fit in 64 bits counts as too big, never as a small table.

#include "common/processset.h"
#include "gui/actor.h"
#include "protocol/replies/arrayexpression.h"

#include <QMessageBox>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class Action;
class ArrayExpressionEditorActor;
class ArrayResponse;
class MDArrayViewer;
class MDATable;
class MDAExportAction;
class MDAExportFileAction;
class MDAVisualise;
class QPoint;
class QWidget;
class StatisticsResponse;
class StatisticsWidget;

// Table coordinates: the row index combines the indices of the dimensions
// on rows, the column index those on columns.
using uindex_t = quint64;

// The outcome of a Go To.
struct GoToElementResult
{
    enum Type { Success = 0, DimensionMismatch = -2, NotIntegers = -3, OutOfBounds = -4 };
};

class MDArrayActor : public Actor
{
    Q_OBJECT

public:
    // How the actor asks and tells: the box's icon, title, text, buttons and
    // default button; the answer is the button chosen. Tests put their own in.
    using MessageBoxFunction = std::function<int(QMessageBox::Icon, const QString &, const QString &,
                                                 QMessageBox::StandardButtons, QMessageBox::StandardButton)>;

    // What a file export writes.
    enum class ExportKind { ListCsv, TableCsv, Hdf5 };

    MDArrayActor(QWidget *parent, const QString &expression);
    ~MDArrayActor() override;

    // Shows the window.
    void show();

    MDArrayViewer *viewer() const;
    MDATable *table() const { return m_table; }
    StatisticsWidget *statisticsPanel() const { return m_statisticsPanel; }
    ArrayExpressionEditorActor *editorActor() const { return m_editorActor; }
    // The editor's expression text.
    QString expression() const;

    // The slice of the last evaluation, the processes asked and the filter.
    const ArrayExpression &definition() const { return m_definition; }
    const ProcessSet &processes() const { return m_processes; }
    const QString &filter() const { return m_filter; }
    uindex_t rowCount() const { return m_rowCount; }
    uindex_t columnCount() const { return m_columnCount; }
    // Whether rows × columns overflowed 64 bits.
    bool isCellCountOverflowed() const { return m_cellCountOverflow; }
    // The table cells whose values have not arrived since the table was
    // last reset (x column, y row).
    const QRegion &missingCells() const { return m_missingCells; }
    bool isEvaluated() const { return m_evaluated; }
    // A refresh of the cells in view is due once the view settles.
    bool isRefreshPending() const { return m_updateTimer.isActive(); }
    bool isStatisticsValid() const { return m_statisticsValid; }
    MDAVisualise *visualisation() const { return m_visualisation; }

    // Shows a box through the message function (a modal QMessageBox with
    // the window as parent unless a test put its own in).
    int showMessage(QMessageBox::Icon icon, const QString &title, const QString &text,
                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    void setMessageBoxFunction(MessageBoxFunction function) { m_messageBoxFunction = std::move(function); }
    // How the export chooses its file: returns the name (empty when
    // cancelled) and sets the chosen filter. Tests put their own in.
    using SaveFileFunction = std::function<QString(const QString &filters, QString *selectedFilter)>;
    void setSaveFileFunction(SaveFileFunction function) { m_saveFileFunction = std::move(function); }

    // Places one answer (or one merged answer) in the table.
    void fillTable(ArrayResponse *answer);

    // Asks before a job that needs the whole slice; true to go on.
    bool confirmFullRetrieval(bool groupWideCheck);
    // Opens the file through the export action and asks for the slice.
    void exportToFile(const QString &fileName, ExportKind kind);
    // The "get type" query of the slice's first element, answered to the
    // action's type query.
    void requestElementType(MDAExportAction *action);
    // The whole slice of the last evaluation, for the action.
    void requestSlice(bool useAxes, bool sparse, bool binary, bool convertToDouble, bool forceRowMajor,
                      Action *action);

    // A finished table request is followed by a quiet one for the cells in
    // view that are still missing.
    void unregisterAction(ActorAction *action) override;

signals:
    // The cells covered by an answer just placed in the table.
    void newData(int top, int left, int bottom, int right);
    void launchAssistant(const QString &page);
    // The expression of one element, to be compared across processes.
    void compareAcrossProcesses(const QString &expression);

public slots:
    void updateRegion(uindex_t top, uindex_t left, uindex_t bottom, uindex_t right, bool quiet = false,
                      bool force = false);
    void sessionTerminating();
    void exportData();

    // For the request actions.
    void result(StatisticsResponse *statistics);
    void visualiseDataReady(ArrayResponse *answer);

    GoToElementResult::Type gotoElementLogic(const QString &text);
    void gotoElement(const QString &subscript);
    void emitCompareElementAcrossProcesses();

private slots:
    void evaluate();
    void autoUpdateToggled(bool on);
    void visualiseData();
    void statisticsSelected();
    void updateContents();
    void updateContentsDelayed();
    void updateContentsQuiet();
    void processChanged();
    void currentProcessPlayed();
    void nonCurrentProcessPlayed();
    void vizWidgetClosed();
    void tableContextMenuRequested(qlonglong row, qlonglong col, const QPoint &point);
    void tableDoubleClicked(qlonglong row, qlonglong col, int button, const QPoint &point);

private:
    Q_DISABLE_COPY(MDArrayActor)

    bool selectProcesses();
    void computeTableShape();
    bool checkTableSize();
    void prepareTable();
    void prepareStaggeredTable();
    void updateVisibleRegion(bool quiet);
    void placeValues(const ArrayResponse &answer);
    void showVisibleSets(const ArrayResponse &answer, uindex_t top, uindex_t left, uindex_t bottom,
                         uindex_t right);
    void resetCells();
    QWidget *window() const;
    bool hasDistributedDimensions() const;

    ArrayExpressionEditorActor *m_editorActor = nullptr;
    ProcessSet m_visibleRows;
    ProcessSet m_visibleColumns;
    MDAVisualise *m_visualisation = nullptr;
    StatisticsWidget *m_statisticsPanel = nullptr;
    std::unique_ptr<MDArrayViewer> m_viewer;
    MDATable *m_table = nullptr;
    QRegion m_missingCells;
    QTimer m_updateTimer;
    ProcessSet m_processes;
    QString m_filter;
    uindex_t m_rowCount = 0;
    uindex_t m_columnCount = 0;
    bool m_cellCountOverflow = false;
    int m_leftHeaderLines = 0;
    int m_topHeaderLines = 0;
    bool m_evaluated = false;
    bool m_statisticsValid = false;
    std::unique_ptr<ArrayExpression> m_pendingDefinition;
    ArrayExpression m_definition;
    MessageBoxFunction m_messageBoxFunction;
    SaveFileFunction m_saveFileFunction;
};
