#include "gui/shareddirectorydialog.h"

#include "gui/maingui.h"
#include "gui/mainguiservices.h"
#include "libs/util-gui/filedialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

SharedDirectoryDialog::SharedDirectoryDialog(QWidget *parent, const char *name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QString::fromLatin1(name ? name : ""));
    setModal(modal);
    buildForm();
}

SharedDirectoryDialog::~SharedDirectoryDialog() = default;

void SharedDirectoryDialog::buildForm()
{
    resize(711, 110);
    auto *vboxLayout = new QVBoxLayout(this);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setSpacing(6);
    vboxLayout->setContentsMargins(11, 11, 11, 11);
    textLabel1 = new QLabel(this);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    textLabel1->setWordWrap(false);
    vboxLayout->addWidget(textLabel1);

    auto *hboxLayout = new QHBoxLayout;
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    hboxLayout->setSpacing(6);
    lineEdit1 = new QLineEdit(this);
    lineEdit1->setObjectName(QStringLiteral("lineEdit1"));
    pushButton5 = new QPushButton(this);
    pushButton5->setObjectName(QStringLiteral("pushButton5"));
    pushButton5->setIcon(QIcon(QStringLiteral(":/folder.png")));
    hboxLayout->addWidget(lineEdit1);
    hboxLayout->addWidget(pushButton5);
    vboxLayout->addLayout(hboxLayout);

    auto *hboxLayout1 = new QHBoxLayout;
    hboxLayout1->setObjectName(QStringLiteral("hboxLayout1"));
    hboxLayout1->setSpacing(6);
    pushButton = new QPushButton(this);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton4 = new QPushButton(this);
    pushButton4->setObjectName(QStringLiteral("pushButton4"));
    buttonOk = new QPushButton(this);
    buttonOk->setObjectName(QStringLiteral("buttonOk"));
    buttonOk->setDefault(true);
    buttonOk->setEnabled(false);
    buttonCancel = new QPushButton(this);
    buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    hboxLayout1->addWidget(pushButton);
    hboxLayout1->addWidget(pushButton4);
    hboxLayout1->addItem(new QSpacerItem(207, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    hboxLayout1->addWidget(buttonOk);
    hboxLayout1->addWidget(buttonCancel);
    vboxLayout->addLayout(hboxLayout1);

    retranslate();
    connect(buttonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(pushButton5, &QPushButton::clicked, this, &SharedDirectoryDialog::pushButton5_clicked);
    connect(lineEdit1, &QLineEdit::textChanged, this, &SharedDirectoryDialog::lineEdit1_textChanged);
    connect(pushButton4, &QPushButton::clicked, this, &SharedDirectoryDialog::pushButton4_clicked);
    connect(pushButton, &QPushButton::clicked, this, &SharedDirectoryDialog::showHelp);
}

void SharedDirectoryDialog::retranslate()
{
    setWindowTitle(tr("Shared Directory Configuration"));
    textLabel1->setText(tr("Select a directory which is mounted at the same place on all the nodes you want to run "
                           "MPI programs on."));
    pushButton->setText(tr("&Help"));
    pushButton4->setText(tr("I &don't have a shared directory"));
    pushButton4->setShortcut(QKeySequence(tr("Alt+D")));
    buttonOk->setText(tr("&OK"));
    buttonCancel->setText(tr("&Cancel"));
}

void SharedDirectoryDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void SharedDirectoryDialog::setMessage(const QString &message)
{
    MainGUIServices *services = MainGUI::services();
    const QString model = services ? services->programmingModelName() : QStringLiteral("MPI");
    textLabel1->setText(tr("%1\nSelect a directory which is mounted at the same place on all the nodes you want to "
                           "run %2 programs on.")
                            .arg(message, model));
}

QString SharedDirectoryDialog::message() const
{
    return textLabel1->text();
}

QString SharedDirectoryDialog::directory() const
{
    return lineEdit1->text();
}

void SharedDirectoryDialog::setDirectory(const QString &directory)
{
    lineEdit1->setText(directory);
    // Also when the text does not change (an empty text at the start).
    lineEdit1_textChanged(directory);
}

void SharedDirectoryDialog::pushButton5_clicked()
{
    const QString chosen = FileDialog::getRemoteExistingDirectory(this, QString(), lineEdit1->text());
    if (!chosen.isEmpty())
        lineEdit1->setText(chosen);
}

void SharedDirectoryDialog::lineEdit1_textChanged(const QString &s)
{
    buttonOk->setEnabled(!s.isEmpty());
}

void SharedDirectoryDialog::pushButton4_clicked()
{
    lineEdit1->clear();
    accept();
}

void SharedDirectoryDialog::showHelp()
{
    emit launchAssistant(QStringLiteral(
        "general_troubleshooting_appendix/starting_a_program/no_shared_home_directory.html#no-shared-home-directory"));
}

#include "moc_shareddirectorydialog.cpp"
