#include "common/errors/gui/parallelmessagebox.h"

#include "common/errors/messagemarkup.h"
#include "common/productinfo.h"
#include "common/texthelpers.h"
#include "config/morvanetool.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "gui/logbookevent.h"
#include "gui/offlinesupport.h"
#include "gui/processsettext.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

ParallelMessageBox::ParallelMessageBox(QWidget *parent, const QString &name) : QMessageBox(parent)
{
    setObjectName(name.isNull() ? QStringLiteral("") : name);
    setWindowTitle(MorvaneTool::currentProductName(QString::fromLatin1(ProductInfo::productName)));
    if (QLabel *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        label->setTextInteractionFlags(label->textInteractionFlags() | Qt::TextSelectableByMouse);
        label->setOpenExternalLinks(false);
        connect(label, &QLabel::linkActivated, this, &ParallelMessageBox::handleLinkActivation);
    }
}

ParallelMessageBox::~ParallelMessageBox()
{
    // A box deleted while it is up closes too: its message still reaches
    // the logs (the base classes' own hiding no longer reaches setVisible).
    if (isVisible())
        setVisible(false);
    if (!m_key.isNull())
        emit deleting(m_key);
}

void ParallelMessageBox::setMessage(QString message, QMessageBox::Icon icon)
{
    m_processes.clear();
    m_repeatCount = 0;
    m_message = message;
    m_richText = Qt::mightBeRichText(message);
    if (standardButtons() != QMessageBox::Ok)
        setStandardButtons(QMessageBox::Ok);
    setText(shownMessage());
    setIcon(icon);
    setTextFormat(m_richText ? Qt::RichText : Qt::PlainText);
}

QString ParallelMessageBox::shownMessage() const
{
    return m_richText ? keepMessageMarkup(m_message) : m_message;
}

void ParallelMessageBox::addProcessSet(ProcessRankSet ranks)
{
    m_processes.unite(ranks);
    updateText();
}

void ParallelMessageBox::clear()
{
    m_processes.clear();
    m_repeatCount = 0;
    // The details go first: their toggle button is one of the box's
    // buttons and belongs to the box itself.
    setDetails(QString());
    const QList<QAbstractButton *> all = buttons();
    for (QAbstractButton *button : all) {
        if (standardButton(button) != QMessageBox::NoButton)
            continue;
        removeButton(button);
        // Later: clear() may run from inside that button's click.
        button->deleteLater();
    }
    m_helpButton = nullptr;
    if (standardButtons() != QMessageBox::Ok)
        setStandardButtons(QMessageBox::Ok);
    setText(QString());
    disconnect(this, qOverload<QString>(&ParallelMessageBox::extraButtonClicked), nullptr, nullptr);
}

void ParallelMessageBox::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        // Unattended runs never wait for a user.
        if (OfflineSupport::isOffline())
            QTimer::singleShot(500, this, &ParallelMessageBox::nonInteractiveAnswer);
    } else if (!visible && isVisible()) {
        LogMessage message(this);
        message.setRanks(m_processes);
        OfflineSupport::log(&message);
    }
    QMessageBox::setVisible(visible);
}

void ParallelMessageBox::hide()
{
    emit closed();
    QMessageBox::hide();
}

void ParallelMessageBox::showCancelButton()
{
    setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
}

void ParallelMessageBox::ref(int count)
{
    m_repeatCount += count;
    updateText();
}

void ParallelMessageBox::ref()
{
    ref(1);
}

void ParallelMessageBox::nonInteractiveAnswer()
{
    // A box the user has closed meanwhile has nothing left to answer.
    if (!isVisible())
        return;
    done(QMessageBox::Ok);
}

