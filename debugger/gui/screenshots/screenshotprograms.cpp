/*
 * Supplies the content of a pretend job and feeds it to the debugger's model and views without a
 * backend. A Program gives the number of processes, the stacks and the source files; scope objects
 * put these in place and most take them out again when they end. FakeProcesses has to come first,
 * because values, sparklines and threads read the process table and the current rank. Values go
 * into a variable model, whose rows are then read back to make the statistics sent to the same
 * model.
 */
#include "debugger/gui/screenshots/screenshotprograms.h"

#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/processes/kyrparallelstackview.h"
#include "debugger/gui/processes/kyrprocessgroupwidget.h"
#include "debugger/gui/screenshots/screenshotguards.h"
#include "debugger/gui/variables/kyrevaluateview.h"
#include "debugger/gui/variables/kyrlocalsview.h"
#include "debugger/gui/variables/kyrvariableactor.h"
#include "debugger/gui/variables/variableitem.h"
#include "debugger/gui/variables/variablemodel.h"
#include "debugger/model/modelbreakpointlink.h"
#include "debugger/model/vmaster.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/morphable.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/codeviewcontainer.h"
#include "debugger/gui/screenshots/screenshoteditortabs.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/sourceviews/sourcehelpercommands.h"
#include "libs/util/pathstring.h"
#include "portal/portal.h"
#include "portal/remotefileinfo.h"
#include "protocol/replies/positionresponse.h"
#include "protocol/replies/psvresponse.h"
#include "protocol/replies/saxhandler.h"
#include "protocol/replies/stackresponse.h"
#include "protocol/replies/statisticsresponse.h"
#include "protocol/replies/threadresponse.h"
#include "protocol/replies/threadsresponse.h"
#include "protocol/replies/valuesummary.h"
#include "protocol/replies/variablesresponse.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

const int kPlainValue = 15;
const int kSparklineBuckets = ValueSummary::BucketCount;

QString screenshotInstallRoot()
{
    Portal *portal = Portal::instance();
    return Screenshots::installRoot(portal ? portal->installDirectory() : QString());
}

// A children list standing for values not yet fetched: one "..." value.
QExplicitlySharedDataPointer<VariablesResponse> screenshotPlaceholder()
{
    QExplicitlySharedDataPointer<VariablesResponse> children(new VariablesResponse);
    // The entry has no children of its own, so the placeholder is one level deep.
    children->addVariable(QStringLiteral("..."), nullptr, QStringLiteral("..."), QString(), QString(), 0, 0,
                          kPlainValue);
    return children;
}

void appendScreenshotValue(VariablesResponse &response, const QString &name, const QString &value,
                           bool withChildren = false)
{
    // The local pointer holds a reference to the placeholder for the whole of the addVariable
    // call, which receives only the raw pointer.
    const QExplicitlySharedDataPointer<VariablesResponse> children =
        withChildren ? screenshotPlaceholder() : QExplicitlySharedDataPointer<VariablesResponse>();
    response.addVariable(name, children.data(), value, QString(), QString(), 0, 0, kPlainValue);
}

QExplicitlySharedDataPointer<VariablesResponse> helloLocalsResponse()
{
    QExplicitlySharedDataPointer<VariablesResponse> response(new VariablesResponse);
    struct Local {
        const char *name;
        const char *value;
        bool children;
    };
    // A null text marks a value that depends on the job and is filled in by the loop below. An
    // entry with children gets the "..." placeholder under it.
    static const Local locals[] = {
        {"argc", "1", false},         {"argv", "0x7fffffffdc58", true},    {"beingWatched", "0", false},
        {"bigArray", "", true},       {"dest", "0", false},                {"dynamicArray", "0x818020", true},
        {"environ", "0x7fffffffdea0", true}, {"i", "0", false},            {"message", "\"\"", false},
        {"my_rank", nullptr, false},  {"p", nullptr, false},               {"source", "32767", false},
        {"status", "", true},         {"t2", "0x603050", true},            {"tables", "", true},
        {"tag", "50", false},         {"test", "", true},                  {"x", "10000", false},
        {"y", "12", false},
    };
    for (const Local &local : locals) {
        const QString name = QString::fromLatin1(local.name);
        QString value = QString::fromLatin1(local.value);
        // With the 512 processes a Program has by default and rank 0 current, my_rank reads 0 and
        // p reads 512. The pretend processes must therefore exist before this runs.
        if (name == QLatin1String("my_rank"))
            value = QString::number(currentProcessRank());
        else if (name == QLatin1String("p"))
            value = QString::number(VProcess::tableCount());
        appendScreenshotValue(*response, name, value, local.children);
    }
    return response;
}

