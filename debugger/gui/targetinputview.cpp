#include "debugger/gui/targetinputview.h"

#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "debugger/gui/kyroutputview.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/model/vmaster.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "debugger/model/vsystem2.h"
#include "libs/util-gui/filedialog.h"
#include "portal/mpiversioninfo.h"
#include "portal/portal.h"
#include "portal/remotefileinfo.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

MPIVersionInfo sessionMpiVersionInfo()
{
    if (VSystem2 *system = VSystem2::instance())
        return system->mpiVersionInfo();
    if (KyrConfig *config = KyrConfig::instance())
        return config->mpiVersionInfo();
    return MPIVersionInfo();
}

// 1: input passes only through the launcher; 2: it cannot be passed; any
// other value: it goes to the processes. A run without an implementation
// passes input to its process.
int stdinMode()
{
    const MPIVersionInfo info = sessionMpiVersionInfo();
    return info.isValid() ? info.stdinMode() : 0;
}

bool isAttaching()
{
    if (VSystem2 *system = VSystem2::instance())
        return system->isAttachMode();
    KyrConfig *config = KyrConfig::instance();
    return config && config->attachModeEnabled();
}

// Mode 1: the implementation passes standard input only to its launcher.
bool inputGoesThroughLauncher()
{
    return stdinMode() == 1 && !isAttaching();
}

QString launcherName()
{
    const QString command = sessionMpiVersionInfo().mpirunCommand();
    if (command.isEmpty())
        return QStringLiteral("mpirun");
    if (Portal *portal = Portal::activePortal()) {
        const RemoteFileInfo info = portal->getFileInfo(command);
        if (info.exists && !info.fileName.isEmpty())
            return info.fileName;
    }
    return QFileInfo(command).fileName();
}

QString dashes()
{
    return QString(44, QLatin1Char('-'));
}

} // namespace

TargetInputView::TargetInputView(QWidget *parent, KyrOutputView *outputView)
    : QWidget(parent), mOutputView(outputView)
{
    buildForm();
    retranslateUi();
    morph();
}

TargetInputView::~TargetInputView() = default;

void TargetInputView::buildForm()
{
    setObjectName(QStringLiteral("TargetInputView"));
    resize(466, 64);
    auto *vboxLayout = new QVBoxLayout(this);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setSpacing(7);
    vboxLayout->setContentsMargins(0, 0, 0, 0);
    mNoteLabel = new QLabel(this);
    mNoteLabel->setObjectName(QStringLiteral("onlyProcessZeroLabel"));
    mNoteLabel->setWordWrap(true);
    vboxLayout->addWidget(mNoteLabel);
    mInputContainer = new QWidget(this);
    mInputContainer->setObjectName(QStringLiteral("inputContainer"));
    auto *horizontalLayout = new QHBoxLayout(mInputContainer);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    mPromptLabel = new QLabel(mInputContainer);
    mPromptLabel->setObjectName(QStringLiteral("textLabel1"));
    horizontalLayout->addWidget(mPromptLabel);
    mInput = new QLineEdit(mInputContainer);
    mInput->setObjectName(QStringLiteral("pInputL"));
    horizontalLayout->addWidget(mInput);
    mPromptLabel->setBuddy(mInput);
    mMoreButton = new QPushButton(mInputContainer);
    mMoreButton->setObjectName(QStringLiteral("ContextMenuButton"));
    horizontalLayout->addWidget(mMoreButton);
    vboxLayout->addWidget(mInputContainer);

    mMoreMenu = new QMenu(this);
    mFileAction = mMoreMenu->addAction(QString(), this, [this] { sendInputFromFile(); });
    mMoreMenu->addSeparator();
    mEofAction = mMoreMenu->addAction(QString(), this, &TargetInputView::sendEOF);
    mMoreButton->setMenu(mMoreMenu);
}

void TargetInputView::retranslateUi()
{
    setWindowTitle(tr("Target Input"));
    mNoteLabel->setText(tr("Note: Kyr can only send input to process zero with this MPI"));
    mPromptLabel->setText(tr("T&ype here ('Enter' to send): "));
    mMoreButton->setText(tr("&More"));
    mMoreButton->setShortcut(QKeySequence(tr("Alt+M")));
    mFileAction->setText(tr("Send input from &file..."));
    mEofAction->setText(tr("Send &EOF"));
}

