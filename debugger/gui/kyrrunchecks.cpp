// The run dialog's look at the program before it is launched: the detection
// of the programming models when the program changes (checkParams) and the
// checks of Run (runClicked), each doubtful point a question that the user
// may override.

#include "debugger/gui/kyrrun.h"

#include "common/argumentsplit.h"
#include "common/envswitches.h"
#include "common/textexpansion.h"
#include "common/texthelpers.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "config/recentlyuseditemsmodel.h"
#include "config/sharedhelpers.h"
#include "config/templateparser.h"
#include "debugger/gui/sessiondialogs/mpiconfigurationwidget.h"
#include "debugger/gui/sessiondialogs/templatedialog.h"
#include "gui/frontendapplicationproperties.h"
#include "gui/messageboxes.h"
#include "gui/morphable.h"
#include "gui/offlinesupport.h"
#include "launch/templatefiller.h"
#include "libs/util/pathstring.h"
#include "portal/mpiversioninfo.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "portal/remotefileinfo.h"
#include "portal/remotepathchecker.h"

#include "ui_kyrrun.h"

#include <QApplication>
#include <QRegularExpression>

// Named apart from the run dialog's own helpers: the folder builds as one
// translation unit.
namespace runchecks {

const char switchPrefix[] = "MORVANE_";
const char memoryDebuggingHelpPage[] = "kyr/memory_debugging_kyr/memory_debugging_options.html#memory-debugging-options";

bool switchOn(const char *suffix)
{
    return envSwitchEnabled(suffix);
}

bool isManualLaunch()
{
    const KyrConfig *c = KyrConfig::instance();
    return c && c->manualLaunchModeEnabled();
}

bool isExpressLaunch()
{
    const KyrConfig *c = KyrConfig::instance();
    return c && c->expressLaunchMode();
}

// The launchers a program path or launcher argument text should not name.
const QRegularExpression &launcherWords()
{
    static const QRegularExpression words(QStringLiteral("\\b(mpirun|scrun|mprun|aprun|prun|srun|poe)\\b"));
    return words;
}

bool hasRedirection(const QString &text)
{
    return text.contains(QLatin1Char('<')) || text.contains(QLatin1Char('>'));
}

} // namespace runchecks

// What one pass of the run checks has found so far.
struct KyrRun::RunCheckState {
    Portal *portal = nullptr;
    bool warningsOff = false;
    QString program;
    QString arguments;
    QString displayName;
    bool toProbe = false;
    bool probed = false;
    MPIVersionInfo mpi;
};

// --- The boxes -------------------------------------------------------------

int KyrRun::showRequest(const MessageRequest &request)
{
    if (mMessageFunction)
        return mMessageFunction(request);
    QMessageBox box(request.icon, request.title, request.text, request.buttons, this);
    box.setTextFormat(request.format);
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    if (request.escapeButton != QMessageBox::NoButton)
        box.setEscapeButton(request.escapeButton);
    return box.exec();
}

bool KyrRun::askToContinue(const QString &question, Qt::TextFormat format)
{
    MessageRequest request;
    request.title = MorvaneTool::currentProductName();
    request.text = question;
    request.format = format;
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    request.defaultButton = QMessageBox::No;
    request.escapeButton = QMessageBox::No;
    return showRequest(request) == QMessageBox::Yes;
}

void KyrRun::showMessage(const QString &message, const QString &helpLink)
{
    MessageRequest request;
    request.title = MorvaneTool::currentProductName();
    request.text = message;
    request.buttons = QMessageBox::Ok;
    if (!helpLink.isEmpty())
        request.buttons |= QMessageBox::Help;
    request.defaultButton = QMessageBox::Ok;
    if (showRequest(request) == QMessageBox::Help)
        emit launchAssistant(helpLink);
}