QExplicitlySharedDataPointer<VariablesResponse> helloEvaluateResponse()
{
    QExplicitlySharedDataPointer<VariablesResponse> response(new VariablesResponse);
    appendScreenshotValue(*response, QStringLiteral("bigArray[3]"), QStringLiteral("80003"));
    appendScreenshotValue(*response, QStringLiteral("my_rank"), QString::number(currentProcessRank()));
    // Agrees with the locals above, where x is 10000 and y is 12; change them together.
    appendScreenshotValue(*response, QStringLiteral("x + y"), QStringLiteral("10012"));
    return response;
}

// The response becomes the model's top-level values, with the sparklines
// of a pretend job.
void showScreenshotValues(KyrMainGUI *gui, VariableModel *model,
                          const QExplicitlySharedDataPointer<VariablesResponse> &response)
{
    if (!model)
        return;
    // The session flag is on only while the model is being filled and returns to its old state on
    // leaving this function.
    const KyrScreenshots::SessionActive active(gui);
    KyrScreenshots::SparklineStatistics::show(model, response);
}

// A sample as a number: decimal, else hexadecimal up to the first blank,
// else a truth word.
bool screenshotSampleNumber(const QString &sample, double *number)
{
    // A null sample leaves *number untouched. After any other failure it has been overwritten and
    // must not be used.
    if (sample.isNull())
        return false;
    bool ok = false;
    *number = sample.toDouble(&ok);
    // Decimal is tried first, so "50" is fifty and not 0x50.
    if (ok)
        return true;
    // Cutting at the blank lets a pointer followed by a description count by its address.
    // "0x818020" loses its prefix and is read as hexadecimal, giving 8486944. The prefix is not
    // required, so a word made of hexadecimal digits alone is a number too.
    QString word = sample.section(QLatin1Char(' '), 0, 0);
    if (word.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        word = word.mid(2);
    const qulonglong hex = word.toULongLong(&ok, 16);
    if (ok) {
        *number = double(hex);
        return true;
    }
    const QString lower = sample.toLower();
    if (lower == QLatin1String("true") || lower == QLatin1String(".true.")) {
        *number = 1;
        return true;
    }
    if (lower == QLatin1String("false") || lower == QLatin1String(".false.")) {
        *number = 0;
        return true;
    }
    return false;
}

QString screenshotSample(const QString &name, const QString &valueText, int rank)
{
    // Only my_rank and message differ between processes. Any other name gives the same text for
    // every rank, so its sparkline is flat.
    if (name == QLatin1String("my_rank"))
        return QString::number(rank);
    if (name == QLatin1String("message"))
        return QStringLiteral("\"Greetings from process %1!\"").arg(rank);
    return valueText;
}

bool skippedForStatistics(const VariableItem &item)
{
    // The word must stand alone: "shared int" matches, "sharedData" does not. Values with children
    // are left out as well, which drops argv and bigArray from the hello locals but keeps argc and
    // my_rank.
    static const QRegularExpression shared(QStringLiteral("\\bshared\\b"));
    if (item.hasChildren() || shared.match(item.type()).hasMatch())
        return true;
    const QString value = item.valueText();
    // Both conditions must hold: a text that merely contains one of the markers without the
    // leading "<" still gets statistics.
    return value.startsWith(QLatin1Char('<'))
           && (value.contains(QLatin1String("upc_")) || value.contains(QLatin1String("uda_")));
}

} // namespace

// ---------------------------------------------------------------------------
// Programs
// ---------------------------------------------------------------------------

KyrScreenshots::Program::~Program() = default;

QString KyrScreenshots::Program::debugExamplesDirectory()
{
    return QStringLiteral("/home/user/kyr/examples");
}

int KyrScreenshots::Program::processCount() const
{
    return 512;
}

QExplicitlySharedDataPointer<ThreadsResponse> KyrScreenshots::Program::threadsResponse(int) const
{
    // The null default means a program without stacks. ProcessThreadsLoaded then does nothing, and
    // ParallelStackLoaded passes over the rank.
    return {};
}

QStringList KyrScreenshots::Program::sourceFiles() const
{
    return {};
}

