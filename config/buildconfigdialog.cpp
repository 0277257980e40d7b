#include "config/buildconfigdialog.h"

#include "libs/util-gui/filedialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton *folderButton(const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setIcon(QIcon(QStringLiteral(":/folder.png")));
    return button;
}

} // namespace

BuildConfigDialog::BuildConfigDialog(QWidget *parent) : FixedHeightDialog(parent)
{
    setObjectName(QStringLiteral("BuildConfigDialog"));
    setWindowTitle(tr("Build Configuration"));
    setModal(true);
    resize(619, 131);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);

    auto *commandLabel = new QLabel(tr("&Build command: "), this);
    commandLabel->setObjectName(QStringLiteral("label_2"));
    mBuildCommand = new QLineEdit(this);
    mBuildCommand->setObjectName(QStringLiteral("buildCommand"));
    commandLabel->setBuddy(mBuildCommand);
    QPushButton *commandButton = folderButton(QStringLiteral("mCommandOpenFileDialogButton"), this);
    grid->addWidget(commandLabel, 0, 0);
    grid->addWidget(mBuildCommand, 0, 1);
    grid->addWidget(commandButton, 0, 2);

    auto *directoryLabel = new QLabel(tr("&Working directory: "), this);
    directoryLabel->setObjectName(QStringLiteral("label"));
    mWorkingDir = new QLineEdit(this);
    mWorkingDir->setObjectName(QStringLiteral("workingDir"));
    directoryLabel->setBuddy(mWorkingDir);
    QPushButton *directoryButton = folderButton(QStringLiteral("mWorkingDirOpenFileDialogButton"), this);
    grid->addWidget(directoryLabel, 1, 0);
    grid->addWidget(mWorkingDir, 1, 1);
    grid->addWidget(directoryButton, 1, 2);

    auto *row = new QHBoxLayout;
    layout->addLayout(row);
    mErrorMessage = new QLabel(this);
    mErrorMessage->setObjectName(QStringLiteral("mErrorMessage"));
    QFont font = mErrorMessage->font();
    font.setPointSize(13);
    mErrorMessage->setFont(font);
    QPalette palette = mErrorMessage->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, QColor(240, 5, 5));
    palette.setColor(QPalette::Inactive, QPalette::WindowText, QColor(240, 5, 5));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(159, 158, 158));
    mErrorMessage->setPalette(palette);
    row->addWidget(mErrorMessage);
    row->addStretch();
    mApplyButton = new QPushButton(tr("Ok"), this);
    mApplyButton->setObjectName(QStringLiteral("mApplyButton"));
    mApplyButton->setDefault(true);
    mCancelButton = new QPushButton(tr("Cancel"), this);
    mCancelButton->setObjectName(QStringLiteral("mCancelButton"));
    mCancelButton->setCheckable(false);
    mCancelButton->setAutoDefault(false);
    row->addWidget(mApplyButton);
    row->addWidget(mCancelButton);

    connect(commandButton, &QPushButton::clicked, this, &BuildConfigDialog::openCommandFileDialog);
    connect(directoryButton, &QPushButton::clicked, this, &BuildConfigDialog::openWorkingDirFileDialog);
    connect(mApplyButton, &QPushButton::clicked, this, &BuildConfigDialog::onApplyClicked);
    connect(mCancelButton, &QPushButton::clicked, this, &BuildConfigDialog::onCancelClicked);
}

void BuildConfigDialog::setCommand(const QString &command)
{
    mBuildCommand->setText(command);
}

void BuildConfigDialog::setWorkingDirectory(const QString &directory)
{
    mWorkingDir->setText(directory);
}

QString BuildConfigDialog::command() const
{
    return mBuildCommand->text();
}

QString BuildConfigDialog::workingDirectory() const
{
    return mWorkingDir->text();
}

void BuildConfigDialog::takeChosenCommand(const QString &path)
{
    if (path.isEmpty())
        return;
    const QStringList sections = path.split(QLatin1Char('/'));
    mBuildCommand->setText(sections.last());
    if (mWorkingDir->text().isEmpty())
        mWorkingDir->setText(QLatin1Char('/') + sections.mid(1, sections.size() - 2).join(QLatin1Char('/')));
}

void BuildConfigDialog::openCommandFileDialog()
{
    takeChosenCommand(FileDialog::getSourceCodeFileName(this, tr("Select Build Command"), mWorkingDir->text()));
}

void BuildConfigDialog::openWorkingDirFileDialog()
{
    const QString directory = FileDialog::getSourceCodeExistingDirectory(this, tr("Select Working Directory"),
                                                                         QString(), QFileDialog::ShowDirsOnly);
    if (!directory.isEmpty())
        mWorkingDir->setText(directory);
}

void BuildConfigDialog::onApplyClicked()
{
    accept();
    emit requestBuildConfiguration(mBuildCommand->text(), mWorkingDir->text());
}

void BuildConfigDialog::onCancelClicked()
{
    reject();
}
