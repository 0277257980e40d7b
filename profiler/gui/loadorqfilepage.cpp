/*
 * Lays out a loading page with a read-only text area, a progress widget for each of four stages
 * and a Cancel button, and pairs each stage with a console progress bar. The setters attach
 * progress objects as they become available; text from the followed ones ends up in the same text
 * area. Cancel leaves the page as requestCancelLoadOrqFile, which two of the setters connect to
 * the work they were given.
 */
#include "profiler/gui/loadorqfilepage.h"

#include "common/tasks/gui/progresswidget.h"
#include "common/tasks/progressobject.h"
#include "common/tasks/taskprogress.h"
#include "profiler/data/profile/merged/multisamplepsvmodelprogress.h"
#include "profiler/gui/codeviewerfont.h"
#include "profiler/gui/widgets/consoleprogressbar.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QTextOption>
#include <QVBoxLayout>


namespace {

// An empty title selects the constructor that takes a progress object; the cast settles which
// overload a null pointer means. With a title, the text is also fixed as the waiting message.
ProgressWidget *progressWidget(const QString &title, QWidget *parent)
{
    auto *widget = title.isEmpty() ? new ProgressWidget(static_cast<ProgressObject *>(nullptr), parent)
                                   : new ProgressWidget(title, parent);
    if (!title.isEmpty())
        widget->setFixedPleaseWaitText(title);
    widget->setFixedWidth(500);
    return widget;
}

// Equal stretches on both sides keep the widget in the middle. The row has no parent until the
// caller adds it to a layout, which then owns it.
QHBoxLayout *centredRow(QWidget *widget, int stretch)
{
    auto *row = new QHBoxLayout;
    row->addStretch(stretch);
    row->addWidget(widget);
    row->addStretch(stretch);
    return row;
}

} // namespace

