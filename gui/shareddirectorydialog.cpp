#include "gui/shareddirectorydialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SharedDirectoryDialog::SharedDirectoryDialog(const QString &message, const QString &directory, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SharedDirectoryDialog"));
    setWindowTitle(tr("Shared Directory"));
    auto *layout = new QVBoxLayout(this);
    m_message = new QLabel(message, this);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setWordWrap(true);
    layout->addWidget(m_message);
    layout->addWidget(new QLabel(tr("Shared directory:"), this));
    m_directory = new QLineEdit(directory, this);
    m_directory->setObjectName(QStringLiteral("directory"));
    layout->addWidget(m_directory);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { emit launchAssistant(QStringLiteral("sharedDirectory.html")); });
}

SharedDirectoryDialog::~SharedDirectoryDialog() = default;

QString SharedDirectoryDialog::message() const
{
    return m_message->text();
}

QString SharedDirectoryDialog::directory() const
{
    return m_directory->text();
}

void SharedDirectoryDialog::setDirectory(const QString &directory)
{
    m_directory->setText(directory);
}

#include "moc_shareddirectorydialog.cpp"
