/*
 * Runs comparisons from the request to the table and acts on the values shown. update() stores the
 * expression, filter and rounding, then asks either each valid thread or the group's processes; a
 * large group is sampled first and its pages are fetched as the model asks for them. Answers come
 * back through the actions into evaluateResult(), which fills the model and ends the comparison.
 * Operations that need the full table leave their slot name in m_pending, and evaluateResult()
 * queues that slot when the next answer lands, so cancelling a comparison also drops the waiting
 * operation.
 */
#include "debugger/gui/variables/cpcactor.h"

#include "common/timinglog.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "debugger/gui/arrays/statisticswidget.h"
#include "debugger/gui/control/pausequery.h"
#include "debugger/gui/variables/cpcaction.h"
#include "debugger/gui/variables/cpcitemmodel.h"
#include "debugger/gui/variables/cpcsortfilterproxymodel.h"
#include "debugger/gui/variables/kyrcpcwidget.h"
#include "debugger/model/idlewatcher.h"
#include "debugger/model/vmaster.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "debugger/model/vsystem2.h"
#include "protocol/replies/positionresponse.h"
#include "protocol/replies/stackresponse.h"
#include "protocol/replies/threadresponse.h"
#include "protocol/replies/threadsresponse.h"
#include "protocol/replies/value.h"
#include "protocol/replies/variablesresponse.h"
#include "libs/util/savefile.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSet>
#include <QTableView>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {

// Groups at least this large are sampled first and fetched page by page.
const int sampledGroupSize = 300;
// Making more groups than this at once is asked first, more than the
// second refused.
const int groupsWithoutAsking = 10;
const int mostGroups = 50;
// Limits how long assignNewRanks() waits for the processes to become idle; after five seconds
// idleTimeout() reports the failure.
const int idleWaitMs = 5000;

// Every cell is quoted, so commas and line breaks inside a value stay within it. Inner quotes are
// doubled: a"b becomes "a""b".
QString csvCell(const QString &text)
{
    QString cell = text;
    cell.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

// Writes the bytes whole or not at all. A target that is not a regular
// file (a device, a pipe) cannot be replaced by renaming and is written in
// place.
bool writeWhole(const QString &fileName, const QByteArray &bytes, bool *opened)
{
    // The opened flag lets the caller tell a file that could not be opened from one whose writing
    // failed, which get different messages.
    const std::unique_ptr<QFileDevice> file = openFileForSaving(fileName);
    *opened = file->isOpen();
    return *opened && finishSavedFile(file.get(), bytes);
}

} // namespace

CPCActor::CPCActor(QWidget *parentWidget)
    : m_window(new KyrCPCWidget(parentWidget)),
      m_proxy(new CPCSortFilterProxyModel(this)),
      m_model(new CPCItemModel(this))
{
    m_rowMenu = new QMenu(m_window);
    QAction *createGroup = m_rowMenu->addAction(tr("Create Group"));
    createGroup->setShortcut(QKeySequence());
    connect(createGroup, &QAction::triggered, this, &CPCActor::createCPCGroup);
    // Several pages may be on their way at once, since scrolling can ask for a new one before the
    // last has come. pageIsBeingFetched() keeps the same page from being asked for twice.
    setSimultaneousSilentActionsAllowed(true);

    connect(m_model, &CPCItemModel::requestPage, this, qOverload<int>(&CPCActor::fetchPage));
    // The view shows the proxy and the proxy reads the model, so a row number from the view is not
    // a model row until it is mapped back, as compareRightButton() does.
    m_proxy->setSourceModel(m_model);
    m_window->tableView()->setModel(m_proxy);
    connect(m_window, &KyrCPCWidget::doComparison, this, &CPCActor::update);
    connect(m_window, &KyrCPCWidget::cancelled, this, &CPCActor::cancel);
    connect(m_window, &KyrCPCWidget::closed, this, &CPCActor::cancel);
    connect(m_window, &KyrCPCWidget::assignNewRanks, this, qOverload<>(&CPCActor::assignNewRanks));
    connect(m_window, &KyrCPCWidget::createCPCGroups, this, &CPCActor::createCPCGroups);
    connect(m_window, &KyrCPCWidget::compareRightButton, this, &CPCActor::compareRightButton);
    connect(m_window, &KyrCPCWidget::exportRequested, this, qOverload<const QString &>(&CPCActor::exportData));
    connect(m_window, &KyrCPCWidget::launchAssistant, this, &CPCActor::launchAssistant);
    connect(this, &Actor::progressChanged, m_window, &KyrCPCWidget::setProgress);
    connect(this, &Actor::busyChanged, m_window, [this](bool busy) { m_window->setBusy(busy); });
    if (KyrConfig *config = KyrConfig::instance())
        connect(config, &KyrConfig::changed, m_model, &CPCItemModel::configChanged);
    // Brings the window in line with the initial m_mode of 0; compareAcrossProcs() would return
    // early and leave it unset.
    m_window->setCompareAcrossProcs();
}

