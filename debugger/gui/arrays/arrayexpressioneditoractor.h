#pragma once

// The checker behind the array expression editor. It watches the
// expression text and the distributed-dimension count, keeps one dimension
// (DimensionWidget) per placeholder and per distributed dimension, asks the
// backend for an array's definition when the user types the first opening
// bracket after an array name and writes the subscripts and bounds itself,
// builds the ArrayExpression the viewer evaluates and posts its status
// ("is_defined", "check_expression", "busy") to the editor's Feedback list.

#include "gui/actor.h"
#include "protocol/replies/arrayexpression.h"

#include <QChar>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimer>

struct ArrayDefinition;
class ArrayExpressionEditor;
class DimensionWidget;
class FillMDABounds;

class ArrayExpressionEditorActor : public Actor
{
    Q_OBJECT

public:
    static constexpr int DimensionTimerMs = 500;

    explicit ArrayExpressionEditorActor(ArrayExpressionEditor *editor);
    ~ArrayExpressionEditorActor() override;

    // With `rebuild`, the current request is built afresh first.
    ArrayExpression arrayExpression(bool rebuild);
    ArrayExpression buildArrayExpression();
    // Restores a request into the editor (bound expressions excepted).
    void setArrayExpression(const ArrayExpression &value);
    bool isColumnMajor() const { return m_current.zColumnMajor(); }
    void setColumnMajor(bool columnMajor);
    bool hasDistributedDimensions() const { return m_current.distributedDimensionCount() > 0; }
    ArrayExpressionEditor *editor() const;

    bool isBusy() const { return m_busy; }
    bool isAutoFillPending() const { return m_autoFillPending; }
    // Every dimension made since the last clear, shown or hidden.
    const QList<DimensionWidget *> &knownDimensions() const { return m_known; }
    // The feedback key of a status message ("ae:<n>:<id>").
    QString messageKey(const QString &id) const;

    // Intervals, shortened by tests.
    void setDimensionTimerInterval(int ms) { m_dimensionTimerMs = ms; }
    void setDefinitionTimeout(int ms) { m_definitionTimeoutMs = ms; }
    int definitionTimeout() const { return m_definitionTimeoutMs; }
    const QTimer &dimensionTimer() const { return m_dimensionTimer; }

public slots:
    // Sets the editor's text and re-derives the rows at once.
    void setExpression(const QString &expression);
    // Asks the current process for the definition of the expression.
    void initDimensions(const QString &expression);
    void numProcsChanged(int num);
    void sessionTerminating();
    void setBusy(bool busy);

signals:
    void boundsChanged();
    void dimensionExampleAvailable(const QString &format, const QString &example);

private slots:
    void expressionChanged();
    void updateDimensions();
    void clearDimensions();
    void checkOptions();
    void startDimTimer();
    void stopDimTimer();

private:
    Q_DISABLE_COPY(ArrayExpressionEditorActor)
    friend class FillMDABounds;
    friend class ArrayExpressionEditor;

    // Called by FillMDABounds with the answer, or with an empty definition
    // after its time-out.
    void fillBounds(const QString &array, const ArrayDefinition &definition);
    // A definition request ended without calling fillBounds (the process
    // was not paused, or the answer was of another kind).
    void definitionRequestEnded(FillMDABounds *request);
    QChar indexBracket();
    DimensionWidget *makeDimension(const QString &name, bool distributed, qint64 from, qint64 to);
    DimensionWidget *knownDimension(const QString &name) const;
    void place(const QString &name, bool distributed, QList<DimensionWidget *> &target, qint64 *remaining);
    static void applyDefaultDisplays(const QList<DimensionWidget *> &ordered);
    void postMessage(const QString &id, bool show);
    // Called by the editor as it goes.
    void withdrawAllMessages();

    ArrayExpressionEditor *m_editor = nullptr;
    QTimer m_dimensionTimer;
    QList<DimensionWidget *> m_known;
    ArrayExpression m_current;
    bool m_autoFillPending = false;
    int m_lastLength = 0;
    QChar m_indexBracket;
    int m_suppressionDepth = 0;
    QSet<QString> m_postedKeys;
    FillMDABounds *m_pendingRequest = nullptr;
    bool m_busy = false;
    int m_instance = 0;
    int m_dimensionTimerMs = DimensionTimerMs;
    int m_definitionTimeoutMs = 5000;
};
