#include "remote/autoterminalwidget.h"

#include "libs/util-gui/terminalwidget.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

int countOccurrences(const QString &text, const QString &word, Qt::CaseSensitivity sensitivity)
{
    int count = 0;
    for (int at = text.indexOf(word, 0, sensitivity); at >= 0; at = text.indexOf(word, at + 1, sensitivity))
        ++count;
    return count;
}

} // namespace

AutoTerminalWidget::AutoTerminalWidget(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addStretch();
    m_button = new QPushButton(this);
    m_button->setAutoDefault(false);
    m_button->setDefault(false);
    buttonRow->addWidget(m_button);
    layout->addLayout(buttonRow);
    m_terminalWidget = new TerminalWidget(this);
    layout->addWidget(m_terminalWidget);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    connect(m_button, &QPushButton::clicked, this, &AutoTerminalWidget::toggleTerminal);
    connect(m_terminalWidget, &QTextEdit::textChanged, this, &AutoTerminalWidget::checkForPasswordPrompt);
    connect(m_terminalWidget, &TerminalWidget::returnPressed, this, &AutoTerminalWidget::returnPressed);
    m_terminalWidget->installEventFilter(this);
    hideTerminal();
}

AutoTerminalWidget::~AutoTerminalWidget() = default;

void AutoTerminalWidget::setTerminal(Terminal *terminal)
{
    m_terminalWidget->setTerminal(terminal);
}

void AutoTerminalWidget::reset()
{
    hideTerminal();
    m_terminalWidget->clear();
    m_promptCount = 0;
    m_returnButton = nullptr;
}

void AutoTerminalWidget::setReturnPresses(QAbstractButton *button)
{
    m_returnButton = button;
}

bool AutoTerminalWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_terminalWidget && event->type() == QEvent::KeyPress && m_returnButton) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = key->modifiers() == Qt::NoModifier
            || (key->key() == Qt::Key_Enter && key->modifiers() == Qt::KeypadModifier);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && plain) {
            if (m_returnButton->isEnabled())
                m_returnButton->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

int AutoTerminalWidget::countPromptWords(const QString &text)
{
    static const char *const words[] = { "login as", "code:",      "yes/no",   "y/n",     "token",
                                         "enter pass", "passphrase", "passcode", "password" };
    int sum = countOccurrences(text, QStringLiteral("PIN"), Qt::CaseSensitive);
    for (const char *word : words)
        sum += countOccurrences(text, QLatin1String(word), Qt::CaseInsensitive);
    return sum;
}

void AutoTerminalWidget::checkForPasswordPrompt()
{
    const int sum = countPromptWords(m_terminalWidget->toPlainText());
    if (sum <= m_promptCount)
        return;
    m_promptCount = sum;
    emit newPrompt();
    showTerminal();
}

void AutoTerminalWidget::showTerminal()
{
    m_terminalWidget->show();
    m_terminalWidget->setFocus(Qt::OtherFocusReason);
    m_button->setText(tr("<< Hide Terminal"));
    m_terminalVisible = true;
    emit visibilityChanged(true);
}

void AutoTerminalWidget::hideTerminal()
{
    m_terminalWidget->hide();
    m_button->setText(tr("Show Terminal >>"));
    m_terminalVisible = false;
    emit visibilityChanged(false);
}

void AutoTerminalWidget::toggleTerminal()
{
    if (m_terminalVisible)
        hideTerminal();
    else
        showTerminal();
}

QSize AutoTerminalWidget::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    const QMargins margins = layout()->contentsMargins();
    hint.setWidth(qMax(hint.width(), m_terminalWidget->sizeHint().width() + margins.left() + margins.right()));
    return hint;
}

QSize AutoTerminalWidget::minimumSizeHint() const
{
    QSize hint = QWidget::minimumSizeHint();
    const QMargins margins = layout()->contentsMargins();
    hint.setWidth(
        qMax(hint.width(), m_terminalWidget->minimumSizeHint().width() + margins.left() + margins.right()));
    return hint;
}

#include "moc_autoterminalwidget.cpp"
