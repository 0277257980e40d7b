#include "debugger/gui/kyrrun.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

KyrRun::KyrRun(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("KyrRun"));
    setWindowTitle(tr("Run"));
    auto *layout = new QVBoxLayout(this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    mRun = buttons->addButton(tr("&Run"), QDialogButtonBox::AcceptRole);
    layout->addWidget(buttons);
    connect(mRun, &QPushButton::clicked, this, &KyrRun::runClicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

KyrRun::~KyrRun() = default;

void KyrRun::readConfig()
{
    ++mConfigReads;
}

void KyrRun::setRunning(bool running)
{
    mRunning = running;
    setEnabled(!running);
}

void KyrRun::disable()
{
    setEnabled(false);
}

void KyrRun::runClicked()
{
    emit run();
}

void KyrRun::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    emit showing();
}

void KyrRun::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    emit hiding();
}

#include "moc_kyrrun.cpp"
