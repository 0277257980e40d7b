/*
 * Turns batches of process reports into two counters, each shown as a label and a bar, beside a
 * status line and an output area that can be folded away. Connection and readiness reports first
 * pass a filter for the launcher's own report, then change the counters and redraw. A user message
 * can cover the status line while the running status is kept up to date behind it. The message
 * boxes run nested event loops, so flags mark when one is open, and a removal asked for meanwhile
 * is carried out by the handler that opened the box.
 */
#include "gui/startupprogressdialog.h"

#include "common/envswitches.h"
#include "gui/offlinewatchdog.h"
#include "gui/sourceviews/viewer.h"
#include "protocol/replies/outputresponse.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QVBoxLayout>

StartupProgressDialogBase::StartupProgressDialogBase(QWidget *parent) : FixedHeightDialog(parent)
{
    buildForm();
    retranslateUi();
    // A provisional total, so that labels and bars have a valid range from the start;
    // StartupProgressDialog sets the job's own total after this constructor.
    setTotalProcesses(1);
    mHelpButton->hide();
    mMpirunName = QStringLiteral("mpirun");
    // Called directly, because the button starts unchecked and no toggled signal comes to hide the
    // output area and fix the height.
    outputButton_toggled(false);
    showMessage(tr("Starting job - please wait..."));
    // Each bar is at least as tall as the button in its row, so the ready row keeps its height
    // when setManualLaunch hides the output button.
    mConnectedProgress->setMinimumHeight(mCancelButton->sizeHint().height());
    mReadyProgress->setMinimumHeight(mOutputButton->sizeHint().height());
    if (!envIsEnabled(envSwitchName("SHOW_STARTUP_PAUSE_BUTTON")))
        mPauseButton->hide();
}

StartupProgressDialogBase::~StartupProgressDialogBase() = default;

void StartupProgressDialogBase::buildForm()
{
    setObjectName(QStringLiteral("StartupProgressDialogBase"));
    resize(747, 317);
    setModal(true);
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);

    auto *hboxLayout = new QHBoxLayout();
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    hboxLayout->setSpacing(6);
    mStatusLabel = new QLabel(this);
    mStatusLabel->setObjectName(QStringLiteral("mStatusLabel"));
    mStatusLabel->setWordWrap(false);
    // Far-side messages are shown as they are, never as rich text.
    mStatusLabel->setTextFormat(Qt::PlainText);
    hboxLayout->addWidget(mStatusLabel);
    mHelpButton = new QPushButton(this);
    mHelpButton->setObjectName(QStringLiteral("helpButton"));
    mHelpButton->setAutoDefault(false);
    hboxLayout->addWidget(mHelpButton);
    hboxLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(hboxLayout);

    auto *gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    mConnectedText = new QLabel(this);
    mConnectedText->setObjectName(QStringLiteral("textLabel1"));
    gridLayout->addWidget(mConnectedText, 0, 0);
    mConnectedLabel = new QLabel(this);
    mConnectedLabel->setObjectName(QStringLiteral("connectedLabel"));
    mConnectedLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mConnectedLabel->setWordWrap(false);
    gridLayout->addWidget(mConnectedLabel, 0, 1);
    mConnectedProgress = new QProgressBar(this);
    mConnectedProgress->setObjectName(QStringLiteral("connectedProgress"));
    mConnectedProgress->setValue(0);
    mConnectedProgress->setTextVisible(false);
    gridLayout->addWidget(mConnectedProgress, 0, 2);
    auto *buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    mCancelButton = new QPushButton(this);
    mCancelButton->setObjectName(QStringLiteral("cancelButton"));
    mCancelButton->setAutoDefault(false);
    buttons->addWidget(mCancelButton);
    mPauseButton = new QPushButton(this);
    mPauseButton->setObjectName(QStringLiteral("pauseButton"));
    mPauseButton->setAutoDefault(false);
    mPauseButton->setMaximumWidth(32);
    buttons->addWidget(mPauseButton);
    gridLayout->addLayout(buttons, 0, 3);
    mReadyText = new QLabel(this);
    mReadyText->setObjectName(QStringLiteral("textLabel2"));
    gridLayout->addWidget(mReadyText, 1, 0);
    mReadyLabel = new QLabel(this);
    mReadyLabel->setObjectName(QStringLiteral("readyLabel"));
    mReadyLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridLayout->addWidget(mReadyLabel, 1, 1);
    mReadyProgress = new QProgressBar(this);
    mReadyProgress->setObjectName(QStringLiteral("readyProgress"));
    mReadyProgress->setMinimumWidth(400);
    mReadyProgress->setTextVisible(false);
    gridLayout->addWidget(mReadyProgress, 1, 2);
    mOutputButton = new QPushButton(this);
    mOutputButton->setObjectName(QStringLiteral("outputButton"));
    mOutputButton->setCheckable(true);
    mOutputButton->setChecked(false);
    mOutputButton->setAutoDefault(false);
    gridLayout->addWidget(mOutputButton, 1, 3);
    verticalLayout->addLayout(gridLayout);

    mOutput = new Viewer(this);
    mOutput->setObjectName(QStringLiteral("output"));
    verticalLayout->addWidget(mOutput);

    connect(mHelpButton, &QPushButton::clicked, this, [this] { helpButton_clicked(); });
    connect(mPauseButton, &QPushButton::clicked, this, &StartupProgressDialogBase::pauseButton_clicked);
    connect(mOutputButton, &QPushButton::toggled, this, &StartupProgressDialogBase::outputButton_toggled);
    connect(mCancelButton, &QPushButton::clicked, this, [this] { cancelButton_pressed(); });
}

