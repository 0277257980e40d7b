#include "protocol/replies/initsucceededresponse.h"

#include "common/sourcelanguage.h"
#include "protocol/replies/exception.h"
#include "protocol/replies/responsecreators.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFileInfo>

#include <algorithm>
#include <functional>

KYR_REGISTER_RESPONSE("init succeeded", InitSucceededResponse)

namespace {

// One "parameter" of the document form: its name and type, how its text
// is read into a reply and written from one, and whether it is written.
struct InitSucceededParameter
{
    const char *name;
    const char *type;
    std::function<void(InitSucceededResponse &, const QString &)> read;
    std::function<QString(const InitSucceededResponse &)> write;
    std::function<bool(const InitSucceededResponse &)> written;
};

int initSucceededDecimal(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

bool initSucceededAlways(const InitSucceededResponse &)
{
    return true;
}

#define INIT_SUCCEEDED_BOOL(wire, getter, setter)                                                            \
    InitSucceededParameter{wire, "bool", [](InitSucceededResponse &r, const QString &t) { r.setter(isYes(t)); }, \
                  [](const InitSucceededResponse &r) { return yesNo(r.getter()); }, initSucceededAlways}
#define INIT_SUCCEEDED_TEXT(wire, getter, setter, when)                                                      \
    InitSucceededParameter{wire, "QString", [](InitSucceededResponse &r, const QString &t) { r.setter(t); },   \
                  [](const InitSucceededResponse &r) { return r.getter(); }, when}

bool initSucceededTextNotEmpty(const QString &text)
{
    return !text.isEmpty();
}

// Every parameter but "proctable", in the order they are written.
const std::vector<InitSucceededParameter> &initSucceededParameters()
{
    static const std::vector<InitSucceededParameter> table = {
        INIT_SUCCEEDED_BOOL("debug info", debugInfo, setDebugInfo),
        INIT_SUCCEEDED_BOOL("hidden", hidden, setHidden),
        INIT_SUCCEEDED_TEXT("queue dll name", queueDllName, setQueueDllName,
                  [](const InitSucceededResponse &r) { return initSucceededTextNotEmpty(r.queueDllName()); }),
        INIT_SUCCEEDED_TEXT("safe return address", safeReturnAddress, setSafeReturnAddress,
                  [](const InitSucceededResponse &r) { return initSucceededTextNotEmpty(r.safeReturnAddress()); }),
        INIT_SUCCEEDED_TEXT("executable", executable, setExecutable,
                  [](const InitSucceededResponse &r) { return initSucceededTextNotEmpty(r.executable()); }),
        INIT_SUCCEEDED_BOOL("is_mpi_starter", isMpiStarter, setMpiStarter),
        INIT_SUCCEEDED_BOOL("fork", fork, setFork),
        INIT_SUCCEEDED_BOOL("special_first_init", specialFirstInit, setSpecialFirstInit),
        INIT_SUCCEEDED_BOOL("manual launch", manualLaunch, setManualLaunch),
        INIT_SUCCEEDED_TEXT("os", os, setOs, initSucceededAlways),
        INIT_SUCCEEDED_TEXT("debugger version", debuggerVersion, setDebuggerVersion, initSucceededAlways),
        InitSucceededParameter{"cuda version", "int",
                      [](InitSucceededResponse &r, const QString &t) { r.setCudaVersion(initSucceededDecimal(t)); },
                      [](const InitSucceededResponse &r) { return QString::number(r.cudaVersion()); }, initSucceededAlways},
        // Not written for an empty set: an empty text reads back as one
        // empty feature, which would turn "every feature" into "none".
        InitSucceededParameter{"debugger features", "QString",
                      [](InitSucceededResponse &r, const QString &t) { r.setDebuggerFeatures(parseDebuggerFeatures(t)); },
                      [](const InitSucceededResponse &r) { return joinDebuggerFeatures(r.debuggerFeatures()); },
                      [](const InitSucceededResponse &r) { return r.hasDebuggerFeatures(); }},
        INIT_SUCCEEDED_TEXT("architecture", architecture, setArchitecture, initSucceededAlways),
        INIT_SUCCEEDED_TEXT("subarchitecture", subarchitecture, setSubarchitecture,
                  [](const InitSucceededResponse &r) { return initSucceededTextNotEmpty(r.subarchitecture()); }),
        InitSucceededParameter{"number of openmp threads", "int",
                      [](InitSucceededResponse &r, const QString &t) { r.setOpenmpThreads(initSucceededDecimal(t)); },
                      [](const InitSucceededResponse &r) { return QString::number(r.openmpThreads()); },
                      [](const InitSucceededResponse &r) { return r.openmpThreads() != 0; }},
        InitSucceededParameter{"language", "QString",
                      [](InitSucceededResponse &r, const QString &t) { r.setLanguage(languageFromName(t)); },
                      [](const InitSucceededResponse &r) { return languageName(r.language()); },
                      [](const InitSucceededResponse &r) { return r.language() != 0; }},
    };
    return table;
}

#undef INIT_SUCCEEDED_BOOL
#undef INIT_SUCCEEDED_TEXT

QDomElement initSucceededParameterElement(QDomDocument &document, const QString &name, const QString &type)
{
    QDomElement parameter = document.createElement(QStringLiteral("parameter"));
    parameter.setAttribute(QStringLiteral("name"), name);
    parameter.setAttribute(QStringLiteral("type"), type);
    return parameter;
}

} // namespace

bool isTemporaryPath(const QString &path)
{
    return path.startsWith(QLatin1String("/tmp/")) || path.startsWith(QLatin1String("/var/tmp/"))
        || path.contains(QLatin1String("/spool/alps/")) || path.contains(QLatin1String("/alps/spool/"));
}

QSet<QString> parseDebuggerFeatures(const QString &text)
{
    QSet<QString> features;
    for (const QString &feature : text.split(QLatin1Char(',')))
        features.insert(feature);
    return features;
}

QString joinDebuggerFeatures(const QSet<QString> &features)
{
    QStringList sorted = features.values();
    std::sort(sorted.begin(), sorted.end());
    return sorted.join(QLatin1Char(','));
}

InitSucceededResponse::InitSucceededResponse() : Response(QStringLiteral("init succeeded")) {}

InitSucceededResponse::InitSucceededResponse(const InitSucceededResponse &other)
    : Response(other),
      m_processes(other.m_processes),
      m_debuggerFeatures(other.m_debuggerFeatures),
      m_os(other.m_os),
      m_debuggerVersion(other.m_debuggerVersion),
      m_queueDllName(other.m_queueDllName),
      m_executable(other.m_executable),
      m_safeReturnAddress(other.m_safeReturnAddress),
      m_language(other.m_language),
      m_architecture(other.m_architecture),
      m_subarchitecture(other.m_subarchitecture),
      m_procTable(other.m_procTable),
      m_cudaVersion(other.m_cudaVersion),
      m_openmpThreads(other.m_openmpThreads),
      m_debugInfo(other.m_debugInfo),
      m_isMpiStarter(other.m_isMpiStarter),
      m_hidden(other.m_hidden),
      m_fork(other.m_fork),
      m_specialFirstInit(other.m_specialFirstInit),
      m_manualLaunch(other.m_manualLaunch)
{
    for (const auto &exception : other.m_exceptions)
        m_exceptions.push_back(std::make_unique<Exception>(*exception));
}

InitSucceededResponse::~InitSucceededResponse() = default;

void InitSucceededResponse::addProcess(const QString &path, const QStringList &names, int pid, int rank,
                                       const QString &extra, const QString &executable)
{
    InitProcessEntry entry;
    entry.path = path;
    entry.names = names;
    entry.pid = pid;
    entry.rank = rank;
    entry.extra = extra;
    entry.executable = executable;
    m_processes.append(entry);
}

void InitSucceededResponse::addProcTableEntry(int index, const QString &host, int pid, const QString &executable)
{
    m_procTable.append(ProcTableEntry(pid, 0, QFileInfo(executable).fileName(), executable, host, QString(), index));
}

QList<Exception *> InitSucceededResponse::exceptions() const
{
    QList<Exception *> list;
    for (const auto &exception : m_exceptions)
        list.append(exception.get());
    return list;
}

// ------------------------------------------------------------ merging

bool InitSucceededResponse::merge(const Command *command, Response *other)
{
    auto *that = dynamic_cast<InitSucceededResponse *>(other);
    if (!that || that == this)
        return false;
    const bool sameExecutable = m_executable == that->m_executable;
    if (!sameExecutable && !(isTemporaryPath(m_executable) && isTemporaryPath(that->m_executable)))
        return false;
    if (m_manualLaunch != that->m_manualLaunch || m_language != that->m_language
        || m_architecture != that->m_architecture)
        return false;
    if (!sameExecutable)
        m_executable.clear();
    m_debugInfo = m_debugInfo || that->m_debugInfo;
    m_processes.append(that->m_processes);
    m_cudaVersion = qMax(m_cudaVersion, that->m_cudaVersion);
    m_openmpThreads = qMax(m_openmpThreads, that->m_openmpThreads);
    for (const auto &exception : that->m_exceptions) {
        const bool absorbed = std::any_of(m_exceptions.begin(), m_exceptions.end(), [&](const auto &mine) {
            return mine->merge(command, exception.get());
        });
        if (!absorbed)
            m_exceptions.push_back(std::make_unique<Exception>(*exception));
    }
    mergeFrom(*that);
    return true;
}

// ------------------------------------------------------------ reading

bool InitSucceededResponse::fromDocument(QDomElement element)
{
    if (element.tagName() != QLatin1String("response")
        || element.attribute(QStringLiteral("name")) != QLatin1String("init succeeded"))
        return false;
    bool sawProcess = false;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("parameter")) {
            bool ok = true;
            readParameter(child, &ok);
            if (!ok)
                return false;
        } else if (tag == QLatin1String("process")) {
            addProcess(child.attribute(QStringLiteral("path")),
                       child.attribute(QStringLiteral("names")).split(QLatin1Char(',')),
                       initSucceededDecimal(child.attribute(QStringLiteral("pid"))),
                       initSucceededDecimal(child.attribute(QStringLiteral("rank"))),
                       child.hasAttribute(QStringLiteral("extra")) ? child.attribute(QStringLiteral("extra"))
                                                                    : QString(),
                       child.attribute(QStringLiteral("executable")));
            sawProcess = true;
        } else if (tag == QLatin1String("response")
                   && child.attribute(QStringLiteral("name")) == QLatin1String("exception")) {
            auto exception = std::make_unique<Exception>();
            if (!exception->fromDomElement(child))
                return false;
            m_exceptions.push_back(std::move(exception));
            // The exception ends the reading.
            return true;
        }
    }
    return sawProcess;
}

