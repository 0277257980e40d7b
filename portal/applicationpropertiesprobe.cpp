#include "portal/applicationpropertiesprobe.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <atomic>

#include "portal/elfdependencies.h"

namespace {

std::atomic<int> s_readBudgetMs{ApplicationPropertiesProbe::readBudgetMs};

enum class StepResult { Done, OutOfTime, NotStarted };

QString commandText(const QString &program, const QStringList &arguments)
{
    return (QStringList(program) + arguments).join(QLatin1Char(' '));
}

// Starts the program (output read only). False when it has not started in time.
bool startProgram(QProcess &process, const QString &program, const QStringList &arguments)
{
    process.setProgram(program);
    process.setArguments(arguments);
    process.start(QIODevice::ReadOnly);
    return process.waitForStarted(ApplicationPropertiesProbe::startTimeoutMs);
}

void stopProgram(QProcess &process, bool kill)
{
    if (kill && process.state() != QProcess::NotRunning)
        process.kill();
    process.waitForFinished(ApplicationPropertiesProbe::finishTimeoutMs);
}

// Reads the standard output line by line within the budget; every line is
// examined joined to the previous one (trimmed), so a line handed over in
// two pieces is still seen whole.
template <typename Examine>
StepResult readLines(QProcess &process, Examine examine)
{
    QElapsedTimer budget;
    budget.start();
    process.setReadChannel(QProcess::StandardOutput);
    QString previous;
    auto take = [&](const QByteArray &bytes) {
        QString line = QString::fromLocal8Bit(bytes);
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        examine(previous.trimmed() + line);
        previous = line;
    };
    for (;;) {
        if (process.canReadLine()) {
            take(process.readLine());
            continue;
        }
        if (process.state() == QProcess::NotRunning) {
            // What is left after the last line break is the last line.
            const QByteArray rest = process.readAll();
            if (!rest.isEmpty())
                take(rest);
            return StepResult::Done;
        }
        const qint64 left = ApplicationPropertiesProbe::readBudget() - budget.elapsed();
        if (left <= 0)
            return StepResult::OutOfTime;
        process.waitForReadyRead(int(left));
    }
}

void symbolStep(const QString &app, ApplicationProperties &properties, bool &stop)
{
    QProcess process;
    const QString program = QStringLiteral("nm");
    QStringList arguments{QStringLiteral("-p")};
    // A path that begins with "-" is a file, not an option.
    if (app.startsWith(QLatin1Char('-')))
        arguments << QStringLiteral("--");
    arguments << app;
    if (!startProgram(process, program, arguments)) {
        stop = true;
        return;
    }
    const StepResult result = readLines(process, [&](const QString &text) {
        ApplicationPropertiesProbe::examineSymbolText(text, properties);
    });
    if (result == StepResult::OutOfTime) {
        properties.isValid = false;
        qDebug().noquote() << QStringLiteral("Probe of application properties timed out waiting for ")
                                  + commandText(program, arguments);
    }
    stopProgram(process, result == StepResult::OutOfTime);
}

void pythonStep(const QString &app, ApplicationProperties &properties, bool &stop)
{
    QProcess process;
    const QStringList arguments{QStringLiteral("--version")};
    // The interpreter runs with a clean environment: nothing of ours or the
    // user's (start-up files, module paths, preloads) reaches it, only the
    // standard search path.
    QProcessEnvironment clean;
    clean.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    process.setProcessEnvironment(clean);
    if (!startProgram(process, app, arguments)) {
        stop = true;
        return;
    }
    static const QRegularExpression versionPattern(QStringLiteral("Python \\d+\\.\\d+(\\.\\d+)?"));
    QElapsedTimer budget;
    budget.start();
    QByteArray buffer;
    bool outOfTime = false;
    for (;;) {
        buffer += process.readAllStandardError();
        buffer += process.readAllStandardOutput();
        if (properties.pythonVersion.isNull()) {
            const QRegularExpressionMatch match = versionPattern.match(QString::fromUtf8(buffer));
            if (match.hasMatch())
                properties.pythonVersion = match.captured(0);
        }
        if (process.state() == QProcess::NotRunning)
            break;
        const qint64 left = ApplicationPropertiesProbe::readBudget() - budget.elapsed();
        if (left <= 0) {
            outOfTime = true;
            break;
        }
        process.waitForReadyRead(int(left));
    }
    if (outOfTime) {
        properties.isValid = false;
        qDebug().noquote() << QStringLiteral("Probe of application properties failed to get output for ")
                                  + commandText(app, arguments);
    }
    stopProgram(process, outOfTime);
}

// The library facts come from the executable's own ELF file: running a
// library lister on a program may run the program.
void libraryStep(const QString &app, ApplicationProperties &properties)
{
    const QStringList lines = ElfDependencies(app).describe();
    QString previous;
    for (const QString &line : lines) {
        ApplicationPropertiesProbe::examineLibraryText(previous.trimmed() + line, properties);
        previous = line;
    }
}

} // namespace

