/*
 * Plays the launch side of a debugging session inside the test's own process.
 * installScriptedLaunchSide() registers two services by name, and last() gives a test the newest
 * object of each. A command reaching sendMessage() is recorded and looked up by name among the
 * rules set with answer(), answerSplit() and answerParts(); replies are built from fixtures and
 * delivered from the event loop, not within the call. Many of the other slots note their name in
 * `calls` and return what the test put in `answers`.
 */
#include "scriptedlaunchside.h"

#include "common/simplexml.h"
#include "portal/portal.h"
#include "portal/serviceregistry.h"
#include "protocol/commands/command.h"
#include "protocol/replies/exception.h"
#include "protocol/stream/xmlframing.h"
#include "protocol/stream/xmllog.h"
#include "remote/frontendlocalportal.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

namespace {

// The newest object of each kind, not owned. Null before one is made and again once the newest is
// destroyed, even if an older one lives on.
ScriptedLSystem2Impl *s_lastSystem = nullptr;
ScriptedLaunchContextImpl *s_lastContext = nullptr;

// Through the stream's framing and frame reader, as the tree server's
// stream carries a message.
QString throughFraming(const QString &text)
{
    // A new reader for each text, so that nothing is carried over from one message to the next. A
    // frame that yields no message gives a null string.
    XmlReader reader;
    reader.putBytes(XmlFraming::frame(text));
    return reader.hasMessage() ? reader.nextMessage() : QString();
}

} // namespace

QHash<QString, QString> ScriptedLSystem2Impl::parametersOf(const QString &command)
{
    QDomDocument document;
    document.setContent(command);
    QHash<QString, QString> parameters;
    for (QDomElement p = document.documentElement().firstChildElement(QStringLiteral("parameter")); !p.isNull();
         p = p.nextSiblingElement(QStringLiteral("parameter"))) {
        // A parameter with child elements is a list: items "a" and "b" become "a,b". One without
        // children keeps its own text. When a name occurs twice, the later value replaces the
        // earlier.
        QStringList items;
        for (QDomElement item = p.firstChildElement(); !item.isNull(); item = item.nextSiblingElement())
            items << item.text();
        parameters.insert(p.attribute(QStringLiteral("name")),
                          p.firstChildElement().isNull() ? p.text() : items.join(QLatin1Char(',')));
    }
    return parameters;
}

namespace {

// "{tagN}" becomes the N-th item of the command's "tags", "{param:NAME}"
// the text of its parameter NAME (empty when it has none).
QString echo(QString text, const QString &command)
{
    const QHash<QString, QString> parameters = ScriptedLSystem2Impl::parametersOf(command);
    // Tags count from 0: with "t7,t9", {tag0} becomes t7 and {tag1} becomes t9, while {tag2} stays
    // as it is. Skipping empty parts makes a missing parameter give no tags instead of one empty
    // tag.
    const QStringList tags = parameters.value(QStringLiteral("tags")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int i = 0; i < tags.size(); ++i)
        text.replace(QStringLiteral("{tag%1}").arg(i), tags.at(i));
    static const QRegularExpression named(QStringLiteral("\\{param:([^}]+)\\}"));
    QRegularExpressionMatch match;
    // Each replacement shifts the text behind it, so the search starts again from the beginning.
    // Escaping keeps a value such as a<b plain text within the XML reply.
    while ((match = named.match(text)).hasMatch())
        text.replace(match.capturedStart(), match.capturedLength(), parameters.value(match.captured(1)).toHtmlEscaped());
    return text;
}

QString fill(QString text, int uid, const QString &nodes, const QString &command = QString())
{
    // A message played without a command has nothing to echo, so its tag and parameter
    // placeholders stay as written.
    if (!command.isEmpty())
        text = echo(text, command);
    // With uid 7 and nodes "0-3", a fixture's uid="{uid}" nodes="{nodes}" reads uid="7"
    // nodes="0-3".
    return text.replace(QLatin1String("{uid}"), QString::number(uid))
        .replace(QLatin1String("{nodes}"), nodes)
        .replace(QLatin1String("{fixtures}"), QLatin1String(CORVETH_FIXTURES_DIR));
}

// A recorded reply from tests/fixtures/<path>, its first uid attribute
// (the reply's own) made the given one, or given it when it has none.
QString readdressed(const QString &path, int uid)
{
    QFile file(QStringLiteral(CORVETH_FIXTURES_DIR "/") + path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("ScriptedLSystem2Impl: no fixture %s", qPrintable(path));
        return QString();
    }
    QString text = QString::fromUtf8(file.readAll()).trimmed();
    // The word boundary keeps the pattern from matching the end of a longer attribute name, such
    // as guid. Just the first match is replaced, so uids further inside the reply stay as
    // recorded.
    static const QRegularExpression uidAttribute(QStringLiteral("\\buid=\"[^\"]*\""));
    const QRegularExpressionMatch match = uidAttribute.match(text);
    const QString address = QStringLiteral("uid=\"%1\"").arg(uid);
    // Without a uid, the new one goes in right after the opening "<response ", which is 10
    // characters long: response name="x" becomes response uid="5" name="x".
    if (match.hasMatch())
        text.replace(match.capturedStart(), match.capturedLength(), address);
    else
        text.replace(text.indexOf(QLatin1String("<response ")) + 10, 0, address + QLatin1Char(' '));
    return text;
}

} // namespace