void TargetInputView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void TargetInputView::morphInputEnabled(bool enabled)
{
    mInputContainer->setEnabled(enabled);
    if (enabled) {
        if (inputGoesThroughLauncher()) {
            mNoteLabel->setText(tr("Note: %1 can only send input to the %2 process with this %3 implementation")
                                    .arg(MorvaneTool::currentProductName(QStringLiteral("Kyr")), launcherName(),
                                         Nomenclature::programmingModelName(false, true)));
            mNoteLabel->show();
        } else {
            mNoteLabel->hide();
        }
        return;
    }
    mInput->clear();
    if (isAttaching()) {
        mNoteLabel->setText(tr("%1 cannot send input to a program it has attached to.\nUse the terminal that "
                               "started your program to send input (and to see its output).")
                                .arg(MorvaneTool::currentProductName(QStringLiteral("Kyr"))));
        mNoteLabel->show();
    } else if (stdinMode() == 2) {
        mNoteLabel->setText(tr("%1 cannot send input to a program started with this %2 implementation.")
                                .arg(MorvaneTool::currentProductName(QStringLiteral("Kyr")),
                                     Nomenclature::programmingModelName(false, true)));
        mNoteLabel->show();
    }
}

// --- Sending -------------------------------------------------------------------------

VMaster *TargetInputView::inputMaster() const
{
    VProcessGroup *group = VProcessGroup::current();
    if (!group)
        return nullptr;
    if (inputGoesThroughLauncher()) {
        VSystem2 *system = VSystem2::instance();
        return system ? system->launcherMaster() : nullptr;
    }
    VProcess *process = group->currentProcess();
    return process ? process->master() : nullptr;
}

bool TargetInputView::sendToProgram(const QString &text)
{
    VMaster *master = inputMaster();
    if (!master)
        return false;
    master->sendToTarget(text);
    return true;
}

void TargetInputView::reportSent(bool sent, const QString &echo, const QString &what)
{
    if (sent) {
        emit inputReceived(echo);
        return;
    }
    if (mOutputView)
        mOutputView->appendFrontendMessage(
            2, tr("Not sent to the program (no process can take its input now): %1").arg(what));
}

void TargetInputView::sendLine()
{
    QString text = mInput->text();
    mInput->clear();
    mHistory.append(text);
    ++mHistoryIndex;
    text += QLatin1Char('\n');
    reportSent(sendToProgram(text), text, mHistory.last());
}

void TargetInputView::sendEOF()
{
    reportSent(sendToProgram(eofText()), QStringLiteral("<EOF>"), QStringLiteral("<EOF>"));
}

void TargetInputView::keyPressEvent(QKeyEvent *event)
{
    // Keys the input line leaves reach the panel; without a session they
    // are dropped.
    event->accept();
    if (!VProcessGroup::current())
        return;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        sendLine();
        break;
    case Qt::Key_Up:
        if (mHistoryIndex > 0) {
            --mHistoryIndex;
            mInput->setText(mHistory.value(mHistoryIndex));
        }
        break;
    case Qt::Key_Down:
        if (mHistoryIndex < mHistory.size() - 1) {
            ++mHistoryIndex;
            mInput->setText(mHistory.value(mHistoryIndex));
        }
        break;
    default:
        event->ignore();
        QWidget::keyPressEvent(event);
    }
}

void TargetInputView::sendInputFromFile()
{
    if (!VProcessGroup::current())
        return;
    const QString path = FileDialog::getSourceCodeFileName(this, tr("Choose Input File"), QString(), tr("All (*)"));
    if (path.isEmpty())
        return;
    Portal *portal = Portal::activePortal();
    QString contents;
    const bool read = portal && portal->getFileInfo(path).exists && portal->readTextFile(path, contents) == 0;
    if (!read) {
        QMessageBox::critical(this, tr("Cannot open file"),
                              tr("%1 can't open \"%2\"\nCheck you have permission to access this file.")
                                  .arg(MorvaneTool::currentProductName(QStringLiteral("Kyr")), path),
                              QMessageBox::Ok);
        return;
    }
    const QString header = tr("Sending contents of \"%1\":").arg(path);
    if (!contents.isEmpty() && !sendToProgram(contents)) {
        reportSent(false, QString(), header);
        return;
    }
    emit inputReceived(header);
    emit inputReceived(dashes());
    emit inputReceived(contents);
    emit inputReceived(dashes());
}

#include "moc_targetinputview.cpp"
