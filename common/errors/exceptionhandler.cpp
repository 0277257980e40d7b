/*
 * Turns one exception into one presented message and, for critical failures, an exit code and a
 * signal. The leading number of the code path selects a family builder; when that declines, the
 * generic builder fills the same record. The record then goes to the front end as plain or rich
 * text, and only after that does the critical handling run. The remaining functions serve the
 * builders: process-wide code lists, shortening of quoted output, the srun and MPC checks, and the
 * values that catalogue texts are filled with.
 */
#include "common/errors/exceptionhandler.h"

#include "common/envswitches.h"
#include "common/errors/cataloguetext.h"
#include "common/errors/messagecontext.h"
#include "common/productinfo.h"
#include "common/productversion.h"
#include "common/texthelpers.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/model/vsystem2.h"
#include "gui/offlinesupport.h"
#include "libs/util/pathstring.h"
#include "libs/util/qshutdown.h"
#include "portal/mpiversioninfo.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

// Kept as ordered lists rather than sets because callers can fetch copies and walk them in this
// order. Rearranging the entries therefore matters even though the membership tests here ignore
// order.
struct CodeLists
{
    QList<int> primaryCritical;
    QList<int> secondaryCritical;
    QList<int> reportPriority;
};

// Filled once, on first use from the GUI thread, and never changed.
const CodeLists &codeLists()
{
    static const CodeLists lists = [] {
        CodeLists l;
        l.primaryCritical = {1054, 1030, 1035, 1046, 1045, 1040, 3030, 3023, 1059};
        l.secondaryCritical = {4031, 4026, 4016, 16003, 16019, 5034, 3017};
        l.reportPriority = {5100, 4033, 3029, 16013, 16012, 16017, 5041, 5016, 5086, 5062, 16004, 16002, 16005};
        return l;
    }();
    return lists;
}

bool inRange(int code, int low, int high)
{
    return code >= low && code <= high;
}

} // namespace

ExceptionHandler::ExceptionHandler(bool interactive, QObject *parent)
    : QObject(parent)
    , m_interactive(interactive)
{
    // Queued connections can only carry a ProcessRankSet once its name is registered, and
    // criticalError passes one by value.
    qRegisterMetaType<ProcessRankSet>("ProcessRankSet");
}

ExceptionHandler::~ExceptionHandler() = default;

void ExceptionHandler::showErrorWithDetails(const Exception &e, const ExceptionUiInfo &info)
{
    // The record is const, so the plain text goes into a copy. htmlMessage stays set in it, which
    // lets showError() choose between the two forms.
    ExceptionUiInfo plain = info;
    plain.message = htmlParagraphsToText(info.htmlMessage);
    showError(e, plain);
}

bool ExceptionHandler::isCriticalCode(int code)
{
    // Both critical lists count alike here; the split matters only to callers that fetch them
    // separately.
    return codeLists().secondaryCritical.contains(code) || codeLists().primaryCritical.contains(code);
}

bool ExceptionHandler::isReportPriorityCode(int code)
{
    return codeLists().reportPriority.contains(code);
}

QList<int> ExceptionHandler::primaryCriticalCodes()
{
    return codeLists().primaryCritical;
}

QList<int> ExceptionHandler::secondaryCriticalCodes()
{
    return codeLists().secondaryCritical;
}

QList<int> ExceptionHandler::reportPriorityCodes()
{
    return codeLists().reportPriority;
}