CPCActor::~CPCActor()
{
    // The parent widget may already have destroyed the window. The QPointer is then null and the
    // delete does nothing.
    delete m_window.data();
}

// --- Small slots ------------------------------------------------------------------------------

QString CPCActor::expressionText() const
{
    return m_window ? m_window->expression() : QString();
}

void CPCActor::show()
{
    m_window->updateProcessInfo();
    m_window->show();
    m_window->raise();
}

void CPCActor::hide()
{
    cancel();
    m_window->hide();
}

bool CPCActor::isVisible() const
{
    return m_window && m_window->isVisible();
}

void CPCActor::updateProcessInfo()
{
    // A hidden window is skipped because show() refreshes the process information before the
    // window appears.
    if (isVisible())
        m_window->updateProcessInfo();
}

void CPCActor::setExpressionText(const QString &text)
{
    m_window->expressionField()->setEditText(text);
}

void CPCActor::startComparison()
{
    m_window->compareClicked();
}

void CPCActor::ranksChanged()
{
    startComparison();
}

void CPCActor::compareAcrossProcs()
{
    // Choosing the mode already in use keeps the table. A real change drops the old values,
    // because rows of processes and rows of threads cannot share one table, and no new comparison
    // is started here.
    if (m_mode == 0)
        return;
    m_mode = 0;
    m_window->setCompareAcrossProcs();
    m_estimatedRowCount = 1;
    m_window->clear();
    m_model->clear();
    m_model->setMode(0);
}

void CPCActor::compareAcrossThreads()
{
    if (m_mode == 1)
        return;
    m_mode = 1;
    m_window->setCompareAcrossThreads();
    m_estimatedRowCount = 1;
    m_window->clear();
    m_model->clear();
    m_model->setMode(1);
}

void CPCActor::cancel()
{
    cancelActions(true);
    // Without this, an operation waiting for a full table would run on the answer to some later,
    // unrelated comparison.
    m_pending.clear();
    if (!m_window)
        return;
    m_window->setProgress(0);
    m_window->comparisonDone();
    m_window->enableInteraction();
}

bool CPCActor::memoryDebuggingOn() const
{
    // A temporary disable overrides both the permanent and the temporary enable, and a null
    // configuration counts as off.
    const KyrConfig *config = KyrConfig::instance();
    return config && (config->memoryDebuggingEnabled() || config->memoryDebuggingTemporarilyEnabled())
        && !config->memoryDebuggingTemporarilyDisabled();
}

// --- Starting a comparison --------------------------------------------------------------------

void CPCActor::update(const QString &expression)
{
    // Requests for the previous expression must be cancelled before the table is cleared, or their
    // answers could fill the new one.
    cancel();
    TimingLog::instance()->start(QStringLiteral("compare"));
    m_estimatedRowCount = 1;
    m_model->clear();
    m_window->clear();

    VProcessGroup *group = VProcessGroup::current();
    VProcess *process = VProcess::current();
    if (!group || !process || group->size() == 0) {
        m_window->comparisonDone();
        return;
    }
    // These settings are kept in members because pages are fetched long after the sample. Reading
    // the window again at that point could mix pages made with different filters or rounding. Zero
    // significant figures means rounding is switched off.
    m_expression = expression;
    m_significantFigures = m_window->isRounded() ? m_window->significantFigures() : 0;
    m_filter = m_window->isFilterChecked() ? m_window->filterText() : QString();
    if (m_mode == 1)
        compareThreads(process);
    else
        compareProcesses(group);
}