QExplicitlySharedDataPointer<ThreadsResponse>
KyrScreenshots::Program::singleFrameThreads(int rank, const QString &file, int line, const QString &function)
{
    // Built from the inside out: position, frame, stack, thread, response. Each current index is
    // set to 0 only after the entry it selects has been added.
    auto *position = new PositionResponse(file, line, function);
    auto *stack = new StackResponse;
    stack->addFrame(position->description(), position);
    stack->setCurrentFrame(0);
    auto *thread = new ThreadResponse;
    // The first thread of its process, numbered as the backend numbers it.
    SaxAttributes numbers;
    numbers.append(QStringLiteral("name"), QStringLiteral("thread"));
    for (const char *key : {"gid", "id", "modelid", "displayid"})
        numbers.append(QString::fromLatin1(key), QStringLiteral("1"));
    thread->readAttributes(QStringLiteral("response"), numbers);
    thread->setStack(stack);
    QExplicitlySharedDataPointer<ThreadsResponse> threads(new ThreadsResponse);
    threads->addThread(thread);
    threads->setCurrentIndex(0);
    threads->setProcess(rank);
    return threads;
}

QString KyrScreenshots::HelloCProgram::debugPath()
{
    // The path as the job knows it, used in the stacks and as the editor's title. localPath()
    // names the installed copy that is actually opened, so the two must mean the same source.
    return PathString(debugExamplesDirectory()).filePath(QStringLiteral("hello.c"));
}

QString KyrScreenshots::HelloCProgram::localPath()
{
    return PathString(screenshotInstallRoot()).filePath(QStringLiteral("examples/hello.c"));
}

QExplicitlySharedDataPointer<ThreadsResponse> KyrScreenshots::HelloCProgram::threadsResponse(int rank) const
{
    return singleFrameThreads(rank, debugPath(), rank == 0 ? 148 : 141, QStringLiteral("main"));
}

QStringList KyrScreenshots::HelloCProgram::sourceFiles() const
{
    return {localPath()};
}

QExplicitlySharedDataPointer<ThreadsResponse> KyrScreenshots::HelloFProgram::threadsResponse(int rank) const
{
    return singleFrameThreads(rank, PathString(debugExamplesDirectory()).filePath(QStringLiteral("hello.f")),
                              rank == 0 ? 58 : 51, QStringLiteral("hellof77"));
}

QString KyrScreenshots::TestLinearProgram::directory()
{
    return PathString(screenshotInstallRoot()).filePath(QStringLiteral("test/kyrscripts/base/kyr/variables/f90/f_linear"));
}

QString KyrScreenshots::TestLinearProgram::debugDirectory()
{
    return PathString(debugExamplesDirectory()).filePath(QStringLiteral("f_linear"));
}

// The directory's files; its "." and ".." entries are no sources.
QStringList KyrScreenshots::TestLinearProgram::sourceFiles() const
{
    Portal *portal = Portal::instance();
    if (!portal)
        return {};
    QStringList files;
    for (const RemoteFileInfo &entry : portal->getDirectoryInfo(directory()).contents) {
        // Subdirectories are skipped and not searched.
        if (entry.isDir || entry.absoluteFilePath.isEmpty())
            continue;
        files << entry.absoluteFilePath;
    }
    return files;
}

// ---------------------------------------------------------------------------
// Fake job
// ---------------------------------------------------------------------------

