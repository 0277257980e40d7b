/*
 * Turns edits of an array expression into dimension rows and an ArrayExpression. An edit either
 * restarts a delay timer, after which updateDimensions derives the rows from the text, or, when it
 * adds the first opening bracket, sends a definition request whose answer arrives in fillBounds.
 * Both paths share m_known, where a dimension keeps its range while its row is hidden, and
 * m_current, which holds the layout and the last request stored. fillBounds, clearDimensions and
 * setArrayExpression raise m_suppressionDepth while they write to the editor, so that their
 * changes are not taken for typing.
 */
#include "debugger/gui/arrays/arrayexpressioneditoractor.h"

#include "debugger/gui/arrays/arrayexpressioneditor.h"
#include "debugger/gui/arrays/dimensionwidget.h"
#include "debugger/gui/arrays/fillmdabounds.h"
#include "debugger/model/vprocess.h"
#include "gui/feedback.h"
#include "protocol/replies/arraydefinition.h"

#include <QSpinBox>

namespace {

// Numbers start at 1 and are not reused while the program runs, so the message keys of two actors
// never coincide.
int nextEditorActorInstance()
{
    static int counter = 0;
    return ++counter;
}

// Copies all the other constructor arguments from the old value. An argument left out here would
// be lost whenever the layout changes.
ArrayExpression arrayExpressionWithLayout(const ArrayExpression &value, bool columnMajor)
{
    return ArrayExpression(value.expression(), value.replacees(), value.distributedDimensionCount(), value.zMins(),
                           value.zMaxs(), value.axes(), columnMajor, value.zMinExpressionsIndependent(),
                           value.zMaxExpressionsIndependent(), value.zMinExpressionDependent(),
                           value.zMaxExpressionDependent());
}

// The result borrows the widgets as plain Dimension pointers and must not outlive them.
QList<const Dimension *> editorDimensionsOf(const QList<DimensionWidget *> &widgets)
{
    QList<const Dimension *> dimensions;
    for (const DimensionWidget *widget : widgets)
        dimensions.append(widget);
    return dimensions;
}

} // namespace

ArrayExpressionEditorActor::ArrayExpressionEditorActor(ArrayExpressionEditor *editor)
    : Actor(editor), m_editor(editor), m_instance(nextEditorActorInstance())
{
    // Single shot: one pause in typing gives one update, and the next edit has to start the timer
    // again.
    m_dimensionTimer.setSingleShot(true);
    connect(&m_dimensionTimer, &QTimer::timeout, this, &ArrayExpressionEditorActor::updateDimensions);
    m_editor->showHelpText();
    connect(m_editor, &ArrayExpressionEditor::distributedDimensionCountChanged, this,
            &ArrayExpressionEditorActor::expressionChanged);
    connect(m_editor, &ArrayExpressionEditor::expressionChanged, this, &ArrayExpressionEditorActor::expressionChanged);
    // Puts up the "is_defined" message at once if the initial text gives no valid request.
    checkOptions();
    setBusy(false);
}

ArrayExpressionEditorActor::~ArrayExpressionEditorActor()
{
    m_dimensionTimer.stop();
    // Requests cancelled as the actor goes end without telling it.
    m_pendingRequest = nullptr;
}

ArrayExpressionEditor *ArrayExpressionEditorActor::editor() const
{
    return m_editor;
}

QString ArrayExpressionEditorActor::messageKey(const QString &id) const
{
    return QStringLiteral("ae:%1:%2").arg(m_instance).arg(id);
}

QChar ArrayExpressionEditorActor::indexBracket()
{
    // A null character means the bracket has not been asked for yet. Once a real one is stored,
    // this actor keeps it for its lifetime.
    if (m_indexBracket.isNull())
        m_indexBracket = VProcess::indexBracket();
    return m_indexBracket;
}