void CPCActor::compareThreads(VProcess *process)
{
    ThreadsResponse *threads = process->threadsResponse();
    if (!threads || !process->master())
        return;
    // Holds the function of the current thread's selected frame, which goes out with each thread's
    // request. It stays empty when alignment is off, when no frame is selected or when the
    // position is not in a function.
    QString syncFrame;
    const KyrConfig *config = KyrConfig::instance();
    if (config && config->autoAlignStackFrames()) {
        ThreadResponse *current = process->currentThread();
        StackResponse *stack = current ? current->stack() : nullptr;
        const int frame = stack ? stack->currentFrame() : -1;
        if (stack && frame >= 0 && frame < stack->frameVector().size()) {
            const PositionResponse *position = stack->frameVector().at(frame);
            if (position && position->isFunction())
                syncFrame = position->function();
        }
    }
    m_threadRequestCount = 0;
    // Marks the process lists as whole, so refetchFirst() does not ask for them again. A refetch
    // would go through fetchPage(), which queries processes rather than threads.
    m_model->setAllRanks(true);
    auto *action = new CTCAction(this);
    // The loop makes each thread current in turn so that its request is made for that thread; the
    // user's own selection is put back after the loop.
    const int remembered = process->currentThreadIndex();
    for (int index = 0; index < threads->count(); ++index) {
        if (!process->isValidThreadIndex(index))
            continue;
        process->setThread(index);
        process->master()->getExpressionForCPC(m_expression, syncFrame, m_filter, m_significantFigures, action);
        // One action serves all the threads and pairs answers with ids by position, so ids must be
        // appended in the order the requests are made.
        action->appendThread(process->threadIdAt(index), process->modelIdAt(index));
        ++m_threadRequestCount;
    }
    process->setThread(remembered);
}

void CPCActor::compareProcesses(VProcessGroup *group)
{
    const KyrConfig *config = KyrConfig::instance();
    if (config && config->autoAlignStackFrames()) {
        // Aligning the stack frames needs the group paused. If that is not achieved, the
        // comparison ends here with no request sent.
        PauseQuery query(m_window);
        if (!query.pauseGroup(group)) {
            m_window->comparisonDone();
            return;
        }
        group->syncProcs();
    }
    // The set is kept because later page fetches must ask the same processes as the sample, even
    // if the current group has changed since.
    m_ranks = group->processes();
    const int n = m_ranks.size();
    VMaster *master = requestMaster();
    if (!master)
        return;
    // A small group is answered whole as page 0, with no keys and no sampling.
    if (n < sampledGroupSize) {
        auto *action = new CPCAction(this, 0, false);
        master->getExpressionForCPC(m_ranks, m_expression, m_filter, m_significantFigures, memoryDebuggingOn(),
                                    action);
        return;
    }
    m_pageKeys.clear();
    // For 300 processes the root is 17.3, so the divisor is 17 and about 18 processes are sampled;
    // for 10000 it is 100, giving about 100.
    m_sampleDivisor = qMax(10, int(std::sqrt(double(n))));
    auto *action = new CPCAction(this, -1, false);
    // The answer only fixes the pages in sampleResult(). Page -1 keeps this request from being
    // taken for a fetch of a real page.
    master->sampleExpression(m_ranks, m_expression, m_filter, 1.0 / m_sampleDivisor, action);
}

// --- Samples and pages ------------------------------------------------------------------------

void CPCActor::sampleResult(VariablesResponse *answer)
{
    const QList<Variable *> values = answer->values();
    // The answer's own process count is preferred, and the group size stands in when the answer
    // has none.
    const int processes = answer->hasProcesses() ? answer->processes().size() : m_ranks.size();
    sampleResult(values.isEmpty() ? nullptr : values.first(), processes);
}

void CPCActor::sampleResult(Variable *first, int processes)
{
    if (first && first->statistics())
        m_window->statisticsWidget()->setStatistics(first->statistics());
    // Each sampled value becomes a boundary, so k values cut the range into k + 1 pages. With no
    // value there is a single page without boundaries.
    m_pageKeys.clear();
    if (first) {
        for (const auto &entry : first->values())
            m_pageKeys << entry.second->text();
    }
    const int keys = m_pageKeys.size();
    // Scales the sampled values up to the whole group. With 4 keys, 1000 processes and a divisor
    // of 31 this gives 129 rows, or 25 on each of 5 pages. The product is taken in 64 bits because
    // keys times processes can exceed an int.
    m_estimatedRowCount = int(qint64(keys) * processes / m_sampleDivisor);
    const int rowsPerPage = qMax(1, m_estimatedRowCount / (keys + 1));
    m_model->setPageCount(keys + 1, rowsPerPage);
}