ScriptedLSystem2Impl::ScriptedLSystem2Impl() : answers(presetAnswers())
{
    s_lastSystem = this;
}

// Returned by reference so that a test can set answers before the object exists, when the code
// under test is the one to create it. The hash lasts as long as the program, so what one test
// leaves in it is there for later objects too.
QHash<QString, QVariant> &ScriptedLSystem2Impl::presetAnswers()
{
    static QHash<QString, QVariant> preset;
    return preset;
}

ScriptedLSystem2Impl::~ScriptedLSystem2Impl()
{
    // Only the newest object clears the pointer; an older one destroyed late leaves it alone.
    if (s_lastSystem == this)
        s_lastSystem = nullptr;
}

ScriptedLSystem2Impl *ScriptedLSystem2Impl::last()
{
    return s_lastSystem;
}

QString ScriptedLSystem2Impl::fixtureText(const QString &fixture)
{
    QFile file(QStringLiteral(CORVETH_FIXTURES_DIR "/debugger-model/") + fixture);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("ScriptedLSystem2Impl: no fixture %s", qPrintable(fixture));
        return QString();
    }
    // Trimming keeps the file's final newline out of the message.
    return QString::fromUtf8(file.readAll()).trimmed();
}

// A rule of this kind stays and answers each later command of that name. Setting any rule for the
// name again replaces the one before, whichever of the three functions set it.
void ScriptedLSystem2Impl::answer(const QString &commandName, const QString &fixture)
{
    m_rules.insert(commandName, Rule{fixture, QStringList(), QStringList()});
}

// Serves one command only, with a reply for each node set. With an empty list of sets the rule
// works as one from answer() and stays.
void ScriptedLSystem2Impl::answerSplit(const QString &commandName, const QString &fixture,
                                       const QStringList &nodeSets)
{
    m_rules.insert(commandName, Rule{fixture, nodeSets, QStringList()});
}

// Serves one command only, with whole recorded replies that are changed in nothing but their uid.
// The parts are paths below the fixtures folder itself, not below debugger-model as in answer().
void ScriptedLSystem2Impl::answerParts(const QString &commandName, const QStringList &parts)
{
    m_rules.insert(commandName, Rule{QString(), QStringList(), parts});
}

void ScriptedLSystem2Impl::play(const QString &fixture, int uid, const QString &nodes)
{
    playText(fill(fixtureText(fixture), uid, nodes));
}

void ScriptedLSystem2Impl::playAnswer(const QString &fixture, const QString &command, const QString &nodes)
{
    // The uid comes from the command, or is -1 when it has none, but the nodes are the caller's: a
    // test can answer for fewer nodes than were asked.
    const SimpleXML head(command, QStringLiteral("command"));
    const QString uid = head.attribute(QStringLiteral("uid"));
    playText(fill(fixtureText(fixture), uid.isNull() ? -1 : uid.toInt(), nodes, command));
}