QString KyrRun::scriptWarningText(const QString &displayName)
{
    return tr("<p>The file \"<tt>%1</tt>\" looks like a script rather than a binary executable.</p><p>%2 may be "
              "unable to start this application.</p><p>Do you want to start anyway?")
        .arg(displayName, htmlEscape(MorvaneTool::currentProductName()));
}

void KyrRun::setBusyCursor(bool on)
{
    if (on == mBusyCursor)
        return;
    mBusyCursor = on;
    if (on)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void KyrRun::refuseRun()
{
    setBusyCursor(false);
    setBusy(false);
}

FrontendApplicationProperties &KyrRun::probeRecord()
{
    if (!mApplicationProperties)
        mApplicationProperties = std::make_unique<FrontendApplicationProperties>();
    return *mApplicationProperties;
}

// --- Questions about the probed program ------------------------------------

bool KyrRun::isRocmSelectedForCudaApplication() const
{
    if (!mApplicationProperties || !mApplicationProperties->usesCuda() || mApplicationProperties->usesRocm())
        return false;
    const KyrConfig *c = KyrConfig::instance();
    return ui->rocmDetailsWidget->isChecked() || (c && c->isRocmActive());
}

bool KyrRun::isGpuKindAmbiguous() const
{
    if (!mApplicationProperties || !mApplicationProperties->usesCuda() || !mApplicationProperties->usesRocm())
        return false;
    const KyrConfig *c = KyrConfig::instance();
    const bool active = c && (c->isCudaActive() || c->isRocmActive());
    return !ui->cudaDetailsWidget->isChecked() && !ui->rocmDetailsWidget->isChecked() && !active
        && !runchecks::switchOn("NO_ROCM_AUTODETECT");
}

bool KyrRun::confirmProgrammingModel(const QString &displayName, const QString &model)
{
    setBusyCursor(false);
    const QString question =
        tr("<p>The file \"<tt>%1</tt>\" does not appear to be a %2 program.</p><p>Try unchecking the %2 check "
           "box.</p><p>Do you want to start anyway?</p><p><small>Set the <tt>%3NO_%4_AUTODETECT</tt> environment "
           "variable to suppress this warning.</small></p>")
            .arg(displayName, model, QLatin1String(runchecks::switchPrefix), model.toUpper());
    if (askToContinue(question)) {
        setBusyCursor(true);
        return false;
    }
    setBusy(false);
    return true;
}

bool KyrRun::checkMemoryDebuggingLinkage(const FrontendApplicationProperties &properties, const QString &program)
{
    const QString name = htmlMonospace(PathString(program).fileName());
    if (runchecks::switchOn("NO_MEMDEBUG_AUTODETECT"))
        return true;
    const bool checked = ui->memoryDebuggingDetailsWidget->isChecked();
    const bool linked = properties.linksMemoryDebugging();
    if (!checked && linked) {
        showMessage(tr("<p>The application \"%1\" appears to be linked to a Kyr memory debugging library.</p><p>Memory "
                       "Debugging should be enabled in order for it to function correctly.</p><p><small>Set the "
                       "<tt>%2NO_MEMDEBUG_AUTODETECT</tt> environment variable to suppress this warning.</small></p>")
                        .arg(name, QLatin1String(runchecks::switchPrefix)),
                    QString());
        return false;
    }
    KyrConfig *c = KyrConfig::instance();
    if (checked && !linked && c && memoryDebuggingPreload().isEmpty()) {
        const bool preloads = c->preloadsLibrariesFor(isMpiInEffect());
        QString message = tr("<p>You are attempting to run \"%1\" with memory debugging enabled but it does not appear "
                             "to be linked with the Kyr memory debugging library.<p>")
                              .arg(name);
        message += preloads ? tr("<p>Please enable preloading in the memory debugging options, or link your program "
                                 "with the Kyr memory debugging library to continue.")
                            : tr("<p>Please link your program with the Kyr memory debugging library to continue.");
        message += tr("<p><small>Set the <tt>%1NO_MEMDEBUG_AUTODETECT</tt> environment variable to suppress this "
                      "warning.</small></p>")
                       .arg(QLatin1String(runchecks::switchPrefix));
        showMessage(message, QLatin1String(runchecks::memoryDebuggingHelpPage));
        return false;
    }
    return true;
}

// --- The queue template ----------------------------------------------------

bool KyrRun::checkQueueTemplate()
{
    if (!ui->queueSubmissionDetailsWidget->isChecked())
        return true;
    KyrConfig *c = KyrConfig::instance();
    Portal *portal = Portal::instance();
    if (!c || !portal)
        return true;
    // 1-2.
    const QString path = portal->expandVariables(c->queueTemplateFile());
    if (path.isEmpty())
        return true;
    TemplateParser parser;
    if (!parser.parseFile(path)) {
        setBusyCursor(false);
        if (!askToContinue(tr("The submission template file \"%1\" could not be found.\nDo you want to try starting "
                              "anyway?")
                               .arg(path),
                           Qt::PlainText))
            return false;
        setBusyCursor(true);
        return true;
    }
    // 3. Defaults fill tags that have no value yet.
    QStringList tags = parser.tags();
    const QMap<QString, QString> defaults = parser.defaults();
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it)
        if (!mTemplateVariables.contains(it.key()))
            mTemplateVariables.insert(it.key(), it.value());
    // 4. What has a value, and what the launch fills itself, is not missing.
    for (auto it = mTemplateVariables.constBegin(); it != mTemplateVariables.constEnd(); ++it)
        if (!it.value().isEmpty())
            tags.removeOne(it.key());
    for (const QString &builtIn : launch::internal::TemplateFiller::knownTags())
        tags.removeOne(builtIn);
    // 5.
    QString missing;
    for (const QString &tag : qAsConst(tags)) {
        if (portal->getEnvironmentVariable(tag).isNull()) {
            missing = tag;
            break;
        }
    }
    if (missing.isEmpty())
        return true;
    // 6.
    TemplateDialog dialog;
    dialog.loadTemplate(path);
    dialog.setValues(mTemplateVariables);
    dialog.focusField(missing);
    setBusyCursor(false);
    const bool accepted = mTemplateDialogFunction ? mTemplateDialogFunction(dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted)
        return false;
    setBusyCursor(true);
    mTemplateVariables = dialog.values();
    updateTemplateVariablesSummary();
    return true;
}