VMaster *CPCActor::requestMaster() const
{
    // A request to a set of processes goes out through any master; the
    // current process's is at hand.
    VProcess *process = VProcess::current();
    if (process && process->master())
        return process->master();
    return m_ranks.isEmpty() ? nullptr : VMaster::fromRank(m_ranks.first());
}

bool CPCActor::pageIsBeingFetched(int page) const
{
    for (ActorAction *action : actions()) {
        auto *request = qobject_cast<CPCAction *>(action);
        if (request && request->page() == page && !request->isComplete())
            return true;
    }
    return false;
}

void CPCActor::fetchPage(int page)
{
    fetchPage(page, true);
}

void CPCActor::fetchPage(int page, bool silent)
{
    // A non-silent fetch replaces whatever is running and, through cancel(), clears m_pending as
    // well. A silent one leaves running work alone and is dropped if its page is already coming.
    if (!silent)
        cancel();
    else if (hasRunningActions(false) || pageIsBeingFetched(page))
        return;
    VMaster *master = requestMaster();
    if (!master)
        return;
    // Page p lies between key p - 1 and key p. With keys a and b, page 0 has only the upper key a,
    // page 1 runs from a to b, and page 2 has only the lower key b. With no keys, page 0 has
    // neither bound and takes in everything.
    const QString lower = page > 0 && page - 1 < m_pageKeys.size() ? m_pageKeys.at(page - 1) : QString();
    const QString upper = page < m_pageKeys.size() ? m_pageKeys.at(page) : QString();
    auto *action = new CPCAction(this, page, silent);
    master->getExpressionForCPC(m_ranks, m_expression, m_filter, lower, upper, m_significantFigures,
                                m_model->allRanks(), action);
}

void CPCActor::fetchAll()
{
    // Pages still coming would land in the one page that now holds
    // everything, with shortened process lists.
    cancelActions(true);
    // All three settings must precede the fetch: fetchPage() reads allRanks() to ask for whole
    // process lists, and takes its bounds from the keys, which must be gone for page 0 to cover
    // every value.
    m_model->setAllRanks(true);
    m_pageKeys.clear();
    m_model->setPageCount(1, m_estimatedRowCount);
    fetchPage(0, true);
}

bool CPCActor::refetchFirst(const char *slot)
{
    // True tells the caller to return at once, as its slot will be called again later. On that
    // second call the table is complete, so this returns false and the operation proceeds.
    if (!m_model->hasMissingPages() && m_model->allRanks())
        return false;
    fetchAll();
    // The name is looked up at run time by evaluateResult(), so it must match a slot that takes no
    // arguments. It is set after fetchAll() so that it belongs to the new request.
    m_pending = slot;
    return true;
}

// --- Applying answers -------------------------------------------------------------------------

bool CPCActor::hasPointerInformation(const Variable *first)
{
    if (!first)
        return false;
    for (const auto &entry : first->values()) {
        const Value *value = entry.second.get();
        if (value->pointerLocation() != PointerNotPointer || (value->locationRanks() && !value->locationRanks()->isEmpty()))
            return true;
    }
    return false;
}

QVector<CPCVariableData> CPCActor::valueGroups(Variable *first, bool threads)
{
    QVector<CPCVariableData> rows;
    if (!first)
        return rows;
    if (hasPointerInformation(first)) {
        // Locations form the outer loop, which puts the rows in ascending order of location. A
        // value found at two locations gives two rows, each with only the processes that hold it
        // there.
        for (int kind = PointerInvalid; kind <= PointerGpuHeap; ++kind) {
            for (const auto &entry : first->values()) {
                const ProcessSet holders = entry.second->ranksForLocation(kind);
                if (!holders.isEmpty())
                    rows.append(CPCVariableData{entry.second->text(), holders, kind});
            }
        }
        return rows;
    }
    for (const auto &entry : first->values()) {
        const Value *value = entry.second.get();
        rows.append(CPCVariableData{value->text(), threads ? value->threads() : value->ranks(), PointerNotPointer});
    }
    return rows;
}