KyrScreenshots::FakeProcesses::FakeProcesses(KyrMainGUI *gui, const Program &program, int groupLimit) : m_gui(gui)
{
    KyrGroupDockWindow *dock = gui ? gui->groupDockWindow() : nullptr;
    KyrProcessGroupWidget *groups = dock ? dock->processGroupWidget() : nullptr;
    if (dock)
        dock->setVisible(true);
    const int count = program.processCount();
    // The table has to exist before the loop, which looks up each process by its rank to attach a
    // master to it.
    VProcess::createProcesses(count);
    for (int rank = 0; rank < count; ++rank) {
        auto *master = new VMaster(QStringLiteral("/%1").arg(rank));
        master->setRank(rank, true);
        VProcess::setVMaster(vprocessAt(rank), master);
        // Four processes share a host: ranks 0 to 3 are on comp000, and rank 511 is on comp127.
        // The process ids run from 1002 to 1005 on each host, so an id identifies a process only
        // together with its host name.
        master->setNames({QString::asprintf("comp%03d", rank / 4)});
        master->setPid(1002 + rank % 4);
    }
    if (gui)
        gui->createAllGroup();
    // Without a session nothing has tied breakpoints to the pretend
    // processes and groups, whose ranks and names the tables show.
    ModelBreakpointLink::installForModel();
    // The limit counts the group of all processes, so 4 adds Group 1 to Group 3 and 1 adds none.
    // Group g takes every (g + 1)th rank from 0: among 512 processes Group 1 has 256 members (0,
    // 2, 4 and on) and Group 2 has 171 (0, 3, 6 and on). A step as large as the job would leave
    // rank 0 alone, so the loop ends there.
    for (int g = 1; g < groupLimit && groups; ++g) {
        const int step = g + 1;
        if (step >= count)
            break;
        ProcessRankSet ranks;
        for (int rank = 0; rank < count; rank += step)
            ranks.add(rank);
        const QString name = QStringLiteral("Group %1").arg(g);
        groups->addGroup(name, true, false);
        groups->addProcessesToGroup(name, ranks);
    }
    if (VProcessGroup *all = VProcessGroup::at(0)) {
        // Done after the groups have been added, so that the scene starts in the group of all
        // processes with its first process current, whatever adding them selected.
        VProcessGroup::setCurrent(all);
        all->setCurrentProcessByIndex(0);
        if (groups && groups->getRow(0))
            groups->updateSelectRow(groups->getRow(0));
    }
}

KyrScreenshots::FakeProcesses::~FakeProcesses()
{
    // The groups go before the processes they contain, and the masters' tables after both. The
    // dock is reset last, when the model it shows is already empty.
    VProcessGroup::deleteAll();
    VProcess::deleteAllProcesses();
    VMaster::clearTables();
    if (m_gui && m_gui->groupDockWindow())
        m_gui->groupDockWindow()->reset();
}

// ---------------------------------------------------------------------------
// Source and project files
// ---------------------------------------------------------------------------

KyrScreenshots::HelloSourceShown::HelloSourceShown(KyrMainGUI *gui)
    : m_gui(gui), m_helpersEnabled(sourceHelperProgramsEnabled())
{
    // Comes before the early returns and before any file is displayed. The destructor puts the
    // saved setting back in every case, even without a window.
    setSourceHelperProgramsEnabled(false);
    if (!gui || !gui->editorManager())
        return;
    const QString debugPath = HelloCProgram::debugPath();
    gui->editorManager()->showViewer();
    gui->displayFile(debugPath, HelloCProgram::localPath(), true);
    CodeEditor *editor = gui->editorManager()->getActiveEditor();
    if (!editor)
        return;
    // The editor was loaded from the local copy, but the picture should show the job's path.
    editor->setWindowTitle(debugPath);
    showAsOwnFile(editor);
}

// The pretend job's source is its user's own file, which the user may
// change: shown so whoever may write the installation's copy (as root
// everyone may; otherwise only the one who installed it).
void KyrScreenshots::HelloSourceShown::showAsOwnFile(CodeEditor *editor)
{
    if (!editor || !editor->isReadOnly())
        return;
    editor->setReadOnly(false);
    ScreenshotEditorTabs::dropReadOnlyMark(editor);
}

KyrScreenshots::HelloSourceShown::~HelloSourceShown()
{
    // The editors are closed while the helper programs are still off; only then is the old setting
    // restored.
    if (m_gui && m_gui->editorManager())
        m_gui->editorManager()->closeAll(false);
    setSourceHelperProgramsEnabled(m_helpersEnabled);
}

KyrScreenshots::ProjectFilesLoaded::ProjectFilesLoaded(KyrMainGUI *gui, const Program &program) : m_gui(gui)
{
    ProjectFilesIndex *index = gui ? gui->projectFilesIndex() : nullptr;
    if (!index)
        return;
    // A constructor that throws gets no destructor call, so the cleanup has to be done here before
    // the error is passed on.
    try {
        for (const QString &path : program.sourceFiles()) {
            index->addManualFile(path, path, false);
            // Noted only after the index has taken the file, so the cleanup removes just what was
            // really added.
            m_added << path;
        }
    } catch (...) {
        // The error leaves the scene, but not the files added before it.
        removeAddedFiles();
        throw;
    }
    // Events the additions have posted are handled here, before the scene goes on to its picture.
    QCoreApplication::processEvents();
}