void ArrayExpressionEditorActor::setColumnMajor(bool columnMajor)
{
    if (m_current.zColumnMajor() != columnMajor)
        m_current = arrayExpressionWithLayout(m_current, columnMajor);
}

// --- Watching the editor ---------------------------------------------------------

void ArrayExpressionEditorActor::expressionChanged()
{
    // m_lastLength stays untouched here too, so it keeps describing the last text handled as an
    // edit.
    if (m_suppressionDepth > 0)
        return;
    const QString text = m_editor->expression();
    const int length = text.size();
    // "arr[" after "arr" qualifies: length 4 exceeds 3 and the first bracket is at index 3.
    // "a[0][" does not, as its first bracket is at 1, nor does deleting back from "arr[0" to
    // "arr[", because the text got shorter.
    if (length > m_lastLength && length > 0 && text.indexOf(indexBracket()) == length - 1) {
        // The first opening bracket, just typed at the end: ask what the array is.
        m_autoFillPending = true;
        // Stores the length without the bracket, 3 for "arr[", so the same text reported again
        // still counts as grown and asks again.
        m_lastLength = length - 1;
        initDimensions(text.left(length - 1));
        return;
    }
    startDimTimer();
    m_lastLength = length;
}

void ArrayExpressionEditorActor::startDimTimer()
{
    // Starting a running QTimer restarts it, so the rows wait until no edit has come for the whole
    // interval.
    m_dimensionTimer.start(m_dimensionTimerMs);
    postMessage(QStringLiteral("check_expression"), true);
}

void ArrayExpressionEditorActor::stopDimTimer()
{
    m_dimensionTimer.stop();
    postMessage(QStringLiteral("check_expression"), false);
}

void ArrayExpressionEditorActor::setExpression(const QString &expression)
{
    m_editor->setExpression(expression);
    // Does not wait for the timer: updateDimensions stops it first, including one that the new
    // text has just started.
    updateDimensions();
}

void ArrayExpressionEditorActor::numProcsChanged(int)
{
    // The number passed is not used. updateDimensions reads the process count itself when it next
    // runs.
    checkOptions();
}

void ArrayExpressionEditorActor::sessionTerminating()
{
    // Keeps a delayed update from running once the session is ending. A pending definition request
    // is left alone.
    stopDimTimer();
}

// --- Asking the backend ------------------------------------------------------------

void ArrayExpressionEditorActor::initDimensions(const QString &expression)
{
    if (expression.trimmed().isEmpty()) {
        setBusy(false);
        return;
    }
    VProcess *process = VProcess::current();
    if (!process)
        return;
    // The new request supersedes a pending one, whose end then says nothing.
    m_pendingRequest = nullptr;
    auto *request = new FillMDABounds(this, expression, m_definitionTimeoutMs);
    // Registered and marked busy before the request is sent, so that an end reported during the
    // call itself still matches and lifts the busy state.
    m_pendingRequest = request;
    setBusy(true);
    process->getArrayDefinition(expression, request);
}

void ArrayExpressionEditorActor::definitionRequestEnded(FillMDABounds *request)
{
    // The pointer serves as an identity and is not dereferenced. A superseded request must not
    // enable the editor while its successor is still running.
    if (request != m_pendingRequest)
        return;
    m_pendingRequest = nullptr;
    m_autoFillPending = false;
    setBusy(false);
}