void CPCActor::evaluateResult(VariablesResponse *answer, int page)
{
    // One expression is compared at a time, so only the first variable counts; an answer without
    // any still completes the comparison, with an empty page.
    const QList<Variable *> values = answer->values();
    evaluateResult(values.isEmpty() ? nullptr : values.first(), page);
}

void CPCActor::evaluateResult(VariablesResponse *byDisplayId, VariablesResponse *byModelId, int page)
{
    const QList<Variable *> modelValues = byModelId->values();
    Variable *byModel = modelValues.isEmpty() ? nullptr : modelValues.first();
    QTableView *table = m_window->tableView();
    table->setColumnHidden(0, !hasPointerInformation(byModel));
    // The fourth column is shown only if some value's thread set ends in a non-negative model id;
    // otherwise there is nothing useful to put in it.
    if (m_model->columnCount() > 3) {
        bool openMP = false;
        if (byModel) {
            for (const auto &entry : byModel->values()) {
                const ProcessSet threads = entry.second->threads();
                openMP = openMP || (!threads.isEmpty() && threads.last() >= 0);
            }
        }
        table->setColumnHidden(3, !openMP);
    }
    // The model ids go in before the display ids, because the call below announces the comparison
    // as done and may queue a waiting operation that reads the table.
    m_model->setOpenMPPage(page, valueGroups(byModel, true));
    evaluateResult(byDisplayId, page);
}

void CPCActor::evaluateResult(Variable *first, int page)
{
    m_window->setProgress(100);
    if (first && first->statistics())
        m_window->statisticsWidget()->setStatistics(first->statistics());
    m_window->tableView()->setColumnHidden(0, !hasPointerInformation(first));
    m_model->setPage(page, valueGroups(first, m_mode == 1));
    m_window->comparisonDone();
    if (!m_pending.isEmpty()) {
        // Queued so that the slot starts only after this answer has been fully handled and
        // comparisonDone() emitted. The name is resolved during the call, so m_pending can be
        // cleared straight afterwards.
        QMetaObject::invokeMethod(this, m_pending.constData(), Qt::QueuedConnection);
        m_pending.clear();
    }
    emit comparisonDone();
}

// --- Groups -----------------------------------------------------------------------------------

CPCVariableData CPCActor::groupRecord(const CPCVariableData &row) const
{
    // The label reads like x=3; an empty value is written as <...> so that the group's name does
    // not end at the equals sign.
    const QString value = row.text.isEmpty() ? QStringLiteral("<...>") : row.text;
    return CPCVariableData{m_expression + QLatin1Char('=') + value, row.processes, row.locationKind};
}

void CPCActor::compareRightButton(const QPoint &globalPosition, const QModelIndex &index)
{
    // Groups are made of processes, so rows that hold threads get no menu.
    if (!index.isValid() || m_mode == 1)
        return;
    // m_clickedRow is a row of the source model, so an index from the sorted view is mapped first,
    // while one from the model is used as it is.
    const QModelIndex source = index.model() == m_proxy ? m_proxy->mapToSource(index) : index;
    m_clickedRow = source.row();
    m_rowMenu->actions().first()->setEnabled(!m_model->rowData(m_clickedRow).processes.isEmpty());
    m_rowMenu->popup(globalPosition);
}

void CPCActor::createCPCGroup()
{
    // Shortened process lists would give a group with members missing, so whole lists are fetched
    // first and this slot runs again afterwards.
    if (!m_model->allRanks()) {
        fetchAll();
        m_pending = "createCPCGroup";
        return;
    }
    const CPCVariableData row = m_model->rowData(m_clickedRow);
    QList<CPCVariableData> groups;
    if (!row.processes.isEmpty())
        groups << groupRecord(row);
    emit addGroups(groups);
}