int ApplicationPropertiesProbe::readBudget()
{
    return s_readBudgetMs.load();
}

void ApplicationPropertiesProbe::setReadBudget(int ms)
{
    s_readBudgetMs.store(ms > 0 ? ms : readBudgetMs);
}

bool ApplicationPropertiesProbe::looksLikePython(const QString &app)
{
    static const QRegularExpression pattern(QStringLiteral("\\/python\\d*(\\.\\d+)*$"));
    return pattern.match(app).hasMatch();
}

void ApplicationPropertiesProbe::examineSymbolText(const QString &text, ApplicationProperties &p)
{
    const int space = text.lastIndexOf(QLatin1Char(' '));
    if (space <= 1 || space == text.size() - 1)
        return;
    const QString name = text.mid(space + 1);
    const QChar type = text.at(space - 1);

    if (name == QLatin1String("morvane_sampling_finished"))
        p.isStaticSampler = true;
    else if (name == QLatin1String("morvane_orqSamplerEnterDataless"))
        p.isStaticWrapper = true;
    else if (name == QLatin1String("PMPI_Init") && (type == QLatin1Char('t') || type == QLatin1Char('T')))
        p.isStaticMpi = true;

    if (name.startsWith(QLatin1String("morvane")))
        return;

    static const QRegularExpression mpiInit(QStringLiteral("^MPI\\w{1,4}Init"),
                                            QRegularExpression::CaseInsensitiveOption);
    auto is = [&](const char *literal) { return name == QLatin1String(literal); };
    auto begins = [&](const char *literal) { return name.startsWith(QLatin1String(literal)); };
    if (type != QLatin1Char('w') && type != QLatin1Char('W') && mpiInit.match(name).hasMatch()) {
        p.isMpi = true;
    } else if (name.compare(QLatin1String("upc_init"), Qt::CaseInsensitive) == 0
               || name.compare(QLatin1String("bupc_init"), Qt::CaseInsensitive) == 0) {
        p.isMpi = true;
    } else if (is("PMI_Init")) {
        p.isMpi = true;
    } else if (is("start_pes") || is("shmem_init")) {
        p.isShmem = true;
        p.isMpi = true;
    } else if (is("mpc_user_main__")) {
        p.isMpc = true;
    } else if (is("cudaLaunchKernel") || is("cudaLaunch") || begins("__cudaRegisterLinkedBinary")
               || begins("cudaLaunchKernel@@") || begins("cudaLaunch@@") || is("cray_start_acc_kernel")
               || is("__pgi_uacc_initialize") || is("__pgi_uacc_launch") || is("__nv_uacc_initialize")
               || is("__nv_uacc_launch")) {
        p.isCuda = true;
    } else if (begins("hipLaunchKernel")) {
        p.isRocm = true;
    } else if (is("dmalloc_malloc")) {
        p.memoryDebuggingLinked = true;
    }

    if (begins("omp_") || begins("gomp_") || begins("GOMP_") || begins("xlsmp") || begins("_lomp_")
        || begins("kmp_") || begins("kmpc_") || begins("cray$mt") || begins("_mp_"))
        p.isOpenMp = true;
}

void ApplicationPropertiesProbe::examineLibraryText(const QString &text, ApplicationProperties &p)
{
    auto has = [&](const char *literal) { return text.contains(QLatin1String(literal)); };
    if (has("libmpi.so") || has("libmpich.so") || has("libpmi.so"))
        p.isMpi = true;
    if (has("liborq-sampler.so"))
        p.isDynamicSampler = true;
    if (has("liborq-sampler-pmpi.so"))
        p.isDynamicWrapper = true;
    if (has("statically linked") || has("not a dynamic executable")) {
        p.isStaticLinked = true;
        p.isStaticLinkedValid = true;
        p.isDynamicValid = true;
    }
    if (has(".so")) {
        p.isStaticLinkedValid = true;
        p.isDynamicValid = true;
    }
    if (has("libdmalloc"))
        p.memoryDebuggingLinked = true;
}

ApplicationProperties ApplicationPropertiesProbe::probe(const QString &app, ApplicationProperties::Types types)
{
    ApplicationProperties properties;
    properties.isValid = true;
    bool stop = false;

    if (types & (SymbolsType | SymbolsAndPythonType | MemoryDebuggingType)) {
        symbolStep(app, properties, stop);
        if (stop)
            return properties;
    }
    if ((types & (SymbolsAndPythonType | PythonAndLibrariesType)) && looksLikePython(app)) {
        pythonStep(app, properties, stop);
        if (stop)
            return properties;
    }
    properties.hasEhFrameHdrValid = false;
    if ((types & (PythonAndLibrariesType | LibrariesType))
        || ((types & MemoryDebuggingType) && !properties.memoryDebuggingLinked))
        libraryStep(app, properties);
    return properties;
}