void KyrScreenshots::ProjectFilesLoaded::removeAddedFiles()
{
    ProjectFilesIndex *index = m_gui ? m_gui->projectFilesIndex() : nullptr;
    if (!index)
        return;
    for (const QString &path : qAsConst(m_added))
        index->removeManualFile(path);
    index->clear(ProjectFilesIndex::ClearAll);
}

// Clearing the index keeps its manually added files; the ones added here
// go first, so that a later scene does not find them listed twice.
KyrScreenshots::ProjectFilesLoaded::~ProjectFilesLoaded()
{
    removeAddedFiles();
}

KyrScreenshots::JobSourcesListed::JobSourcesListed(KyrMainGUI *gui, const QStringList &debugPaths) : m_gui(gui)
{
    ProjectFilesIndex *index = gui ? gui->projectFilesIndex() : nullptr;
    if (!index)
        return;
    // The files lie on the job's cluster, not here: mapped as found, they
    // are not looked for.
    index->addPathMappings(debugPaths, debugPaths);
    // Needs the mappings above to be in place first. The set also drops a path that was given
    // twice.
    index->addReportedFiles(QSet<QString>(debugPaths.cbegin(), debugPaths.cend()));
    QCoreApplication::processEvents();
}

KyrScreenshots::JobSourcesListed::~JobSourcesListed()
{
    if (ProjectFilesIndex *index = m_gui ? m_gui->projectFilesIndex() : nullptr)
        index->clear(ProjectFilesIndex::ClearAll);
}

// ---------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------

KyrScreenshots::EvaluateValues::EvaluateValues(KyrMainGUI *gui)
    : m_model(gui && gui->evaluateView() ? gui->evaluateView()->variableModel() : nullptr), m_answered(m_model)
{
    // Without a window or an evaluate view the model is null, and both this call and the
    // destructor do nothing.
    showScreenshotValues(gui, m_model, helloEvaluateResponse());
}

KyrScreenshots::EvaluateValues::~EvaluateValues()
{
    if (m_model)
        m_model->clear();
}

KyrScreenshots::LocalsValues::LocalsValues(KyrMainGUI *gui)
    : m_model(gui && gui->localsView() ? gui->localsView()->variableModel() : nullptr), m_answered(m_model)
{
    showScreenshotValues(gui, m_model, helloLocalsResponse());
}

KyrScreenshots::LocalsValues::~LocalsValues()
{
    if (m_model)
        m_model->clear();
}

namespace {

QTimer *screenshotRefreshTimeout(VariableModel *model)
{
    // Null for a missing model, a missing actor or an actor of another kind. Callers take null to
    // mean that there is no timer to hold back.
    auto *actor = dynamic_cast<KyrVariableActor *>(model ? model->actor() : nullptr);
    return actor ? actor->clearTimer() : nullptr;
}

} // namespace

ScreenshotValues::RefreshAnswered::RefreshAnswered(VariableModel *model) : m_timeout(screenshotRefreshTimeout(model))
{
    // Blocking signals does not stop the timer: it may run out, but its timeout reaches no one
    // while this object lives. The earlier blocked state is kept, so an inner object does not
    // unblock the timer for an outer one.
    if (m_timeout)
        m_wasBlocked = m_timeout->blockSignals(true);
}

ScreenshotValues::RefreshAnswered::~RefreshAnswered()
{
    if (m_timeout)
        m_timeout->blockSignals(m_wasBlocked);
}

void KyrScreenshots::SparklineStatistics::show(VariableModel *model,
                                               const QExplicitlySharedDataPointer<VariablesResponse> &values)
{
    if (!model)
        return;
    // A timer still running from an earlier refresh could otherwise run out after the new values
    // are in.
    if (QTimer *timeout = screenshotRefreshTimeout(model))
        timeout->stop();
    // The values must be in the model before build() is called, since it takes names and texts
    // from the model's top-level rows and not from the response.
    model->setChildren(values.data(), QModelIndex());
    const QExplicitlySharedDataPointer<VariablesResponse> statistics = build(model);
    model->receiveStatistics(statistics.data());
}