void CPCActor::createCPCGroups()
{
    if (refetchFirst("createCPCGroups"))
        return;
    m_pending.clear();
    const int rows = m_model->rowCount();
    // Up to 10 rows go straight through, 11 to 50 need a yes, and 51 or more are refused.
    if (rows > mostGroups) {
        m_window->messageBox(QMessageBox::Critical, tr("Create Groups"),
                             tr("There are too many unique values (%0) to create groups from.").arg(rows));
        return;
    }
    if (rows > groupsWithoutAsking) {
        const int answer = m_window->messageBox(
            QMessageBox::Critical, tr("Create Groups"),
            tr("This will create %0 groups. Are you sure you want to continue?").arg(rows),
            QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    QList<CPCVariableData> groups;
    for (const CPCVariableData &row : m_model->allRows()) {
        // Rows without processes are left out, so fewer groups may be emitted than the row count
        // used in the question above.
        if (!row.processes.isEmpty())
            groups << groupRecord(row);
    }
    emit addGroups(groups);
    m_window->useAsRankAction()->setEnabled(true);
    m_window->createGroupsAction()->setEnabled(true);
}

// --- Relabelling ------------------------------------------------------------------------------

QMap<int, int> CPCActor::rankMap(const QList<CPCVariableData> &rows, QString *reason)
{
    // The two maps are inverses of each other, which exposes both a process with two values and a
    // value claimed by two processes. Empty rows return an empty map with no reason set.
    QMap<int, int> oldToNew;
    QMap<int, int> newToOld;
    if (rows.isEmpty())
        return oldToNew;
    const QString notUnique = tr("The values are not unique to each process.");
    for (const CPCVariableData &row : rows) {
        if (row.processes.size() != 1) {
            *reason = notUnique;
            return {};
        }
        bool isNumber = false;
        // Zero is accepted. Text such as 3.5 or 0x10 is not a base 10 integer and rejects the
        // whole set, since a partial relabelling is not offered.
        const int value = row.text.toInt(&isNumber, 10);
        if (!isNumber || value < 0) {
            *reason = tr("At least one of the values below isn't a positive integer.");
            return {};
        }
        const int rank = row.processes.first();
        if (oldToNew.contains(rank) || newToOld.contains(value)) {
            *reason = notUnique;
            return {};
        }
        oldToNew.insert(rank, value);
        newToOld.insert(value, rank);
    }

    // The second pass extends the map to the whole session. If ranks 0 and 1 are to become 2 and 3
    // while an uncompared process is already 2, the labels collide and the map is refused.
    bool changes = false;
    for (int index = 0; index < VProcess::processCount(); ++index) {
        const VProcess *process = vprocessAt(index);
        if (!process)
            continue;
        const int rank = process->rank();
        const auto mapped = oldToNew.constFind(rank);
        if (mapped != oldToNew.constEnd()) {
            changes = changes || mapped.value() != rank;
            continue;
        }
        // A process outside the compared group keeps its label, which no
        // new label may take.
        if (newToOld.contains(rank)) {
            *reason = tr("At least one of the values below conflicts with the label of a process outside this "
                         "group.");
            return {};
        }
        oldToNew.insert(rank, rank);
        newToOld.insert(rank, rank);
    }
    // A map that sends every rank to itself is refused, as applying it would change nothing.
    if (!changes) {
        *reason = tr("%1 is already using the values below to label each process.")
                      .arg(MorvaneTool::currentProductName());
        return {};
    }
    return oldToNew;
}

void CPCActor::assignNewRanks()
{
    assignNewRanks(nullptr);
}

void CPCActor::assignNewRanks(QString *errorText)
{
    // A null errorText means the user asked, so problems appear in the window. Otherwise the
    // caller receives them as text, and no wait for idle processes is started.
    const bool interactive = errorText == nullptr;
    if (refetchFirst("assignNewRanks")) {
        if (!interactive)
            *errorText = QStringLiteral("missing pages");
        return;
    }
    m_pending.clear();
    QString reason;
    const QMap<int, int> map = rankMap(m_model->allRows(), &reason);
    if (!interactive)
        *errorText = reason;
    // An empty map means refusal. The button is disabled with the reason as its tooltip, while
    // making groups stays possible because it needs no unique integers.
    if (map.isEmpty()) {
        if (interactive)
            m_window->setUseAsRankToolTip(reason);
        else
            m_window->useAsRankAction()->setToolTip(reason);
        m_window->useAsRankAction()->setEnabled(false);
        m_window->createGroupsAction()->setEnabled(true);
        return;
    }
    VSystem2 *system = VSystem2::instance();
    if (!system) {
        m_window->createGroupsAction()->setEnabled(true);
        return;
    }
    PauseQuery query(m_window);
    if (!query.pauseAll(false)) {
        if (interactive)
            m_window->messageBox(QMessageBox::Critical, tr("Assign New Ranks"),
                                 tr("All processes must be paused before changing ranks."));
        else
            *errorText = QStringLiteral("not all processes are paused");
        return;
    }
    IdleWatcher *watcher = idleWatcher();
    // Refreshes the state so that the test below does not rely on an old reading. With no watcher
    // at all the relabelling goes ahead without waiting.
    if (watcher)
        watcher->updateNow();
    if (!watcher || watcher->isIdle()) {
        system->assignNewRanks(m_expression, map);
        m_window->useAsRankAction()->setToolTip(
            tr("%1 is already using the values below to label each process.").arg(MorvaneTool::currentProductName()));
        m_window->useAsRankAction()->setEnabled(false);
        m_window->createGroupsAction()->setEnabled(true);
        return;
    }
    if (!interactive) {
        *errorText = QStringLiteral("not all processes are idle");
        return;
    }
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(idleWaitMs);
    QPointer<QTimer> guard(timer);
    connect(timer, &QTimer::timeout, this, [this, guard] {
        if (guard)
            guard->deleteLater();
        idleTimeout();
    });
    // Becoming idle in time deletes the timer, so its timeout cannot report a failure afterwards.
    connect(watcher, &IdleWatcher::idle, timer, &QObject::deleteLater);
    // The handler must disconnect itself, but its connection exists only once connect() has
    // returned. The shared pointer is captured first and filled in by the assignment.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(watcher, &IdleWatcher::idle, this, [this, once] {
        QObject::disconnect(*once);
        if (m_window)
            m_window->setIdle();
        // The whole operation starts over, so the table, the map and the paused state are checked
        // again after the wait.
        assignNewRanks();
    });
    m_window->setBusy(true, true);
    timer->start();
}