// --- Run -------------------------------------------------------------------

void KyrRun::runClicked()
{
    // 1. Without a connection nothing can start: say so and make Run usable
    // again.
    Portal *portal = Portal::instance();
    if (!portal || !portal->isConnected()) {
        setBusy(false);
        showMessage(tr("<p>The connection to the system that runs the program is down.</p><p>Connect again, then "
                       "press Run.</p>"),
                    QString());
        return;
    }
    // 2-3.
    setBusy(true);
    if (runchecks::isExpressLaunch()) {
        updateConfig();
        emit run();
        return;
    }
    // 4.
    if (ui->mpiDetailsWidgetContents->hasInvalidProfiledRanks()) {
        showMessage(tr("<p>The selected ranks to profile are wrong.</p><p>When the set of ranks is correct, the "
                       "background of the widget is green.</p>"),
                    QString());
        setBusy(false);
        return;
    }
    // 5.
    setBusyCursor(true);
    RunCheckState state;
    state.portal = portal;
    state.warningsOff = runchecks::switchOn("NO_RUN_WARNINGS");

    // 6-14. A manual launch has no program to look at.
    if (!runchecks::isManualLaunch()) {
        if (!checkProgramFile(state) || !checkProbedProgram(state) || !checkLauncherArguments(state))
            return;
        if (!checkQueueTemplate()) {
            refuseRun();
            return;
        }
        recordRecentlyUsed(state);
    }
    // 15. Busy stays on until the session start sets the running state.
    updateConfig();
    setBusyCursor(false);
    emit run();
}