void ScriptedLSystem2Impl::playText(const QString &text)
{
    const QString framed = throughFraming(text);
    // Logged now although delivered later, so the log shows the order in which messages were
    // played.
    if (communicationsLog)
        communicationsLog->logMessage(framed);
    // The zero timer holds the message until the event loop runs, so a reply never arrives inside
    // the sendMessage() that caused it, and a test has to process events to see it. With this
    // object as context, a message still waiting is dropped when the object is destroyed.
    QTimer::singleShot(0, this, [this, framed] { emit receiveMessage(framed); });
}

void ScriptedLSystem2Impl::playRaw(const QByteArray &bytes)
{
    XmlReader reader;
    // One complete message is read and discarded first, so the reader is already in mid-stream
    // when the raw bytes come. It is not passed on to the receiver.
    reader.putBytes(XmlFraming::frame(QStringLiteral("<first/>")));
    reader.nextMessage();
    QList<QPair<bool, QString>> pieces; // junk?, text
    connect(&reader, &XmlReader::junkDropped, this,
            [&pieces](const QByteArray &junk) { pieces << qMakePair(true, QString::fromUtf8(junk)); });
    reader.putBytes(bytes);
    while (reader.hasMessage()) {
        // Taken before it is listed, so that junk reported during nextMessage() is placed ahead of
        // the message.
        const QString message = reader.nextMessage();
        pieces << qMakePair(false, message);
    }
    // The list is copied into the timer's function because the local one is gone by the time it
    // runs. All pieces go out in a single turn of the event loop, in the order they were read.
    QTimer::singleShot(0, this, [this, pieces] {
        for (const auto &piece : pieces) {
            if (piece.first)
                emit receiveJunk(piece.second);
            else
                emit receiveMessage(piece.second);
        }
    });
}

void ScriptedLSystem2Impl::sendMessage(QString message)
{
    // The text recorded is what comes out of the framing, not the string passed in.
    const QString text = throughFraming(message);
    const SimpleXML head(text, QStringLiteral("command"));
    SentText entry;
    entry.text = text;
    entry.name = head.attribute(QStringLiteral("name"));
    const QString uid = head.attribute(QStringLiteral("uid"));
    // -1 marks a command without a uid, so that it differs from one with uid 0.
    entry.uid = uid.isNull() ? -1 : uid.toInt();
    entry.nodes = head.attribute(QStringLiteral("nodes"));
    entry.path = head.attribute(QStringLiteral("path"));
    sent.append(entry);
    calls << QStringLiteral("sendMessage");
    if (communicationsLog)
        communicationsLog->logMessage(text);
    // Called before the rules are looked up, so the callback can still set the answer for this
    // very command.
    if (onSent)
        onSent(entry);

    // A command without a rule is recorded and gets no reply.
    const auto rule = m_rules.find(entry.name);
    if (rule == m_rules.end())
        return;
    if (!rule->parts.isEmpty()) {
        // Copied first because erase() destroys the rule that holds them. The rule is gone before
        // any part is played, so the next command of this name needs a new one.
        const QStringList parts = rule->parts;
        m_rules.erase(rule);
        for (const QString &part : parts)
            playText(readdressed(part, entry.uid));
        return;
    }
    // The lasting kind of rule: the reply covers the nodes the command was sent to, and the rule
    // is kept.
    if (rule->nodeSets.isEmpty()) {
        playText(fill(fixtureText(rule->fixture), entry.uid, entry.nodes, text));
        return;
    }
    // Node sets "0-1" and "2-3" give two replies with the same uid, one for each set, as when
    // groups of nodes answer separately.
    const Rule once = rule.value();
    m_rules.erase(rule);
    for (const QString &nodes : once.nodeSets)
        playText(fill(fixtureText(once.fixture), entry.uid, nodes, text));
}

void ScriptedLSystem2Impl::init(int id)
{
    calls << QStringLiteral("init");
    launchContextId = id;
}