QExplicitlySharedDataPointer<VariablesResponse> KyrScreenshots::SparklineStatistics::build(VariableModel *model)
{
    QExplicitlySharedDataPointer<VariablesResponse> result(new VariablesResponse);
    if (!model)
        return result;
    QStringList baselines;
    for (int row = 0; row < model->rowCount(); ++row) {
        const VariableItem item = model->item(model->index(row, 0));
        if (item.isNull() || skippedForStatistics(item))
            continue;
        result->addVariable(item.name(), nullptr, item.valueText(), QString(), QString(), item.language(),
                            item.tag(), kPlainValue);
        // Appended in step with addVariable: entry i of the baselines belongs to value i of the
        // result, and the loops below rely on that. A skipped row must therefore be missing from
        // both.
        baselines << item.valueText();
    }
    // The baselines are the texts the model shows for the current process. The loop below adds the
    // samples of the other ranks only, so that the current one is not added again.
    result->computeStatistics(baselines);

    const QList<Variable *> values = result->values();
    // The buckets have to exist before the loop below takes references to them.
    for (Variable *value : values)
        value->summary().resize(kSparklineBuckets);
    const int count = VProcess::tableCount();
    const int current = currentProcessRank();
    for (int rank = 0; rank < count; ++rank) {
        // Spreads the ranks over the sparkline in rank order: of four processes, rank 1 lands a
        // quarter of the way along and rank 2 halfway. As rank is below count, the result stays
        // below the bucket count. The product is taken in 64 bits so that it cannot overflow, and
        // with no processes the loop does not run, so nothing is divided by zero.
        const int bucket = int(qint64(rank) * kSparklineBuckets / count);
        for (int i = 0; i < values.size(); ++i) {
            Variable *value = values.at(i);
            const QString sample = screenshotSample(value->name(), baselines.at(i), rank);
            if (rank != current && value->statistics())
                value->statistics()->addValueText(sample, 1, false);
            SummaryBucket &slot = value->summary().bucket(bucket);
            double number = 0;
            // A text such as the greeting in message is no number, so its bucket is marked with
            // errors instead of getting a height.
            if (screenshotSampleNumber(sample, &number))
                slot = SummaryBucket{number, number, true, false};
            else
                slot.errors = true;
            value->summary().setTexts(sample, sample);
        }
    }
    return result;
}

// ---------------------------------------------------------------------------
// Threads and stacks
// ---------------------------------------------------------------------------

KyrScreenshots::ProcessThreadsLoaded::ProcessThreadsLoaded(KyrMainGUI *gui, const Program &program, int rank)
    : m_gui(gui), m_rank(rank)
{
    const QExplicitlySharedDataPointer<ThreadsResponse> threads = program.threadsResponse(rank);
    VProcess *process = VProcess::fromRank(rank);
    if (!threads || !process || !gui)
        return;
    const SessionActive active(gui);
    // The process holds its threads before the signal goes out, so that whoever answers it finds
    // them. The line buffers follow from the same response.
    process->setThreadsResponse(threads.data());
    emit gui->updateProcess(rank);
    gui->addStackLineBuffers(threads.data());
    gui->rebuildProcessLineBuffers(process);
}

KyrScreenshots::ProcessThreadsLoaded::~ProcessThreadsLoaded()
{
    // Looked up again by rank, because the pretend processes may have been deleted since.
    if (VProcess *process = VProcess::fromRank(m_rank))
        process->clearThreadsResponse();
}

KyrScreenshots::ParallelStackLoaded::ParallelStackLoaded(KyrMainGUI *gui, const Program &program, int onlyRank)
{
    KyrParallelStackView *view = gui ? gui->parallelStackView() : nullptr;
    if (!view)
        return;
    // The view takes the session's mode before the stacks go in: an update
    // of the views still to come (an earlier scene's change of mode) would
    // set its scope again and drop them before the picture. An update can
    // ask for another (the focus controls pass a changed focus on), so
    // until none is left.
    while (Morphable::isMorphPending())
        Morphable::morphNow();
    QExplicitlySharedDataPointer<PSVResponse> response(new PSVResponse);
    for (int rank = 0; rank < program.processCount(); ++rank) {
        // A negative onlyRank takes every process, any other value just that one.
        if (onlyRank >= 0 && rank != onlyRank)
            continue;
        const QExplicitlySharedDataPointer<ThreadsResponse> threads = program.threadsResponse(rank);
        if (threads)
            response->addThreads(*threads, true, false);
    }
    const SessionActive active(gui);
    // The merged response goes straight to the view's receiving method, with no request behind it,
    // while the session flag is on.
    view->psvResponseReceived(nullptr, response.data());
}