void CPCActor::setIdleWatcher(IdleWatcher *watcher)
{
    // The guarded pointer makes the source return null once the watcher is destroyed, instead of a
    // dangling pointer.
    const QPointer<IdleWatcher> fixed(watcher);
    m_idleWatcherSource = [fixed] { return fixed.data(); };
}

void CPCActor::idleTimeout()
{
    m_window->setBusy(false);
    m_window->messageBox(QMessageBox::Critical, tr("Assign New Ranks"),
                         tr("All processes must be idle before changing ranks."));
}

// --- Export -----------------------------------------------------------------------------------

void CPCActor::exportData(const QString &fileName)
{
    TimingLog::instance()->start(QStringLiteral("cpc-export"));
    // The name is stored because the export may have to wait for a full table, and the slot queued
    // then takes no arguments.
    m_exportFileName = fileName;
    if (!refetchFirst("exportData"))
        exportData();
}

void CPCActor::exportData()
{
    m_pending.clear();
    QTableView *table = m_window->tableView();
    QList<int> columns;
    // Only the columns visible in the table are exported, so the location column is left out when
    // no pointer information is shown.
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (!table->isColumnHidden(column))
            columns << column;
    }
    QString text;
    QStringList cells;
    for (int column : columns)
        cells << csvCell(m_model->headerData(column, Qt::Horizontal).toString());
    text += cells.join(QLatin1Char(',')) + QLatin1Char('\n');
    // Rows are read from the model rather than the proxy, so the file does not follow the sorting
    // or filtering of the view.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        cells.clear();
        for (int column : columns)
            cells << csvCell(m_model->data(m_model->index(row, column)).toString());
        text += cells.join(QLatin1Char(',')) + QLatin1Char('\n');
    }

    bool opened = false;
    if (writeWhole(m_exportFileName, text.toUtf8(), &opened)) {
        TimingLog::instance()->finish(QStringLiteral("cpc-export"), true);
        return;
    }
    if (opened)
        TimingLog::instance()->finish(QStringLiteral("cpc-export"), true);
    m_window->messageBox(QMessageBox::Critical, tr("Export Error"),
                         opened ? tr("Could not write the exported data.\nMake sure there is enough space on the disk.")
                                : tr("Could not open file for writing.\nMake sure you have write access."));
}