void ScriptedLSystem2Impl::initLaunchHandler()
{
    calls << QStringLiteral("initLaunchHandler");
}

void ScriptedLSystem2Impl::setDebuggerName(QString name)
{
    calls << QStringLiteral("setDebuggerName");
    debuggerName = name;
}

bool ScriptedLSystem2Impl::isImmediateLaunch()
{
    calls << QStringLiteral("isImmediateLaunch");
    // An answer that was not set is an invalid QVariant and reads as false here; in the slots
    // below it reads as an empty string, 0 or an empty map, unless they name another default.
    return answers.value(QStringLiteral("isImmediateLaunch")).toBool();
}

QString ScriptedLSystem2Impl::getUdaPluginLibrary()
{
    calls << QStringLiteral("getUdaPluginLibrary");
    return answers.value(QStringLiteral("getUdaPluginLibrary")).toString();
}

void ScriptedLSystem2Impl::detectUdaPluginLibrary(QString)
{
    calls << QStringLiteral("detectUdaPluginLibrary");
}

void ScriptedLSystem2Impl::decideOnTargetArchitecture(QString realTarget)
{
    calls << QStringLiteral("decideOnTargetArchitecture");
    // Appended, so repeated decisions can be checked in their order.
    targets << realTarget;
}

QString ScriptedLSystem2Impl::getHostName()
{
    calls << QStringLiteral("getHostName");
    return answers.value(QStringLiteral("getHostName")).toString();
}

uint ScriptedLSystem2Impl::getUserPort()
{
    calls << QStringLiteral("getUserPort");
    return answers.value(QStringLiteral("getUserPort")).toUInt();
}

QString ScriptedLSystem2Impl::getUserConnectionDetails()
{
    // Leaves no entry in `calls`, so a test that compares that list does not see this question.
    // The same goes for the other slots here that only read `answers`.
    return answers.value(QStringLiteral("getUserConnectionDetails")).toString();
}

void ScriptedLSystem2Impl::writeToLog(QString header, QString message)
{
    calls << QStringLiteral("writeToLog");
    log << qMakePair(header, message);
}

void ScriptedLSystem2Impl::quiesce()
{
    calls << QStringLiteral("quiesce");
}

void ScriptedLSystem2Impl::replenishQuota()
{
    calls << QStringLiteral("replenishQuota");
}

void ScriptedLSystem2Impl::shutdown(ShutdownStep::Enum step)
{
    // The step is noted by its number, so the step with value 2 appears as "shutdown 2". The entry
    // is made before onShutdown runs, which can therefore already find it.
    calls << QStringLiteral("shutdown %1").arg(int(step));
    if (onShutdown)
        onShutdown(step);
}

void ScriptedLSystem2Impl::shutdown2(ShutdownStep::Enum step1, ShutdownStep::Enum step2)
{
    // Goes through shutdown() for each step, so it leaves two entries and calls onShutdown twice,
    // with step1 first.
    shutdown(step1);
    shutdown(step2);
}

bool ScriptedLSystem2Impl::hasTreeServerStream()
{
    return answers.value(QStringLiteral("hasTreeServerStream")).toBool();
}

QString ScriptedLSystem2Impl::getMpiRunProcessCommandName()
{
    return answers.value(QStringLiteral("getMpiRunProcessCommandName")).toString();
}

namespace {

// One name serves as the entry in `calls` and as the key into `answers`, so a slot must pass
// exactly the name that tests use. A flag that was not set is false.
bool scriptedFlag(ScriptedLSystem2Impl *far, const char *slot)
{
    far->calls << QString::fromLatin1(slot);
    return far->answers.value(QString::fromLatin1(slot)).toBool();
}

} // namespace