void StartupProgressDialogBase::retranslateUi()
{
    setWindowTitle(tr("Listening for your program"));
    mHelpButton->setText(tr("&Help"));
    // The shortcut follows the text here and below, because setting a button's text replaces its
    // shortcut.
    mHelpButton->setShortcut(QKeySequence(tr("Alt+H")));
    mConnectedText->setText(tr("Processes connected:"));
    mCancelButton->setText(tr("C&ancel"));
    mCancelButton->setShortcut(QKeySequence(tr("Alt+A")));
    mPauseButton->setText(tr("II"));
    mPauseButton->setShortcut(QKeySequence(tr("Alt+P")));
    mReadyText->setText(tr("Processes ready:"));
    // Chosen by the button's state, so that a language change while the output is open keeps the
    // arrows that close it.
    mOutputButton->setText(mOutputButton->isChecked() ? tr("<< &Output") : tr("&Output >>"));
    mOutputButton->setShortcut(QKeySequence(tr("Alt+O")));
}

void StartupProgressDialogBase::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    FixedHeightDialog::changeEvent(event);
}

QString StartupProgressDialogBase::statusText() const
{
    return mStatusLabel->text();
}

// --- Counting ------------------------------------------------------------------------

void StartupProgressDialogBase::setTotalProcesses(int total)
{
    mTotalProcesses = total;
    if (total == -1) {
        // Unknown: both bars become busy indicators.
        mConnectedProgress->setMaximum(0);
        mReadyProgress->setMaximum(0);
        mConnectedLabel->hide();
        mReadyLabel->hide();
        return;
    }
    mConnectedLabel->show();
    mReadyLabel->show();
    mConnectedProgress->setMaximum(total);
    mReadyProgress->setMaximum(total);
    // Room for one digit more than the total on either side of the slash.
    QString widest = QString::number(total) + QStringLiteral("8/8") + QString::number(total);
    // With every digit turned into 0 the width depends only on the number of digits, not on which
    // ones the counts happen to contain. A total of 16 gives "168/816", which is measured as
    // "000/000".
    widest.replace(QRegularExpression(QStringLiteral("[0-9]")), QStringLiteral("0"));
    const int width = QFontMetrics(mConnectedLabel->font()).horizontalAdvance(widest);
    mConnectedLabel->setMinimumWidth(width);
    mReadyLabel->setMinimumWidth(width);
    // Counts that came in before this total are shown against it at once.
    updateProgress();
}

void StartupProgressDialogBase::updateProgress()
{
    const QString total = QString::number(mTotalProcesses);
    mConnectedLabel->setText(QString::number(mConnected) + QLatin1Char('/') + total);
    mReadyLabel->setText(QString::number(mReady) + QLatin1Char('/') + total);
    // QProgressBar ignores a value beyond its maximum, so the bar's value is capped while the
    // label is not: 5 connected of a total of 4 shows a full bar and "5/4".
    mConnectedProgress->setValue(qMin(mConnected, mConnectedProgress->maximum()));
    mReadyProgress->setValue(qMin(mReady, mReadyProgress->maximum()));
    if (mReady >= mTotalProcesses) {
        // The last report may be followed by a long pause in the event
        // loop: show the full counts now.
        for (QWidget *widget : {static_cast<QWidget *>(mConnectedLabel), static_cast<QWidget *>(mReadyLabel),
                                static_cast<QWidget *>(mConnectedProgress), static_cast<QWidget *>(mReadyProgress),
                                static_cast<QWidget *>(mStatusLabel)})
            widget->repaint();
    }
}