// Replaces all rows by those of the definition. The dimensions are made first, without rows;
// updateDimensions then finds them by name and shows them with the reported bounds instead of
// defaults.
void ArrayExpressionEditorActor::fillBounds(const QString &array, const ArrayDefinition &definition)
{
    ++m_suppressionDepth;
    m_pendingRequest = nullptr;
    // Old dimensions must go first, or knownDimension could return one with the same name and
    // outdated bounds.
    clearDimensions();
    const int count = qBound(0, definition.dimensionCount, ArrayDefinition::MaxDimensions);
    if (definition.valid && count > 0) {
        QString text;
        const QList<Dimension> dimensions = Dimension::fromDefinition(definition, array, VProcess::processCount(), &text);
        int distributed = 0;
        for (const Dimension &dimension : dimensions) {
            makeDimension(dimension.name(), dimension.isDistributed(), dimension.from(), dimension.to());
            if (dimension.isDistributed())
                ++distributed;
        }
        // The count and the text both have to be in place before updateDimensions, which reads the
        // two back from the editor.
        m_editor->setDistributedDimensionCount(distributed);
        m_editor->setExpression(text);
    } else {
        // No bounds: the text comes back as the user typed it.
        m_editor->setExpression(m_autoFillPending ? array + indexBracket() : array);
    }
    updateDimensions();
    // Cleared only now because the branch without bounds reads it to decide whether the bracket
    // the user typed goes back after the name.
    m_autoFillPending = false;
    // Enabling comes before focusing, since a disabled Qt widget does not take the keyboard focus.
    setBusy(false);
    m_editor->focusExpression();
    emit boundsChanged();
    --m_suppressionDepth;
}

// --- Dimension rows ----------------------------------------------------------------

DimensionWidget *ArrayExpressionEditorActor::makeDimension(const QString &name, bool distributed, qint64 from,
                                                           qint64 to)
{
    // Records the dimension in m_known but gives it no row; place or setArrayExpression adds that.
    // Later changes to it re-check the request.
    auto *dimension = new DimensionWidget(this, name, distributed, from, to);
    connect(dimension, &DimensionWidget::changed, this, &ArrayExpressionEditorActor::checkOptions);
    m_known.append(dimension);
    return dimension;
}

DimensionWidget *ArrayExpressionEditorActor::knownDimension(const QString &name) const
{
    for (DimensionWidget *dimension : m_known) {
        if (dimension->name() == name)
            return dimension;
    }
    return nullptr;
}

// Shows the dimension called `name`, making it if it is unknown, and appends it to `target`.
// `remaining` is the number of processes not yet shared out, or null for a local dimension. A
// known dimension keeps its range, so a placeholder deleted and typed again gets its old bounds
// back.
void ArrayExpressionEditorActor::place(const QString &name, bool distributed, QList<DimensionWidget *> &target,
                                       qint64 *remaining)
{
    DimensionWidget *dimension = knownDimension(name);
    if (dimension && dimension->isShown()) {
        // Placed already in this update (the placeholder occurs again).
        target.append(dimension);
        return;
    }
    // A new local dimension covers one element, 1..1 in column-major layout and 0..0 otherwise. A
    // new distributed one covers the processes left: with 8 remaining it becomes 0..7.
    const bool columnMajor = m_current.zColumnMajor();
    if (!dimension) {
        dimension = makeDimension(name, distributed, 0, 0);
        if (columnMajor)
            dimension->setRange(1, 1);
        else
            dimension->setRange(0, 0);
        if (remaining && *remaining != 0)
            dimension->setRange(0, *remaining - 1);
    }
    // A known name can change its role: "p" is local while the text has $p and the count is 0, and
    // distributed once the count is 1.
    dimension->setDistributed(distributed);
    dimension->setDisplay(0);
    // With 8 processes and a range of 0..3, 2 remain for the next distributed dimension. A
    // reversed range, as a bound expression's mark normally makes it, takes nothing.
    if (remaining && dimension->to() >= dimension->from()) {
        // The size is taken unsigned: a range of 2^64 elements wraps to 0,
        // which leaves nothing for the dimensions after it.
        const quint64 size = quint64(dimension->to()) - quint64(dimension->from()) + 1;
        *remaining = size == 0 ? 0 : qint64(quint64(*remaining) / size);
    }
    if (dimension->hasRow())
        dimension->showRow();
    else
        m_editor->addDimensionWidget(dimension, columnMajor);
    target.append(dimension);
}