bool ScriptedLSystem2Impl::isBulkLaunch() { return scriptedFlag(this, "isBulkLaunch"); }
bool ScriptedLSystem2Impl::isQuickRestartSupported() { return scriptedFlag(this, "isQuickRestartSupported"); }
bool ScriptedLSystem2Impl::isQuickRestartAvailable() { return scriptedFlag(this, "isQuickRestartAvailable"); }
bool ScriptedLSystem2Impl::startQuickRestart() { return scriptedFlag(this, "startQuickRestart"); }
bool ScriptedLSystem2Impl::isProcTableNeeded() { return scriptedFlag(this, "isProcTableNeeded"); }
bool ScriptedLSystem2Impl::isStartupLaunchHandler() { return scriptedFlag(this, "isStartupLaunchHandler"); }
bool ScriptedLSystem2Impl::debugStarterProcess() { return scriptedFlag(this, "debugStarterProcess"); }
bool ScriptedLSystem2Impl::hasExperimentalProctableSupport()
{
    return scriptedFlag(this, "hasExperimentalProctableSupport");
}
bool ScriptedLSystem2Impl::initFileNames() { return scriptedFlag(this, "initFileNames"); }
bool ScriptedLSystem2Impl::letVSystemBroadcastInit() { return scriptedFlag(this, "letVSystemBroadcastInit"); }
bool ScriptedLSystem2Impl::needsBackendTarball() { return scriptedFlag(this, "needsBackendTarball"); }
bool ScriptedLSystem2Impl::needToResolveHostNames() { return scriptedFlag(this, "needToResolveHostNames"); }
void ScriptedLSystem2Impl::checkMpiRunExists() { calls << QStringLiteral("checkMpiRunExists"); }
void ScriptedLSystem2Impl::checkForUnsupportedMPIs() { calls << QStringLiteral("checkForUnsupportedMPIs"); }

bool ScriptedLSystem2Impl::startTreeServer(QList<int>, QString log, QString info, QString logDir)
{
    // Kept whether or not a log is written, so a test can check what was asked for. The list of
    // numbers is ignored.
    treeServerLog = log;
    extendedLogInfo = info;
    remoteLogDir = logDir;
    // With the answer "writesTreeServerLog" set, the communications log is
    // written as the tree server's side writes it: in the far log folder
    // when one is given (which is then announced), else where it is named.
    if (answers.value(QStringLiteral("writesTreeServerLog")).toBool() && !log.isEmpty()) {
        // Only the file name is carried over to the far folder: log "/near/run.xml" with folder
        // "/far" gives "/far/run.xml".
        const QString name = logDir.isEmpty() ? log : QDir(logDir).filePath(QFileInfo(log).fileName());
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(info.toUtf8());
        if (!logDir.isEmpty())
            emit treeServerLogName(name);
    }
    // The call enters `calls` only now, after the log's name was announced, so a receiver of
    // treeServerLogName does not find it there yet.
    return scriptedFlag(this, "startTreeServer");
}

int ScriptedLSystem2Impl::getSession()
{
    calls << QStringLiteral("getSession");
    // -1 stands for no session set, as 0 could be a real answer.
    return answers.value(QStringLiteral("getSession"), -1).toInt();
}

QString ScriptedLSystem2Impl::getSessionFileName()
{
    calls << QStringLiteral("getSessionFileName");
    return answers.value(QStringLiteral("getSessionFileName")).toString();
}

QStringList ScriptedLSystem2Impl::getEnvironment(QStringList baseEnv)
{
    calls << QStringLiteral("getEnvironment");
    environmentAsked = baseEnv;
    // Asks contains() instead of testing for an empty value, so that a test can answer with an
    // empty environment on purpose. Without an answer the base environment comes back unchanged.
    return answers.contains(QStringLiteral("getEnvironment")) ? answers.value(QStringLiteral("getEnvironment")).toStringList()
                                                              : baseEnv;
}

QStringList ScriptedLSystem2Impl::getKyrDebuggerEnvironment()
{
    return answers.value(QStringLiteral("getKyrDebuggerEnvironment")).toStringList();
}

QVariantMap ScriptedLSystem2Impl::getBroadcastInitialDataParameters()
{
    return answers.value(QStringLiteral("getBroadcastInitialDataParameters")).toMap();
}