bool StartupProgressDialogBase::takeStarterReport(int &count, bool &seen, const QString &text)
{
    // When the launcher is not debugged, or `seen` is already set, the batch passes through with
    // its count unchanged.
    if (!mDebugStarterProcess || seen)
        return true;
    // A single report while `seen` is still false is taken as the launcher itself: the status line
    // names it, and false tells the caller to leave its counter alone.
    if (count == 1) {
        showMessage(text.arg(mMpirunName));
        seen = true;
        return false;
    }
    // The launcher's own report came in this batch.
    --count;
    return true;
}

void StartupProgressDialogBase::processesConnected(int count)
{
    // Connecting and becoming ready have a flag each, so that having seen the launcher connect
    // does not let its readiness report through as one of the job's processes.
    if (!takeStarterReport(count, mStarterConnected, tr("%0 connected - please wait...")))
        return;
    // Added before the text is chosen: with a total of 4, the third connection still waits for
    // connections and the fourth moves on to waiting for readiness.
    mConnected += count;
    showMessage(mConnected < mTotalProcesses ? tr("Waiting for all processes to connect...")
                                             : tr("Waiting for all processes to be ready..."));
    updateProgress();
}

void StartupProgressDialogBase::processesReady(int count)
{
    if (!takeStarterReport(count, mStarterReady, tr("%0 ready")))
        return;
    mReady += count;
    // Until the total is reached the status line keeps its text and only the label and bar move.
    if (mReady >= mTotalProcesses)
        showMessage(tr("All processes ready"));
    updateProgress();
}

void StartupProgressDialogBase::processesDisconnected(int count)
{
    // Held at zero when more processes leave than were counted: 2 connected and 3 gone gives 0. A
    // launcher that was left out of the count can cause this when it disconnects.
    mConnected = qMax(0, mConnected - count);
    showMessage(tr("Process disconnected"));
    updateProgress();
}

void StartupProgressDialogBase::processesUnready(int count)
{
    // Touches readiness alone; the connected count and the status line stay as they are.
    mReady = qMax(0, mReady - count);
    updateProgress();
}

// --- Status line and output ---------------------------------------------------------

void StartupProgressDialogBase::showMessage(const QString &text)
{
    // While a user message covers the line, the status is only stored. When the message ends, the
    // newest status appears, not the one that was covered at first.
    if (mUserMessageShown)
        mSavedStatus = text;
    else
        mStatusLabel->setText(text);
}

void StartupProgressDialogBase::showUserMessage(const QString &text)
{
    // An empty text ends the user message. The status is saved only for the first of several
    // messages in a row, since a second one would otherwise save the first as if it were the
    // status. An empty text with no message shown changes nothing.
    if (!text.isEmpty()) {
        if (!mUserMessageShown)
            mSavedStatus = mStatusLabel->text();
        mStatusLabel->setText(text);
        mUserMessageShown = true;
    } else if (mUserMessageShown) {
        mStatusLabel->setText(mSavedStatus);
        mUserMessageShown = false;
    }
}

void StartupProgressDialogBase::outputButton_toggled(bool open)
{
    mOutputButton->setText(open ? tr("<< &Output") : tr("&Output >>"));
    mOutput->setVisible(open);
    setFixedHeightConstraint(!open);
    // Comes last, so that the new size takes account of the changed visibility and height
    // constraint.
    adjustSize();
}

void StartupProgressDialogBase::appendOutput(OutputResponse *outputResponse)
{
    if (!outputResponse)
        return;
    // Comparing before and after keeps a response without lines from opening the area. Checking
    // the button then reaches outputButton_toggled through its signal, the same way as a click.
    const bool wasEmpty = mOutput->isEmpty();
    mOutput->appendData(outputResponse);
    // Only the first output opens the area; one the user closed stays shut.
    if (wasEmpty && !mOutput->isEmpty())
        mOutputButton->setChecked(true);
}

// --- Manual launch, pause, cancel ---------------------------------------------------------

void StartupProgressDialogBase::setDebugStarterProcess(bool b)
{
    // Has to be set before the first reports arrive: the filter reads it batch by batch, and
    // counts already added are not corrected.
    mDebugStarterProcess = b;
}

