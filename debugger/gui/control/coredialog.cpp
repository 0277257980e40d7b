#include "debugger/gui/control/coredialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CoreDialog::CoreDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CoreDialog"));
    setWindowTitle(tr("Open Core Files"));
    setModal(false);
    resize(640, 391);

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    mApplication = new QLineEdit(this);
    mApplication->setObjectName(QStringLiteral("appName"));
    form->addRow(tr("&Executable:"), mApplication);
    mCores = new QListWidget(this);
    mCores->setObjectName(QStringLiteral("cores"));
    form->addRow(tr("&Core files:"), mCores);
    layout->addLayout(form);
    mButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help,
                                      Qt::Horizontal, this);
    mButtonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(mButtonBox);

    connect(mButtonBox, &QDialogButtonBox::accepted, this, &CoreDialog::accept);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &CoreDialog::reject);
    connect(mButtonBox, &QDialogButtonBox::helpRequested, this,
            [this] { emit launchAssistant(QStringLiteral("kyr/get_started_kyr/opening_core_files.html#open-core-files")); });
    updateOkButton();
}

void CoreDialog::setApplication(const QString &path)
{
    mApplication->setText(path);
}

void CoreDialog::setCores(const QStringList &files)
{
    mCores->clear();
    for (const QString &file : files)
        if (!file.isEmpty() && mCores->findItems(file, Qt::MatchExactly).isEmpty())
            mCores->addItem(file);
    updateOkButton();
}

QStringList CoreDialog::coreFiles() const
{
    QStringList files;
    for (int row = 0; row < mCores->count(); ++row)
        files << mCores->item(row)->text();
    return files;
}

void CoreDialog::updateOkButton()
{
    mButtonBox->button(QDialogButtonBox::Ok)->setEnabled(mCores->count() > 0);
}

void CoreDialog::setRunning(bool running)
{
    mButtonBox->setEnabled(!running);
}

void CoreDialog::accept()
{
    QDialog::accept();
    emit openCores(mApplication->text(), coreFiles());
}

void CoreDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    emit showing();
}

void CoreDialog::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    emit hiding();
}