QVariantMap ScriptedLSystem2Impl::getBroadcastInitParameters(bool firstProcess, bool manualLaunch, LaunchParams,
                                                             QStringList)
{
    // Each call adds two flags, firstProcess before manualLaunch, so the second call's pair
    // follows the first's.
    initParameterFlags << firstProcess << manualLaunch;
    return answers.value(QStringLiteral("getBroadcastInitParameters")).toMap();
}

void ScriptedLSystem2Impl::launch(LaunchParams params, QStringList environment)
{
    calls << QStringLiteral("launch");
    // Stored before onLaunch runs, so that the callback can read what was launched.
    launchedParams = params;
    launchedEnvironment = environment;
    if (onLaunch)
        onLaunch();
}

AttachList ScriptedLSystem2Impl::resolveHostNames(AttachList list)
{
    calls << QStringLiteral("resolveHostNames");
    // Host "node1" becomes "node1.resolved", which shows a test that the list went through here.
    // The list is a parameter by value, so the caller's own is not changed.
    for (ProcTableEntry &entry : list)
        entry.setHost(entry.host() + QStringLiteral(".resolved"));
    return list;
}

void ScriptedLSystem2Impl::startDebuggerStarter(AttachList list, QSet<QString> hosts)
{
    calls << QStringLiteral("startDebuggerStarter");
    starterList = list;
    starterHosts = hosts;
}

bool ScriptedLSystem2Impl::isDebuggerStarterNull()
{
    return scriptedFlag(this, "isDebuggerStarterNull");
}

void ScriptedLSystem2Impl::writeTopologyFile(AttachList list)
{
    calls << QStringLiteral("writeTopologyFile");
    topologyLists << list;
}

bool ScriptedLSystem2Impl::wasBackendOutOfMemory()
{
    // take() removes the answer as it is read: once set to true it is reported a single time, and
    // the next question gets false.
    return answers.take(QStringLiteral("wasBackendOutOfMemory")).toBool();
}

// The version and the tarball name are taken from the presets during construction, so a test has
// to set both before the context is created.
ScriptedLaunchContextImpl::ScriptedLaunchContextImpl()
    : mpi(presetMpi()),
      tarballFileName(ScriptedLSystem2Impl::presetAnswers().value(QStringLiteral("getTarballFileName")).toString())
{
    s_lastContext = this;
}

// Lives as long as the program, like presetAnswers(), and keeps its value for later contexts until
// a test changes it.
MPIVersionInfo &ScriptedLaunchContextImpl::presetMpi()
{
    static MPIVersionInfo preset;
    return preset;
}

ScriptedLaunchContextImpl::~ScriptedLaunchContextImpl()
{
    if (s_lastContext == this)
        s_lastContext = nullptr;
}

ScriptedLaunchContextImpl *ScriptedLaunchContextImpl::last()
{
    return s_lastContext;
}

void ScriptedLaunchContextImpl::init(LaunchConfig given)
{
    config = given;
}

LaunchConfig ScriptedLaunchContextImpl::getConfig()
{
    return config;
}

QString ScriptedLaunchContextImpl::getCommWorldStr()
{
    return commWorld;
}

QString ScriptedLaunchContextImpl::getTarballFileName()
{
    return tarballFileName;
}

MPIVersionInfo ScriptedLaunchContextImpl::getMPIVersionInfo()
{
    return mpi;
}

void installScriptedLaunchSide()
{
    // A local static is initialised once, so each session can call this function without
    // registering anything twice. The variable's value is not used; it exists to run the function
    // behind it.
    static const bool installed = [] {
        Portal::registerValueTypes();
        // For signal spies on the model's signals.
        qRegisterMetaType<Command *>("Command*");
        qRegisterMetaType<Response *>("Response*");
        qRegisterMetaType<Exception *>("Exception*");
        FrontendLocalPortal::install();
        ServiceRegistry::add<ScriptedLSystem2Impl>(QStringLiteral("launch::internal::LSystem2Impl"));
        ServiceRegistry::add<ScriptedLaunchContextImpl>(QStringLiteral("launch::internal::LaunchContextImpl"));
        return true;
    }();
    Q_UNUSED(installed)
}

#include "moc_scriptedlaunchside.cpp"