void ParallelMessageBox::setDetails(const QString &details)
{
    if (QTextEdit *editor = detailsEditor())
        editor->removeEventFilter(this);
    setDetailedText(details);
    if (QTextEdit *editor = detailsEditor()) {
        editor->installEventFilter(this);
        editor->setMinimumHeight(0);
        editor->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

QTextEdit *ParallelMessageBox::detailsEditor() const
{
    // A details area that was just dropped stays a child until it is
    // deleted; the current one is the last.
    const QList<QTextEdit *> editors = findChildren<QTextEdit *>();
    return editors.isEmpty() || detailedText().isEmpty() ? nullptr : editors.last();
}

void ParallelMessageBox::addExtraButton(const QString &text)
{
    setStandardButtons(QMessageBox::Cancel);
    QPushButton *button = addButton(text, QMessageBox::ApplyRole);
    connect(button, &QPushButton::clicked, this, qOverload<>(&ParallelMessageBox::extraButtonClicked));
}

void ParallelMessageBox::setHelpLink(const QString &link)
{
    m_helpLink = link;
    if (m_helpButton) {
        if (link.isEmpty()) {
            removeButton(m_helpButton);
            delete m_helpButton;
            m_helpButton = nullptr;
        }
    } else if (!link.isEmpty()) {
        m_helpButton = addButton(tr("Help"), QMessageBox::HelpRole);
        connect(m_helpButton, &QAbstractButton::clicked, this, &ParallelMessageBox::helpButtonClicked);
    }
}

void ParallelMessageBox::extraButtonClicked()
{
    if (QAbstractButton *button = qobject_cast<QAbstractButton *>(sender()))
        emit extraButtonClicked(button->text());
}

void ParallelMessageBox::helpButtonClicked()
{
    emit launchAssistant(m_helpLink);
}

void ParallelMessageBox::handleLinkActivation(QString link)
{
    emit launchAssistant(link);
}

void ParallelMessageBox::updateText()
{
    if (m_processes.isEmpty() && m_repeatCount <= 1)
        return;
    QString prefix;
    if (!m_processes.isEmpty()) {
        prefix = tr("%1 ").arg(Nomenclature::processesTerm(true, m_processes.size() > 1, false, true))
            + processSetToString(m_processes, 0, 400, true, nullptr, true) + QStringLiteral(": ");
    } else {
        prefix = tr("(Message repeated %1 times.)").arg(m_repeatCount);
    }
    if (m_richText)
        prefix = htmlDefinition(prefix, true);
    else
        prefix += QStringLiteral("\n\n");
    setText(prefix + shownMessage());
}

bool ParallelMessageBox::event(QEvent *event)
{
    const bool result = QMessageBox::event(event);
    if (event->type() == QEvent::LayoutRequest) {
        QTextEdit *editor = detailsEditor();
        updateSizeConstraints(editor && editor->isVisible() && editor->window()->isVisible());
    }
    return result;
}

bool ParallelMessageBox::eventFilter(QObject *watched, QEvent *event)
{
    const bool result = QMessageBox::eventFilter(watched, event);
    QTextEdit *editor = detailsEditor();
    if (editor && watched == editor && (event->type() == QEvent::Show || event->type() == QEvent::Hide)
        && editor->window()->isVisible()) {
        updateSizeConstraints(event->type() == QEvent::Show);
    }
    return result;
}

void ParallelMessageBox::updateSizeConstraints(bool detailsVisible)
{
    QLayout *boxLayout = layout();
    if (detailsVisible) {
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setMinimumSize(0, 0);
        setSizeGripEnabled(true);
        if (boxLayout) {
            boxLayout->activate();
            boxLayout->setSizeConstraint(QLayout::SetMinAndMaxSize);
        }
    } else {
        // The message box fixes its size to its text itself, each time its
        // layout changes. A layout that fixed the size too would give the
        // box each size the message box tries on its way there (the text
        // unwrapped, then wrapped), each a move and resize the window
        // system answers late: the box, centred anew for each, could end
        // where one of them put it.
        setSizeGripEnabled(false);
        if (boxLayout)
            boxLayout->setSizeConstraint(QLayout::SetNoConstraint);
    }
}

#include "moc_parallelmessagebox.cpp"
