#include "gui/missingfilewidget.h"

#include "libs/util-gui/filedialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MissingFileWidget::MissingFileWidget(const QString &debugPath, QWidget *parent)
    : QFrame(parent), m_debugPath(debugPath)
{
    setObjectName(QStringLiteral("missingFileWidget"));
    setFrameStyle(QFrame::StyledPanel);
    auto *box = new QVBoxLayout(this);
    m_message = new QLabel(this);
    m_message->setTextFormat(Qt::RichText);
    m_message->setWordWrap(true);
    m_message->setText(tr("<p>The file <tt>%1</tt> could not be found or read.</p>"
                          "<p>Choose a local copy of it to see its source.</p>")
                           .arg(debugPath.toHtmlEscaped()));
    connect(m_message, &QLabel::linkActivated, this, &MissingFileWidget::launchAssistant);
    auto *buttons = new QHBoxLayout;
    auto *back = new QPushButton(tr("Back"), this);
    auto *forward = new QPushButton(tr("Forward"), this);
    auto *locate = new QPushButton(tr("Locate..."), this);
    locate->setObjectName(QStringLiteral("locateButton"));
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch(1);
    buttons->addWidget(locate);
    box->addWidget(m_message);
    box->addLayout(buttons);
    box->addStretch(1);
    connect(back, &QPushButton::clicked, this, &MissingFileWidget::goBackInNavigationHistory);
    connect(forward, &QPushButton::clicked, this, &MissingFileWidget::goForwardInNavigationHistory);
    connect(locate, &QPushButton::clicked, this, &MissingFileWidget::chooseLocalPath);
}

void MissingFileWidget::chooseLocalPath()
{
    const QString path = FileDialog::getLocalOpenFileName(this, tr("Locate %1").arg(m_debugPath));
    if (!path.isEmpty())
        emit localPathSelected(path);
}

#include "moc_missingfilewidget.cpp"