void InitSucceededResponse::readParameter(const QDomElement &parameter, bool *ok)
{
    const QString name = parameter.attribute(QStringLiteral("name"));
    const QString type = parameter.attribute(QStringLiteral("type"));
    if (name == QLatin1String("proctable") && type == QLatin1String("pair list")) {
        *ok = readProcTable(parameter);
        return;
    }
    for (const InitSucceededParameter &row : initSucceededParameters()) {
        if (name == QLatin1String(row.name) && type == QLatin1String(row.type)) {
            row.read(*this, parameter.text());
            return;
        }
    }
}

bool InitSucceededResponse::readProcTable(const QDomElement &parameter)
{
    for (QDomElement item = parameter.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
        if (item.tagName() != QLatin1String("item"))
            continue;
        bool indexOk = false;
        bool pidOk = false;
        const int index = item.attribute(QStringLiteral("index")).toInt(&indexOk, 10);
        const int pid = item.attribute(QStringLiteral("pid")).toInt(&pidOk, 10);
        if (!indexOk || !pidOk)
            return false;
        m_procTable.append(ProcTableEntry(pid, 0, item.attribute(QStringLiteral("name")),
                                          item.attribute(QStringLiteral("executable")),
                                          item.attribute(QStringLiteral("host")), QString(), index));
    }
    return true;
}

