#include "gui/shutdownprogressdialog.h"

#include "gui/offlinewatchdog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

// The resource's loader is declared by the macro, outside any namespace.
static void loadShutdownIcons()
{
    Q_INIT_RESOURCE(shutdownprogress);
}

ShutdownProgressDialog::ShutdownProgressDialog(QWidget *parent) : QDialog(parent)
{
    loadShutdownIcons();
    setObjectName(QStringLiteral("ShutdownProgressDialog"));
    setWindowTitle(tr("End Session"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The window icon is the application's, set once at start-up.
    resize(333, 164);
    mTick.load(QStringLiteral(":/shutdownProgressDialog/tick.xpm"));
    mCurrent.load(QStringLiteral(":/shutdownProgressDialog/current.xpm"));
    mEmpty.load(QStringLiteral(":/shutdownProgressDialog/empty.xpm"));

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSizeConstraint(QLayout::SetFixedSize);
    const struct {
        const char *icon;
        const char *label;
        QString text;
    } rows[StepCount] = {
        {"tick_1", "label_4", tr("Starting session shutdown")},
        {"tick_2", "label", tr("Quitting debuggers")},
        {"tick_3", "mpirun_label", tr("Waiting for mpirun to finish")},
        {"tick_4", "label_3", tr("Cleaning up session")},
    };
    for (int row = 0; row < StepCount; ++row) {
        mIcons[row] = new QLabel(this);
        mIcons[row]->setObjectName(QLatin1String(rows[row].icon));
        mIcons[row]->setPixmap(mEmpty);
        grid->addWidget(mIcons[row], row, 0);
        auto *text = new QLabel(rows[row].text, this);
        text->setObjectName(QLatin1String(rows[row].label));
        text->setMinimumHeight(32);
        grid->addWidget(text, row, 1);
        if (row == 2)
            mLauncherLabel = text;
    }
    mTerminateButton = new QPushButton(tr("&Terminate"), this);
    mTerminateButton->setObjectName(QStringLiteral("terminateButton"));
    mTerminateButton->setEnabled(false);
    mTerminateButton->setAutoDefault(false);
    grid->addWidget(mTerminateButton, 2, 2);
    connect(mTerminateButton, &QPushButton::clicked, this, &ShutdownProgressDialog::terminateClicked);
    OfflineWatchdog::exclude(this);
}

ShutdownProgressDialog::~ShutdownProgressDialog() = default;

void ShutdownProgressDialog::setLauncherName(const QString &name)
{
    const bool shown = !name.isEmpty();
    if (shown)
        mLauncherLabel->setText(tr("Waiting for %0 to finish").arg(name));
    mIcons[2]->setVisible(shown);
    mLauncherLabel->setVisible(shown);
    mTerminateButton->setVisible(shown);
}

QString ShutdownProgressDialog::launcherText() const
{
    return mLauncherLabel->text();
}

void ShutdownProgressDialog::showStepsCompleted(int step)
{
    if (step < 0)
        return;
    for (int row = 0; row < StepCount && row < step; ++row)
        setMark(row, Mark::Ticked);
    if (step < StepCount)
        setMark(step, Mark::Current);
}

void ShutdownProgressDialog::setMark(int row, Mark mark)
{
    mMarks[row] = mark;
    mIcons[row]->setPixmap(mark == Mark::Ticked ? mTick : mark == Mark::Current ? mCurrent : mEmpty);
}

bool ShutdownProgressDialog::isStepTicked(int row) const
{
    return row >= 0 && row < StepCount && mMarks[row] == Mark::Ticked;
}

bool ShutdownProgressDialog::isStepCurrent(int row) const
{
    return row >= 0 && row < StepCount && mMarks[row] == Mark::Current;
}

void ShutdownProgressDialog::setTerminateEnabled(bool enabled)
{
    mTerminateButton->setEnabled(enabled);
}

void ShutdownProgressDialog::terminateClicked()
{
    mTerminateButton->setEnabled(false);
    emit terminate();
}

void ShutdownProgressDialog::done()
{
    accept();
}

#include "moc_shutdownprogressdialog.cpp"