// Lays out everything as rows except one dimension as columns: the last local one, or the last
// distributed one if there are no locals. For p, i, j that is j. A single dimension stays as rows.
void ArrayExpressionEditorActor::applyDefaultDisplays(const QList<DimensionWidget *> &ordered)
{
    for (DimensionWidget *dimension : ordered)
        dimension->setDisplay(0);
    if (ordered.size() < 2)
        return;
    DimensionWidget *lastLocal = nullptr;
    DimensionWidget *lastDistributed = nullptr;
    for (DimensionWidget *dimension : ordered) {
        if (dimension->isDistributed())
            lastDistributed = dimension;
        else
            lastLocal = dimension;
    }
    if (DimensionWidget *columns = lastLocal ? lastLocal : lastDistributed)
        columns->setDisplay(1);
}

// Derives the rows from the text and the distributed count. All rows are hidden first and those
// still needed are shown again, so a dimension no longer mentioned stays in m_known without being
// visible.
void ArrayExpressionEditorActor::updateDimensions()
{
    // Has to come first: checkOptions below reaches buildArrayExpression, which calls back here
    // for as long as the timer is active.
    stopDimTimer();
    // A round bracket means column-major layout. It is settled before any call to place, which
    // reads it for default ranges and for adding rows.
    setColumnMajor(indexBracket() == QLatin1Char('('));
    const bool columnMajor = m_current.zColumnMajor();
    const QString text = m_editor->expression();
    for (DimensionWidget *dimension : m_known)
        dimension->hideRow();

    const int distributedCount = m_editor->distributedDimensionCount();
    qint64 remaining = VProcess::processCount();
    QStringList distributedNames;
    for (int n = 0; n < distributedCount; ++n)
        distributedNames.append(Dimension::defaultName(n, true));

    QList<DimensionWidget *> distributed;
    QList<DimensionWidget *> local;
    // Distributed dimensions lead in row-major layout and follow the local ones in column-major
    // layout. `ordered` below repeats the sequence in which the rows are placed.
    if (!columnMajor) {
        for (const QString &name : distributedNames)
            place(name, true, distributed, &remaining);
    }
    for (const QString &name : ArrayExpression::placeholderNames(text)) {
        // With a count of 1, $p in the text means the process dimension placed under that name,
        // not a second, local one.
        if (!distributedNames.contains(name))
            place(name, false, local, nullptr);
    }
    if (columnMajor) {
        for (const QString &name : distributedNames)
            place(name, true, distributed, &remaining);
    }

    const QList<DimensionWidget *> ordered = columnMajor ? local + distributed : distributed + local;
    applyDefaultDisplays(ordered);
    emit dimensionExampleAvailable(Dimension::formatString(editorDimensionsOf(ordered)),
                                   Dimension::exampleString(editorDimensionsOf(ordered)));
    if (ordered.isEmpty())
        m_editor->showHelpText();
    else
        m_editor->showDimensionList();
    checkOptions();
}

void ArrayExpressionEditorActor::clearDimensions()
{
    // A counter rather than a flag, because fillBounds and setArrayExpression call this with
    // suppression already on, and it must still be on when this returns.
    ++m_suppressionDepth;
    m_editor->setDistributedDimensionCount(0);
    m_editor->clearDimensionWidgets();
    // Their rows are gone; the objects are never used again.
    for (DimensionWidget *dimension : qAsConst(m_known))
        dimension->deleteLater();
    m_known.clear();
    --m_suppressionDepth;
}

// --- The request ---------------------------------------------------------------------

ArrayExpression ArrayExpressionEditorActor::buildArrayExpression()
{
    // An active timer means the rows lag behind the text, so they are brought up to date before
    // being read.
    if (m_dimensionTimer.isActive())
        updateDimensions();
    QList<const Dimension *> shown;
    // Takes the editor's row order, not the order of m_known, and leaves out hidden rows, whose
    // placeholders are no longer in use.
    for (DimensionWidget *dimension : m_editor->dimensionWidgets()) {
        if (dimension->isShown())
            shown.append(dimension);
    }
    return Dimension::buildArrayExpression(m_editor->expression(), shown, m_current.zColumnMajor());
}