bool KyrRun::checkProgramFile(RunCheckState &state)
{
    // 7.
    Portal *portal = state.portal;
    const QString typed = ui->appName->currentText();
    state.program = portal->expandVariables(typed);
    state.arguments = portal->expandVariables(ui->arguments->currentText());
    state.displayName = htmlEscape(state.program, true);
    RemoteFileInfo info = portal->getFileInfo(state.program);
    // 8. A program found on the search path stands for the name typed.
    if (!info.exists || info.isDir) {
        const RemotePathChecker found = portal->getPathChecker(state.program);
        if (found.success())
            info = portal->getFileInfo(found.path());
    }
    // 9.
    const QString product = htmlEscape(MorvaneTool::currentProductName());
    QString question;
    if (info.exists && info.isDir) {
        question = tr("<p>The file \"<tt>%1</tt>\" is a directory on this machine.<p>%2 may be unable to start this "
                      "application unless it exists as a file on the nodes.<p>Do you want to start anyway?")
                       .arg(state.displayName, product);
    } else if (info.exists && info.isExecutable) {
        PortalUtils *utils = portal->portalUtils();
        const Maybe<bool> script = utils ? utils->isScript(info.absoluteFilePath) : Maybe<bool>();
        if (script.isValid() && script.value()) {
            question = scriptWarningText(state.displayName);
        } else {
            state.toProbe = true;
            if (state.program == typed) {
                const bool blocked = ui->appName->blockSignals(true);
                ui->appName->setEditText(info.absoluteFilePath);
                ui->appName->blockSignals(blocked);
            }
            state.program = info.absoluteFilePath;
        }
    } else if (info.exists) {
        question = tr("<p>The file \"<tt>%1</tt>\" is not executable on this machine.</p><p>%2 may be unable to start "
                      "this application unless it exists as a file on the nodes.</p><p>Do you want to start "
                      "anyway?</p>")
                       .arg(state.displayName, product);
    } else {
        question = tr("<p>The file \"<tt>%1</tt>\" does not exist on this machine. If the executable is in your PATH "
                      "rather than relative to the current working directory, you will need to specify the full "
                      "path.</p><p>%2 may be unable to start this application unless it exists on the nodes.</p><p>Do "
                      "you want to start anyway?</p>")
                       .arg(state.displayName, product);
    }
    if (!question.isEmpty() && !state.warningsOff) {
        setBusyCursor(false);
        if (!askToContinue(question)) {
            refuseRun();
            return false;
        }
        setBusyCursor(true);
    }
    // 10.
    setCursor(Qt::BusyCursor);
    if (state.toProbe)
        state.probed = probeRecord().probe(state.program);
    if (KyrConfig *c = KyrConfig::instance())
        state.mpi = c->mpiVersionInfo();
    unsetCursor();
    return true;
}

