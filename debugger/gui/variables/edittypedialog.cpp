/*
 * Shows a type as editable text beside a choice of language, and turns the text back into a type
 * in newType(). The declaration style and the variable text have to be set first, since
 * setNewType() and setOriginalType() build their text from both. requestOriginalType() sends its
 * question with an action, and the answer reaches setOriginalType() later, when the user may
 * already have typed. The reset button compares the current text and language with the starting
 * point kept in m_initialText and m_languageIndexAtOpen.
 */
#include "debugger/gui/variables/edittypedialog.h"

#include "common/sourcelanguage.h"
#include "debugger/model/vprocess.h"
#include "gui/actoraction.h"
#include "protocol/replies/whatisresponse.h"

#include "ui_edittypedialog.h"

#include <QEvent>
#include <QPointer>
#include <QRegularExpression>

namespace {

const char editTypeHelpPage[] = "kyr/variables_and_data/viewing_array_data.html#view-array-data";

// The "get type" question of an open dialog.
class OriginalTypeAction : public ActorAction
{
public:
    explicit OriginalTypeAction(EditTypeDialog *dialog) : ActorAction(dialog), m_dialog(dialog) {}

    // A reply of another type fails the cast and leaves the dialog as it is. m_dialog turns null
    // when the dialog is destroyed.
    void handleResponse(Command *command, Response *response) override
    {
        ActorAction::handleResponse(command, response);
        auto *whatis = dynamic_cast<WhatisResponse *>(response);
        if (whatis && m_dialog)
            m_dialog->setOriginalType(whatis->type());
    }

private:
    QPointer<EditTypeDialog> m_dialog;
};

} // namespace

EditTypeDialog::EditTypeDialog(QWidget *parent, const QString &name)
    : FixedHeightDialog(parent), m_ui(new Ui::EditTypeDialog)
{
    m_ui->setupUi(this);
    connect(m_ui->buttonBox, &QDialogButtonBox::helpRequested, this, &EditTypeDialog::helpRequested);
    if (!name.isEmpty())
        setObjectName(name);
    fillLanguages();
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_ui->resetPushButton, &QPushButton::clicked, this, &EditTypeDialog::reset);
    connect(m_ui->newTypeLineEdit, &QLineEdit::textChanged, this, &EditTypeDialog::newTypeNameChanged);
    m_ui->newTypeLineEdit->setFocus();
}

EditTypeDialog::~EditTypeDialog() = default;

void EditTypeDialog::fillLanguages()
{
    m_ui->languageComboBox->clear();
    // LanguageAuto is added first and so has index 0, which reset() counts on.
    for (int language = LanguageAuto; language <= LanguageFortran; ++language)
        m_ui->languageComboBox->addItem(languageDisplayName(language), language);
}

void EditTypeDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        m_ui->newTypeLineEdit->clear();
        m_ui->oldTypeTextLabel->clear();
        m_ui->variableTextLabel->clear();
        fillLanguages();
    }
    FixedHeightDialog::changeEvent(event);
}

void EditTypeDialog::setVariableText(const QString &text)
{
    m_ui->variableTextLabel->setText(text);
}

void EditTypeDialog::setLanguageEnabled(bool enabled)
{
    const QString tip = enabled ? QString() : QStringLiteral("The language can only be set for top-level items in a view");
    // The casts give the list a single element type.
    for (QWidget *widget : {static_cast<QWidget *>(m_ui->languageComboBox), static_cast<QWidget *>(m_ui->textLabel1_2)}) {
        widget->setEnabled(enabled);
        widget->setToolTip(tip);
    }
}

void EditTypeDialog::setDeclarationStyle(bool on)
{
    m_declarationStyle = on;
}

void EditTypeDialog::setNewType(const QString &type)
{
    // Without an override the field starts with the original type, or empty if the answer has not
    // come; setOriginalType() fills it then.
    m_ui->newTypeLineEdit->setText(type.isEmpty() ? m_ui->oldTypeTextLabel->text() : declarationFor(type, m_ui->variableTextLabel->text()));
    m_initialText = m_ui->newTypeLineEdit->text();
    // textChanged fires inside setText(), while m_initialText still holds the old text, so the
    // button state is worked out again.
    newTypeNameChanged();
}

void EditTypeDialog::setOriginalType(const QString &type)
{
    m_originalDeclaration = declarationFor(type, m_ui->variableTextLabel->text());
    m_ui->oldTypeTextLabel->setText(m_originalDeclaration);
    // Text that is already in the field when the answer comes is kept.
    if (m_ui->newTypeLineEdit->text().isEmpty())
        m_ui->newTypeLineEdit->setText(m_originalDeclaration);
}

void EditTypeDialog::setLanguage(int language)
{
    // A language that the box does not list changes nothing. One that it lists becomes the new
    // starting point, so setting it this way does not enable the reset button.
    const int index = m_ui->languageComboBox->findText(languageDisplayName(language), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return;
    m_ui->languageComboBox->setCurrentIndex(index);
    m_languageIndexAtOpen = index;
    newTypeNameChanged();
}

QString EditTypeDialog::newType() const
{
    const QString text = m_ui->newTypeLineEdit->text();
    // Compared before the name is taken out, because in declaration style m_originalDeclaration
    // holds the name too.
    if (text == m_originalDeclaration)
        return QString();
    return typeFromDeclaration(text, m_ui->variableTextLabel->text());
}

int EditTypeDialog::language() const
{
    return languageFromDisplayName(m_ui->languageComboBox->currentText());
}

// The name goes before the first parenthesis if the type ends in one: "real(10)" and x give "real
// x(10)", with a space added after "real". Otherwise it goes last: "integer" gives "integer x".
QString EditTypeDialog::declarationFor(const QString &type, const QString &name) const
{
    if (!m_declarationStyle)
        return type;
    const int paren = type.indexOf(QLatin1Char('('));
    if (type.endsWith(QLatin1Char(')')) && paren >= 0) {
        QString head = type.left(paren);
        if (!head.endsWith(QLatin1Char(' ')))
            head += QLatin1Char(' ');
        return head + name + type.mid(paren);
    }
    return type + QLatin1Char(' ') + name;
}

QString EditTypeDialog::typeFromDeclaration(const QString &text, const QString &name) const
{
    if (!m_declarationStyle)
        return text;
    // Matches whole words, so for x the last letter of "max" is passed over, and escapes the name
    // so that its characters are taken literally. The first match is cut out: "real x(10)" becomes
    // "real (10)". Text without the name counts as a plain type.
    const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(name)));
    const QRegularExpressionMatch match = word.match(text);
    if (!match.hasMatch())
        return text;
    QString type = text;
    type.remove(match.capturedStart(), match.capturedLength());
    return type;
}

void EditTypeDialog::requestOriginalType(VProcess *process, const QString &expression)
{
    if (process)
        process->getType(expression, new OriginalTypeAction(this));
}

void EditTypeDialog::reset()
{
    m_ui->newTypeLineEdit->setText(m_ui->oldTypeTextLabel->text());
    setLanguage(LanguageAuto);
    // With the language back at its starting point, the button now depends on the text alone.
    m_languageIndexAtOpen = 0;
    newTypeNameChanged();
}

void EditTypeDialog::newTypeNameChanged()
{
    m_ui->resetPushButton->setEnabled(m_ui->newTypeLineEdit->text() != m_initialText
                                || m_ui->languageComboBox->currentIndex() != m_languageIndexAtOpen);
}

void EditTypeDialog::helpRequested()
{
    emit launchAssistant(QString::fromLatin1(editTypeHelpPage));
}