void StartupProgressDialogBase::setManualLaunch(bool on)
{
    mManualLaunch = on;
    // Switching off writes no status; it only swaps the help button for the output button again.
    if (on)
        showMessage(tr("Waiting for you to start the job..."));
    mHelpButton->setVisible(on);
    mOutputButton->setVisible(!on);
}

void StartupProgressDialogBase::setKyrDebuggerCommandLine(const QString &s)
{
    mKyrDebuggerCommandLine = s;
}

void StartupProgressDialogBase::setMpirunName(const QString &name)
{
    mMpirunName = name;
}

int StartupProgressDialogBase::execBox(QMessageBox *box)
{
    // The box is a child of the dialog, so that it can be answered through
    // the dialog; it goes once answered.
    mOpenBox = box;
    // exec runs a nested event loop, so other slots of this dialog, safeDeleteLater among them,
    // can run before it returns. mOpenBox is a QPointer and becomes null by itself when the box is
    // deleted.
    const int answer = box->exec();
    delete box;
    return answer;
}

void StartupProgressDialogBase::helpButton_clicked()
{
    // Raised for as long as the box is open, so that safeDeleteLater only notes the request and
    // the deletion is scheduled below, once the box is gone.
    mInHelpBox = true;
    auto *box = new QMessageBox(QMessageBox::Information, tr("Manual Launch Help"),
                                tr("Start your program(s) using the command line below:<br><br><tt>%1 PROGRAM</tt>"
                                   "<br><br>Replace <tt>PROGRAM</tt> with the path to your program.")
                                    .arg(mKyrDebuggerCommandLine.toHtmlEscaped()),
                                QMessageBox::Ok, this);
    // The command line is HTML-escaped above because of this format; otherwise a "<" or "&" in it
    // would be read as markup.
    box->setTextFormat(Qt::RichText);
    execBox(box);
    mInHelpBox = false;
    if (mDeletePending)
        deleteLater();
}

void StartupProgressDialogBase::pauseButton_clicked()
{
    emit pause();
}

void StartupProgressDialogBase::cancelButton_pressed()
{
    mInCancelQuestion = true;
    auto *box = new QMessageBox(QMessageBox::Question, tr("Warning"),
                                tr("Cancelling startup may potentially leave behind stale processes that must be "
                                   "killed manually.\nPlease refer to the user guide for more details.\nAre you sure "
                                   "you want to cancel startup?"),
                                QMessageBox::Yes | QMessageBox::No, this);
    const int answer = execBox(box);
    mInCancelQuestion = false;
    // A removal asked for during the question outranks the answer: even after Yes no cancel signal
    // is sent, since the dialog is already being given up.
    if (mDeletePending) {
        deleteLater();
        return;
    }
    if (answer == QMessageBox::Yes) {
        // Disabled before the signal goes out, so that the button cannot raise the question again
        // while the cancelling runs. After No it stays usable.
        mCancelButton->setEnabled(false);
        emit cancel();
    }
}

void StartupProgressDialogBase::safeDeleteLater()
{
    // A deleteLater issued inside the box's nested event loop could be carried out by that loop,
    // destroying the dialog and its child box while execBox is still running on them. The dialog
    // also stays visible until the answer, as the box belongs to it.
    if (mInCancelQuestion || mInHelpBox) {
        mDeletePending = true;
        return;
    }
    hide();
    deleteLater();
}

// --- The session's dialog --------------------------------------------------------------------

StartupProgressDialog::StartupProgressDialog(QWidget *parent, const QString &jobName, int totalProcesses)
    : StartupProgressDialogBase(parent)
{
    setObjectName(QStringLiteral("StartupProgressDialog"));
    // Replaces the base constructor's total of 1; a total of -1 shows busy bars without counts.
    setTotalProcesses(totalProcesses);
    if (!jobName.isEmpty())
        setWindowTitle(tr("Connecting to %1").arg(jobName));
    OfflineWatchdog::exclude(this);
}

void StartupProgressDialog::keyPressEvent(QKeyEvent *event)
{
    // QDialog would reject the dialog on Escape, so the key must not reach the base class. The
    // dialog still exists after the question, even if its removal was asked for meanwhile, because
    // deleteLater waits for the event loop.
    if (event->key() == Qt::Key_Escape) {
        cancelButton_pressed();
        event->accept();
        return;
    }
    StartupProgressDialogBase::keyPressEvent(event);
}

#include "moc_startupprogressdialog.cpp"