bool KyrRun::checkProbedProgram(RunCheckState &state)
{
    if (state.warningsOff)
        return true;
    // Asks with the busy cursor removed; a refusal stops the run.
    const auto ask = [this](const QString &question, Qt::TextFormat format = Qt::RichText) {
        setBusyCursor(false);
        if (!askToContinue(question, format)) {
            refuseRun();
            return false;
        }
        setBusyCursor(true);
        return true;
    };
    // 11.1-2.
    if (isRocmSelectedForCudaApplication()
        && !ask(tr("<p>You selected ROCm debugging, but the application is CUDA.</p><p>Do you want to start "
                   "anyway?</p>")))
        return false;
    if (isGpuKindAmbiguous()
        && !ask(tr("<p>GPU debugging is disabled because the application is both CUDA and ROCm</p><p>Select CUDA or "
                   "ROCm in the Run dialog to activate GPU debugging.</p><p>Do you want to continue without GPU "
                   "debugging?</p>")))
        return false;
    if (!state.probed)
        return true;
    const FrontendApplicationProperties &properties = probeRecord();
    // 11.3.1.
    if (isCudaRequested()) {
        if (!runchecks::switchOn("NO_CUDA_AUTODETECT") && !properties.usesCuda()
            && confirmProgrammingModel(state.displayName, QStringLiteral("CUDA"))) {
            setBusyCursor(false);
            return false;
        }
        const QString preload = memoryDebuggingPreload();
        KyrConfig *c = KyrConfig::instance();
        if (ui->memoryDebuggingDetailsWidget->isChecked() && !preload.endsWith(QLatin1String("cxx")) && c
            && c->preloadsLibrariesFor(isMpiInEffect())
            && !ask(tr("<p>To perform memory debugging on a CUDA program a C++ memory debugging library must be "
                       "preloaded.</p><p>Try setting the preload in the memory debugging options.</p><p>Do you want to "
                       "start anyway?</p>")))
            return false;
    }
    // 11.3.2.
    if (isRocmRequested() && !runchecks::switchOn("NO_ROCM_AUTODETECT") && !properties.usesRocm()
        && confirmProgrammingModel(state.displayName, QStringLiteral("ROCm"))) {
        setBusyCursor(false);
        return false;
    }
    // 11.3.3. A thread count of the front end's own environment says the
    // user knows.
    if (!ui->openmpDetailsWidget->isHidden() && ui->openmpDetailsWidget->isChecked()
        && !qEnvironmentVariableIsSet("OMP_NUM_THREADS") && !runchecks::switchOn("NO_OPENMP_AUTODETECT")
        && !properties.usesOpenMP()
        && !ask(tr("The file \"%1\" does not appear to be an OpenMP program.\nTry unchecking the OpenMP check box.\nDo "
                   "you want to start anyway?\n\nSet the %2NO_OPENMP_AUTODETECT environment variable to suppress this "
                   "warning.")
                    .arg(state.program, QLatin1String(runchecks::switchPrefix)),
                Qt::PlainText))
        return false;
    // 11.3.4.
    setBusyCursor(false);
    if (!checkMemoryDebuggingLinkage(properties, state.program)) {
        refuseRun();
        return false;
    }
    setBusyCursor(true);
    // 11.3.5.
    if (!runchecks::switchOn("NO_MPI_AUTODETECT") && !Morphable::isSingleProcessMode() && properties.usesMpi() && !isMpiChecked()
        && !ask(tr("<p>The file \"<tt>%1</tt>\" is an MPI program.</p><p>Try checking the MPI check box.</p><p>Do you "
                   "want to start anyway?</p><p><small>Set the <tt>%2NO_MPI_AUTODETECT</tt> environment variable to "
                   "suppress this warning.</small></p>")
                    .arg(state.displayName, QLatin1String(runchecks::switchPrefix))))
        return false;
    return true;
}