LoadOrqFilePage::LoadOrqFilePage(QWidget *parent, bool console)
    : QWidget(parent), mFileConsole(std::make_unique<ConsoleProgressBar>(console)),
      mSourcesConsole(std::make_unique<ConsoleProgressBar>(console)),
      mAggregateConsole(std::make_unique<ConsoleProgressBar>(console)),
      mCalculateConsole(std::make_unique<ConsoleProgressBar>(console))
{
    mConsoleText = new QTextEdit(this);
    mFileProgress = progressWidget(QString(), this);
    mSourcesProgress = progressWidget(tr("Searching for source files..."), this);
    mAggregateProgress = progressWidget(tr("Collecting aggregate samples..."), this);
    mCalculateProgress = progressWidget(tr("Calculating..."), this);
    mCancelButton = new QPushButton(tr("Cancel"), this);
    mCancelButton->setObjectName(QStringLiteral("LoadOrqFilePage::mCancelButton"));
    // An abort reported by any of the four stages is passed on as the page's own signal.
    for (ProgressWidget *widget : {mFileProgress, mSourcesProgress, mAggregateProgress, mCalculateProgress})
        connect(widget, &ProgressWidget::abortedAndErrorDisplayed, this, &LoadOrqFilePage::abortedAndErrorDisplayed);

    mConsoleText->setFont(codeViewerFont());
    mConsoleText->setReadOnly(true);
    mConsoleText->setFixedWidth(600);
    mConsoleText->setMaximumHeight(1000);
    mConsoleText->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mConsoleText->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lines break between words; only a word wider than the page (a long
    // path) is broken inside.
    mConsoleText->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    mConsoleText->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    mConsoleText->setLineWidth(1);

    auto *bars = new QVBoxLayout;
    for (ProgressWidget *widget : {mFileProgress, mSourcesProgress, mAggregateProgress, mCalculateProgress})
        bars->addWidget(widget);
    auto *progressRow = new QHBoxLayout;
    progressRow->addStretch(5);
    progressRow->addLayout(bars);
    progressRow->addStretch(5);

    auto *column = new QVBoxLayout;
    column->addStretch(5);
    // The factor 50 against the 5 above and below gives the text most of the spare height, up to
    // its maximum of 1000.
    column->addLayout(centredRow(mConsoleText, 1), 50);
    column->addSpacing(20);
    column->addLayout(progressRow);
    column->addSpacing(40);
    column->addLayout(centredRow(mCancelButton, 1));
    column->addStretch(5);

    // Constructing this layout with the page installs it as the page's layout; the nested layouts
    // join it through addLayout.
    auto *outer = new QHBoxLayout(this);
    outer->addStretch(10);
    outer->addLayout(column);
    outer->addStretch(10);

    connect(mCancelButton, &QPushButton::clicked, this, &LoadOrqFilePage::cancelButtonClicked);
}

LoadOrqFilePage::~LoadOrqFilePage() = default;

QString LoadOrqFilePage::consoleText() const
{
    return mConsoleText->toPlainText();
}

// Each call adds a connection, so following the same object twice would insert its text twice. A
// null object is ignored.
void LoadOrqFilePage::followConsoleText(ProgressObject *progress)
{
    if (!progress)
        return;
    // Passing `this` as context ends the connection when the page is destroyed. The cursor goes to
    // the end first because insertPlainText writes at the cursor, which a click may have moved; it
    // adds no line break of its own.
    connect(progress, &ProgressObject::newConsoleText, this, [this](const QString &lines) {
        mConsoleText->moveCursor(QTextCursor::End);
        mConsoleText->insertPlainText(lines);
    });
}

void LoadOrqFilePage::setLoadFileProgress(ProgressObject *progress)
{
    // The widget is given a null progress too, while the text and the console bar are only
    // connected to a real one.
    mFileProgress->setProgressObject(progress);
    followConsoleText(progress);
    if (progress)
        mFileConsole->watch(progress);
}

void LoadOrqFilePage::setSearchForSourcesProgress(ProgressObject *progress)
{
    mSourcesProgress->setProgressObject(progress);
    followConsoleText(progress);
    if (progress)
        mSourcesConsole->watch(progress);
}

// One object feeds two stages, sampling and calculating, each with its own widget and console bar,
// while a single connection lets Cancel stop the whole. Null leaves the page unchanged.
void LoadOrqFilePage::setMultiSamplePSVModelProgress(MultiSamplePSVModelProgress *progress)
{
    if (!progress)
        return;
    mAggregateProgress->setProgressObject(progress->samplesProgress());
    mCalculateProgress->setProgressObject(progress->calculatingProgress());
    followConsoleText(progress->samplesProgress());
    followConsoleText(progress->calculatingProgress());
    mAggregateConsole->watch(progress->samplesProgress());
    mCalculateConsole->watch(progress->calculatingProgress());
    connect(this, &LoadOrqFilePage::requestCancelLoadOrqFile, progress, &MultiSamplePSVModelProgress::cancel);
}

// Task 0 and task 1 share the source search widget and differ in its waiting text; any other
// number returns before anything is attached. This path connects neither the text area nor the
// console bar.
void LoadOrqFilePage::setProjectFilesIndexProgress(int task, ProgressObject *progress)
{
    if (task == 0)
        mSourcesProgress->setFixedPleaseWaitText(tr("Searching source directories..."));
    else if (task == 1)
        mSourcesProgress->setFixedPleaseWaitText(tr("Searching for source files..."));
    else
        return;
    // Cancel stops the task itself, through the task manager that runs it.
    if (auto *task = qobject_cast<TaskProgress *>(progress))
        connect(this, &LoadOrqFilePage::requestCancelLoadOrqFile, task, &TaskProgress::cancel);
    // Reached even when the cast above gives null, so a progress object that is not a TaskProgress
    // is still shown, without a Cancel connection made here.
    mSourcesProgress->setProgressObject(progress);
}

void LoadOrqFilePage::cancelButtonClicked()
{
    // Set before the signal, so that a directly connected slot already finds the page cancelled.
    mCancelled = true;
    emit requestCancelLoadOrqFile();
}