// ------------------------------------------------------------ writing

QDomDocument *InitSucceededResponse::toDocument() const
{
    auto *document = new QDomDocument;
    QDomElement root = document->createElement(QStringLiteral("response"));
    root.setAttribute(QStringLiteral("name"), QStringLiteral("init succeeded"));
    document->appendChild(root);

    for (const InitProcessEntry &entry : m_processes) {
        QDomElement process = document->createElement(QStringLiteral("process"));
        process.setAttribute(QStringLiteral("path"), entry.path);
        process.setAttribute(QStringLiteral("names"), entry.names.join(QLatin1Char(',')));
        process.setAttribute(QStringLiteral("pid"), QString::number(entry.pid));
        process.setAttribute(QStringLiteral("rank"), QString::number(entry.rank));
        process.setAttribute(QStringLiteral("executable"), entry.executable);
        if (!entry.extra.isNull())
            process.setAttribute(QStringLiteral("extra"), entry.extra);
        root.appendChild(process);
    }

    if (!m_procTable.isEmpty()) {
        QDomElement table = initSucceededParameterElement(*document, QStringLiteral("proctable"), QStringLiteral("pair list"));
        for (const ProcTableEntry &entry : m_procTable) {
            QDomElement item = document->createElement(QStringLiteral("item"));
            item.setAttribute(QStringLiteral("index"), QString::number(entry.index()));
            item.setAttribute(QStringLiteral("host"), entry.host());
            item.setAttribute(QStringLiteral("pid"), QString::number(entry.pid()));
            item.setAttribute(QStringLiteral("executable"), entry.executable());
            item.setAttribute(QStringLiteral("name"), entry.name());
            table.appendChild(item);
        }
        root.appendChild(table);
    }

    for (const InitSucceededParameter &row : initSucceededParameters()) {
        if (!row.written(*this))
            continue;
        QDomElement parameter =
            initSucceededParameterElement(*document, QLatin1String(row.name), QLatin1String(row.type));
        // An empty value is an empty element; it reads back the same.
        const QString value = row.write(*this);
        if (!value.isEmpty())
            parameter.appendChild(document->createTextNode(value));
        root.appendChild(parameter);
    }

    for (const auto &exception : m_exceptions) {
        const std::unique_ptr<QDomDocument> own(exception->toDocument());
        if (own)
            root.appendChild(document->importNode(own->documentElement(), true));
    }
    return document;
}