bool KyrRun::checkLauncherArguments(RunCheckState &state)
{
    if (Morphable::isSingleProcessMode() || !state.mpi.isMpi() || !isMpiChecked() || state.warningsOff)
        return true;
    const auto ask = [this](const QString &question) {
        setBusyCursor(false);
        if (!askToContinue(question)) {
            refuseRun();
            return false;
        }
        setBusyCursor(true);
        return true;
    };
    // 12.1.
    if (state.probed && !runchecks::switchOn("NO_MPI_AUTODETECT") && !probeRecord().usesMpi()
        && !isLauncherProgram(PathString(state.program).fileName())
        && !ask(tr("<p>The file \"<tt>%1</tt>\" does not appear to be an MPI program.</p><p>Try unchecking the MPI "
                   "check box.</p><p>Do you want to start anyway?</p><p><small>Set the <tt>%2NO_MPI_AUTODETECT</tt> "
                   "environment variable to suppress this warning.</small></p>")
                    .arg(state.displayName, QLatin1String(runchecks::switchPrefix))))
        return false;
    // 12.2-3.
    const QString launcherArguments = state.portal->expandVariables(ui->mpiDetailsWidgetContents->mpirunArgumentsText());
    const QString box = htmlEscape(ui->mpiDetailsWidgetContents->mpirunArgumentsLabelText());
    QStringList problems;
    if (state.mpi.specifiesNumProcs(launcherArguments) && !state.mpi.specifiesMpmd(launcherArguments))
        problems << tr("<p>The <i>%1</i> box should not specify the number of processes.</p><p>Instead specify the "
                       "number of processes in the <i>Number Of processes</i> box.</p>")
                        .arg(box);
    if (state.mpi.specifiesNumProcs(state.program))
        problems << tr("<p>The <i>Application</i> box should not specify the number of processes.</p><p>Instead specify "
                       "the number of processes in the <i>Number Of processes</i> box.</p>");
    const QRegularExpressionMatch inArguments = runchecks::launcherWords().match(launcherArguments);
    if (inArguments.hasMatch())
        problems << tr("<p>The <i>%1</i> box should not contain the path to <tt>%2</tt>.</p><p>Instead <tt>%2</tt> "
                       "should be in your <tt>PATH</tt>.</p>")
                        .arg(box, inArguments.captured(1));
    const QRegularExpressionMatch inProgram = runchecks::launcherWords().match(state.program);
    if (inProgram.hasMatch())
        problems << tr("<p>The <i>Application</i> box should not contain the path to <tt>%1</tt>.</p><p>Instead "
                       "<tt>%1</tt> should be in your <tt>PATH</tt>.</p>")
                        .arg(inProgram.captured(1));
    if (runchecks::hasRedirection(launcherArguments))
        problems << tr("<p>The <i>%1</i> box should not contain redirection symbols (i.e. <tt>&lt;</tt> and "
                       "<tt>&gt;</tt>).</p><p>Instead specify a name file in the <i>stdin file</i> box.</p>")
                        .arg(box);
    if (runchecks::hasRedirection(state.arguments))
        problems << tr("<p>The <i>Arguments</i> box should not contain redirection symbols (i.e. <tt>&lt;</tt> and "
                       "<tt>&gt;</tt>).</p><p>Instead specify a file name in the <i>stdin file</i> box.</p>");
    if (runchecks::hasRedirection(state.program))
        problems << tr("<p>The <i>Application</i> box should not contain redirection symbols (i.e. <tt>&lt;</tt> and "
                       "<tt>&gt;</tt>).</p><p>Instead specify a file name in the <i>stdin file</i> box.</p>");
    // 12.4.
    if (!problems.isEmpty()
        && !ask(problems.join(QLatin1Char('\n')) + tr("<p>Do you want to start anyway?</p>")))
        return false;
    return true;
}

void KyrRun::recordRecentlyUsed(const RunCheckState &state)
{
    KyrConfig *c = KyrConfig::instance();
    if (!c)
        return;
    // Adding to a combo box's model may change its shown text: each field
    // keeps what it shows.
    const auto record = [](QComboBox *field, RecentlyUsedItemsModel *model, const QString &text) {
        if (!model)
            return;
        const QString shown = field ? field->currentText() : QString();
        model->addItem(text);
        if (field)
            field->setEditText(shown);
    };
    {
        const bool blocked = ui->appName->blockSignals(true);
        record(ui->appName, c->recentExecutablesModel(), state.program);
        ui->appName->blockSignals(blocked);
    }
    record(ui->arguments, c->recentArgumentsModel(), state.arguments);
    MPIConfigurationWidget *mpi = ui->mpiDetailsWidgetContents;
    const QString launcherArguments = mpi->mpirunArgumentsText();
    if (RecentlyUsedItemsModel *model = c->recentMpiArgumentsModel())
        model->addItem(launcherArguments);
    mpi->setMpirunArgumentsText(launcherArguments);
    record(ui->inputFile, c->recentInputFilesModel(), ui->inputFile->currentText());
    record(ui->workingDirectory, c->recentWorkingDirectoriesModel(), ui->workingDirectory->currentText());
}

