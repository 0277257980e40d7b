#include "debugger/gui/sessiondialogs/kyrrawcommand.h"

#include "protocol/replies/rawoutputresponse.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

KyrRawCommand::KyrRawCommand(QWidget *window)
    : QDockWidget(window)
{
    setObjectName(QStringLiteral("RawCommand"));
    setWindowTitle(tr("Raw Command"));
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    m_output = new QPlainTextEdit(content);
    m_output->setReadOnly(true);
    m_command = new QLineEdit(content);
    layout->addWidget(m_output, 1);
    layout->addWidget(m_command);
    setWidget(content);
}

QString KyrRawCommand::outputText() const
{
    return m_output->toPlainText();
}

void KyrRawCommand::commandOutput(RawOutputResponse *response)
{
    if (response)
        m_output->appendPlainText(QString::fromUtf8(response->output()));
}

void KyrRawCommand::selectCurrentProcess() {}

void KyrRawCommand::disable()
{
    widget()->setEnabled(false);
}