ArrayExpression ArrayExpressionEditorActor::arrayExpression(bool rebuild)
{
    // Without a rebuild the caller gets the request last stored, which does not reflect edits made
    // since.
    if (rebuild)
        m_current = buildArrayExpression();
    return m_current;
}

void ArrayExpressionEditorActor::checkOptions()
{
    // The request is built just to test it; m_current is not replaced.
    postMessage(QStringLiteral("is_defined"), !buildArrayExpression().isValid());
}

void ArrayExpressionEditorActor::setArrayExpression(const ArrayExpression &value)
{
    ++m_suppressionDepth;
    // A timer left running would make checkOptions derive the rows again and overwrite the
    // restored axes with defaults.
    stopDimTimer();
    clearDimensions();
    m_editor->setExpression(value.expression());
    m_editor->setDistributedDimensionCount(value.distributedDimensionCount());
    m_current = value;
    if (value.isValid()) {
        // Lists shorter than the dimension count are tolerated: a missing maximum gives a range of
        // one element and a missing axis means rows.
        for (int k = 0; k < value.dimensionCount(); ++k) {
            const QString name = value.replacees().value(k);
            DimensionWidget *dimension = makeDimension(name, value.isDistributedDimension(k), value.zMin(k),
                                                       value.zMaxs().value(k, value.zMin(k)));
            dimension->setDisplay(value.axes().value(k, 0));
            m_editor->addDimensionWidget(dimension, value.zColumnMajor());
        }
        m_editor->showDimensionList();
    } else {
        // Without a usable request the backend is asked for the bounds, while updateDimensions
        // shows what the text alone yields until an answer comes.
        initDimensions(value.expression());
        updateDimensions();
    }
    checkOptions();
    --m_suppressionDepth;
}

// --- State ---------------------------------------------------------------------------

void ArrayExpressionEditorActor::setBusy(bool busy)
{
    // Set before the signal goes out, so that a slot calling isBusy sees the new state.
    m_busy = busy;
    postMessage(QStringLiteral("busy"), busy);
    m_editor->setEnabled(!busy);
    emit busyChanged(busy);
}

void ArrayExpressionEditorActor::postMessage(const QString &id, bool show)
{
    Feedback *feedback = m_editor ? m_editor->feedback() : nullptr;
    if (!feedback)
        return;
    // QT_TR_NOOP only marks the texts for translation; tr looks them up at each posting.
    static const QHash<QString, const char *> texts = {
        {QStringLiteral("is_defined"), QT_TR_NOOP("Please enter a valid array expression.")},
        {QStringLiteral("check_expression"), QT_TR_NOOP("Checking expression.")},
        {QStringLiteral("busy"), QT_TR_NOOP("Determining array dimensions and bounds.")},
    };
    const QString key = messageKey(id);
    if (show) {
        feedback->setWarning(key, true, m_current.expression() + QStringLiteral(" : ") + tr(texts.value(id)));
        m_postedKeys.insert(key);
    } else if (m_postedKeys.contains(key)) {
        // Only keys this actor has posted are removed, so hiding a message that was never shown
        // does not touch the list.
        feedback->removeWarning(key);
        m_postedKeys.remove(key);
    }
}

void ArrayExpressionEditorActor::withdrawAllMessages()
{
    Feedback *feedback = m_editor ? m_editor->feedback() : nullptr;
    for (const QString &key : qAsConst(m_postedKeys)) {
        if (feedback)
            feedback->removeWarning(key);
    }
    // With the set empty, a later request to hide one of these messages does nothing.
    m_postedKeys.clear();
}