// --- Detection when the program changes ------------------------------------

bool KyrRun::checkParams()
{
    // 1-2.
    const QString typed = ui->appName->currentText();
    Portal *portal = Portal::instance();
    if (typed.isEmpty() || !portal)
        return false;
    const QString program = portal->expandVariables(typed);
    const RemoteFileInfo info = portal->getFileInfo(program);
    // 3.
    PortalUtils *utils = portal->portalUtils();
    const Maybe<bool> script = utils && info.exists ? utils->isScript(program) : Maybe<bool>();
    static const QRegularExpression numactl(QStringLiteral("numactl$"));
    if (!info.exists || !info.isExecutable || info.isDir || (script.isValid() && script.value())
        || numactl.match(info.fileName).hasMatch())
        return false;
    // 4.
    KyrConfig *c = KyrConfig::instance();
    const MPIVersionInfo mpi = c ? c->mpiVersionInfo() : MPIVersionInfo();
    const bool detectMpi = !runchecks::switchOn("NO_MPI_AUTODETECT") && !Morphable::isSingleProcessMode()
        && (mpi.isMpi() || mpi.isUpc()) && !runchecks::isManualLaunch();
    const bool detectCuda = !runchecks::switchOn("NO_CUDA_AUTODETECT");
    const bool detectRocm = !runchecks::switchOn("NO_ROCM_AUTODETECT");
    const bool memoryDebuggingSwitch = runchecks::switchOn("NO_MEMDEBUG_AUTODETECT");
    const bool detectOpenMP = !runchecks::switchOn("NO_OPENMP_AUTODETECT");
    // 5.
    bool valid = false;
    if (detectMpi || detectCuda || detectRocm || !memoryDebuggingSwitch || detectOpenMP) {
        setCursor(Qt::BusyCursor);
        valid = probeRecord().probe(typed);
        unsetCursor();
    }
    // 6.
    if (!valid)
        return true;
    const FrontendApplicationProperties &properties = probeRecord();
    // 7.1-3. A program that uses both GPU kinds gets neither section.
    if (detectMpi)
        setMpiChecked(properties.usesMpi());
    if (detectCuda && properties.usesCuda() && !(detectRocm && properties.usesRocm()))
        ui->cudaDetailsWidget->setChecked(true);
    else if (detectCuda)
        ui->cudaDetailsWidget->setChecked(false);
    if (detectRocm && properties.usesRocm() && !(detectCuda && properties.usesCuda()))
        ui->rocmDetailsWidget->setChecked(true);
    else if (detectRocm)
        ui->rocmDetailsWidget->setChecked(false);
    // 7.4-5.
    if (OfflineSupport::isOffline()) {
        if (isRocmSelectedForCudaApplication())
            informationBox(this, tr("Warning"), tr("You selected ROCm debugging, but the application is CUDA."),
                           Qt::PlainText);
        if (isGpuKindAmbiguous() && detectRocm)
            informationBox(this, tr("Warning"), tr("GPU debugging is disabled because the application is both CUDA and "
                                                   "ROCm."),
                           Qt::PlainText);
    }
    // 7.6. A preloaded memory-debugging library serves an unlinked program.
    const bool linked = properties.linksMemoryDebugging();
    if (memoryDebuggingSwitch) {
        if (linked)
            ui->memoryDebuggingDetailsWidget->setChecked(true);
    } else {
        // Run's preload is empty for a job that takes none.
        const bool preloadServes = !linked && !properties.isStaticallyLinked() && c && !memoryDebuggingPreload().isEmpty();
        if (!preloadServes)
            ui->memoryDebuggingDetailsWidget->setChecked(linked);
    }
    // 7.7.
    if (detectOpenMP)
        ui->openmpDetailsWidget->setChecked(properties.usesOpenMP());
    return true;
}