// Parsed by hand because QString::toInt() rejects a string with trailing text: it would give 0 for
// "20001, 5", where this loop stops at the comma with 20001.
int ExceptionHandler::outermostCode(const QString &codePath)
{
    int i = 0;
    const int length = codePath.size();
    while (i < length && codePath.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < length && (codePath.at(i) == QLatin1Char('+') || codePath.at(i) == QLatin1Char('-'))) {
        negative = codePath.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    for (; i < length; ++i) {
        const QChar c = codePath.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        // Saturate rather than overflow on absurd input.
        if (value < 0x7fffffff)
            value = value * 10 + (c.unicode() - '0');
    }
    if (value > 0x7fffffff)
        value = 0x7fffffff;
    return int(negative ? -value : value);
}

// The ranges include both ends and do not overlap, so the order of the tests is free. Codes
// between them, such as 5000 or 20036, and the ranges that return false outright all end in the
// generic catalogue.
bool ExceptionHandler::parseFamily(int code, const Exception &e, ExceptionUiInfo &info)
{
    if (inRange(code, 1001, 1999))
        return parseGdbException(code, e, info);
    if (inRange(code, 3001, 3999))
        return parseBackendException(code, e, info);
    if (inRange(code, 4001, 4999))
        return parseConnectionException(code, e, info);
    if (inRange(code, 5001, 5999))
        return parseFrontEndException(code, e, info);
    if (inRange(code, 6001, 6999))
        return false;
    if (inRange(code, 9001, 9999))
        return parseLaunchException(code, e, info);
    if (inRange(code, 11001, 11999))
        return false;
    if (inRange(code, 16001, 16999))
        return parseTreeException(code, e, info);
    if (inRange(code, 18001, 18999))
        return false;
    if (inRange(code, 20001, 20035) || inRange(code, 21001, 21026) || inRange(code, 22001, 22007))
        return parseSamplerException(code, e, info);
    return false;
}

void ExceptionHandler::handleException(Exception *e)
{
    if (!e)
        return;

    const QString codePath = e->codePath();
    const int code = outermostCode(codePath);

    ExceptionUiInfo info;
    // A builder that declines should leave info untouched, because the generic one continues with
    // the same record. It gets the whole code path, not just the outermost number.
    if (!parseFamily(code, *e, info))
        parseGenericException(codePath, *e, info);

    if (info.type != NoMessageType) {
        if (!info.htmlMessage.isEmpty())
            showErrorWithDetails(*e, info);
        else
            showError(*e, info);
    }

    // The lists apply whatever type the catalogue chose, so a warning or a silent record with a
    // listed code is still handled as critical. The exit code is set before the signal, so a
    // directly connected slot that quits finds it in place.
    if (info.type == CriticalType || isCriticalCode(code)) {
        if (shouldSetCriticalExitCode())
            QShutdownGroup::globalInstance()->setExitCode(1);
        emit criticalError(e->processes());
    }
}

bool ExceptionHandler::shouldSetCriticalExitCode()
{
    KyrConfig *config = KyrConfig::instance();
    if (config && config->runOnce())
        return true;
    return OfflineSupport::isAutoActionEnabled(QStringLiteral("QUIT"));
}

QString ExceptionHandler::truncateText(const QString &text, int maxLines, int lineWidth)
{
    // Limits below 1 switch shortening off, which also keeps lineWidth from being a zero divisor.
    if (maxLines < 1 || lineWidth < 1)
        return text;
    const int length = text.size();
    int p = 0;
    int n = 0;
    do {
        // Searching from p + 1 steps past the line feed at p, so each round moves forward and the
        // loop ends.
        int q = text.indexOf(QLatin1Char('\n'), p + 1);
        if (q < 0)
            q = length;
        const int p0 = p;
        const int n0 = n;
        // Rounds up to whole display lines: with width 80, a first line of 100 characters counts
        // as (80 + 100 - 1) / 80 = 2.
        n += (lineWidth + q - p - 1) / lineWidth;
        if (n >= maxLines) {
            // The extra 1 covers the line feed at p0. With the defaults, a 10-character line
            // followed by one of 1000 gives p0 = 10 and n0 = 1, so the cut is at 10 + 1 + 4 * 80 =
            // 331: the first line, its line feed and 320 characters.
            const int cut = qMin(p0 + 1 + (maxLines - n0) * lineWidth, q);
            QString result = text.left(cut) + QStringLiteral("...");
            if (text.endsWith(QLatin1Char('\n')))
                result += QLatin1Char('\n');
            return result;
        }
        p = q;
    } while (p < length);

    if (text.trimmed() == QLatin1String("..."))
        return trHandler("See Details.");
    return text;
}

bool ExceptionHandler::checkSrunPreloadConflict(QString &message)
{
    KyrConfig *config = KyrConfig::instance();
    if (!config)
        return false;
    // The arguments are searched as one string, so "--export=ALL" matches as well as a bare
    // option. When both options occur, the message names --export. The message argument is written
    // only when the result is true.
    const QString arguments = config->mpiArguments(KyrConfig::CurrentRunMode).join(QLatin1Char(' '));
    // The running session's description, else the configured one.
    const MPIVersionInfo mpi = MessageContext::currentMpiDescription();
    if (!mpi.isValid())
        return false;

    const QString exportOption = QStringLiteral("--export");
    const QString prologOption = QStringLiteral("--task-prolog");
    if ((arguments.contains(exportOption) || arguments.contains(prologOption))
        && mpi.name() == QLatin1String("slurm mpmd")) {
        message = trHandler("%1 conflicts with your %2 parameter to srun because it is used for preloading.\n\n"
                            "See the User Guide (about SLURM) for detailed instructions.")
                      .arg(MessageContext::currentProductName(), arguments.contains(exportOption) ? exportOption : prologOption);
        return true;
    }
    return false;
}

QString ExceptionHandler::mpcWrapperDownloadAddress()
{
    return QStringLiteral("https://%1/downloads/mpcrun_mpiexec_morvane").arg(QLatin1String(ProductInfo::makerDomain));
}

bool ExceptionHandler::parseMpcWrapperError(int code, const Exception &e, ExceptionUiInfo &info)
{
    if (code != 5016)
        return false;
    // The dot does not match a line feed, so "Cannot open" and the script name must stand on the
    // same line of the run output.
    static const QRegularExpression missing(
        QStringLiteral("Cannot open .*/mpcrun_mpiexec_morvane|Invalid launcher : mpiexec_morvane"));
    if (!missing.match(e.runOutput()).hasMatch())
        return false;
    // The two-argument arg() fills both link markers in one pass, so a percent sign in the address
    // is not taken for a marker.
    info.htmlMessage = trHandler("The Morvane wrapper script <tt>mpcrun_mpiexec_morvane</tt> is missing from your MPC "
                                 "installation. Download it from %1 and copy it into the <tt>bin/mpcrun_opt/</tt> "
                                 "directory of your MPC installation.")
                           .arg(QStringLiteral("<a href=\"%1\">%2</a>")
                                    .arg(mpcWrapperDownloadAddress().toHtmlEscaped(), trHandler("here")));
    info.type = CriticalType;
    return true;
}

bool outputPresent(const ExceptionBase &e)
{
    // Looks at the first entry only: a list whose first entry is empty counts as no output, even
    // if later entries have text.
    return !ExceptionHandler::firstMessage(e).isEmpty();
}

QString ExceptionHandler::firstMessage(const ExceptionBase &e)
{
    const QStringList messages = e.messages();
    return messages.isEmpty() ? QString() : messages.first();
}

QString ExceptionHandler::lastMessage(const ExceptionBase &e)
{
    const QStringList messages = e.messages();
    return messages.isEmpty() ? QString() : messages.last();
}

ExceptionHandler::CatalogueValues ExceptionHandler::catalogueValues()
{
    CatalogueValues c;
    c.product = MessageContext::currentProductName();
    c.suite = MessageContext::suiteName();
    c.supportTeam = MessageContext::supportTeam();
    c.supportAddress = MessageContext::supportAddress();
    c.envPrefix = MessageContext::environmentPrefix();
    c.backendName = QString::fromLatin1(ProductInfo::backendProgram);
    c.pathVariable = QString::fromLatin1(ProductInfo::installationVariable);
    c.optionsTitle = MessageContext::optionsDialogName();

    c.mpi = MessageContext::currentMpiDescription();
    c.launcher = QStringLiteral("mpirun");
    c.model = trHandler("MPI");
    // An invalid description keeps the defaults "mpirun" and "MPI", so the texts read properly
    // without a configured MPI.
    if (c.mpi.isValid()) {
        if (!c.mpi.mpirunCommand().isEmpty())
            c.launcher = PathString(c.mpi.mpirunCommand()).fileName();
        c.model = Nomenclature::modelName(false, true);
    }

    if (VSystem2 *system = VSystem2::instance())
        c.program = system->programName();
    // The two differ only when no program is known: Target opens a sentence, target stands inside
    // one.
    c.Target = c.program.isEmpty() ? trHandler("The target program") : c.program;
    c.target = c.program.isEmpty() ? trHandler("the target program") : c.program;
    return c;
}

QString ExceptionHandler::richText(const QString &translatedText)
{
    QString html = translatedText;
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return html;
}

QString ExceptionHandler::richArgument(const QString &text)
{
    return htmlEscape(text, true);
}

void ExceptionHandler::internalErrorMessage(const QString &codePath, const Exception &e, ExceptionUiInfo &info)
{
    info.message = trHandler("Internal error: %1\nIf you can reproduce this problem, contact support at %2.")
                       .arg(codePath, QString::fromLatin1(ProductInfo::supportContact));
    // A leftover htmlMessage would make handleException() show that text instead of this one.
    info.htmlMessage.clear();
    info.details = e.messages().join(QLatin1Char('\n'));
    // Without interaction this is only a warning, so an unmatched exception does not set the exit
    // code or emit criticalError unless its code is in a critical list.
    info.type = m_interactive ? CriticalType : WarningType;
}

#include "moc_exceptionhandler.cpp"
