/*
 * Builds the line-number form in code and runs the dialog around it. The constructor sets up the
 * form and then puts the caller's title and button text over the form's own. showAndRaise() opens
 * the dialog without waiting, and goClicked() checks the field and answers through the gotoLine()
 * signal.
 */
#include "gui/sourceviews/gotoline.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

void Ui::GotoLine::setupUi(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("GotoLine"));
    dialog->resize(257, 90);
    dialog->setMaximumSize(32767, 100);
    dialog->setSizeGripEnabled(false);
    vboxLayout = new QVBoxLayout(dialog);
    vboxLayout->setSpacing(6);
    vboxLayout->setContentsMargins(11, 11, 11, 11);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    // Made without a parent; addLayout() below hands it to the outer layout.
    hboxLayout = new QHBoxLayout;
    hboxLayout->setSpacing(6);
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    textLabel1 = new QLabel(dialog);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    textLabel1->setWordWrap(false);
    hboxLayout->addWidget(textLabel1);
    lineEdit = new QLineEdit(dialog);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    hboxLayout->addWidget(lineEdit);
    vboxLayout->addLayout(hboxLayout);
    hboxLayout1 = new QHBoxLayout;
    hboxLayout1->setSpacing(6);
    hboxLayout1->setObjectName(QStringLiteral("hboxLayout1"));
    // The expanding spacer takes the spare width and pushes both buttons to the right.
    spacer = new QSpacerItem(156, 21, QSizePolicy::Expanding, QSizePolicy::Minimum);
    hboxLayout1->addItem(spacer);
    goButton = new QPushButton(dialog);
    goButton->setObjectName(QStringLiteral("goButton"));
    hboxLayout1->addWidget(goButton);
    pushButton51 = new QPushButton(dialog);
    pushButton51->setObjectName(QStringLiteral("pushButton51"));
    hboxLayout1->addWidget(pushButton51);
    vboxLayout->addLayout(hboxLayout1);
    // As the label's buddy, the field gets the focus when the label's mnemonic, the L in "&Line
    // Number:", is pressed.
    textLabel1->setBuddy(lineEdit);
    retranslateUi(dialog);
    QObject::connect(pushButton51, &QPushButton::clicked, dialog, &QDialog::reject);
}

void Ui::GotoLine::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QApplication::translate("GotoLine", "Goto Line"));
    textLabel1->setText(QApplication::translate("GotoLine", "&Line Number:"));
    goButton->setText(QApplication::translate("GotoLine", "&Go"));
    // Set after the text, because setText() replaces a button's shortcut with the one its
    // ampersand gives.
    goButton->setShortcut(QKeySequence(QApplication::translate("GotoLine", "Alt+G")));
    pushButton51->setText(QApplication::translate("GotoLine", "&Cancel"));
    pushButton51->setShortcut(QKeySequence(QApplication::translate("GotoLine", "Alt+C")));
}

GotoLine::GotoLine(QWidget *parent, const char *name, const QString &title, const QString &buttonText)
    : FixedHeightDialog(parent)
{
    setObjectName(QString::fromLatin1(name));
    setModal(true);
    setupUi(this);
    connect(goButton, &QPushButton::clicked, this, &GotoLine::goClicked);
    // Has to follow setupUi(), whose retranslateUi() call writes the form's default title and
    // button text.
    setWindowTitle(title);
    goButton->setText(buttonText);
}

GotoLine::~GotoLine() = default;

void GotoLine::showAndRaise(int line)
{
    if (line > 0)
        lineEdit->setText(QString::number(line));
    // Selected text is replaced by the first digit typed, so an earlier number need not be
    // deleted.
    lineEdit->selectAll();
    lineEdit->setFocus(Qt::OtherFocusReason);
    show();
    raise();
}

void GotoLine::clear()
{
    lineEdit->clear();
}

void GotoLine::goClicked()
{
    bool ok = false;
    // Base 10 is fixed, so "010" is 10 and "0x1F" is refused. Empty text and numbers too large for
    // an int also leave ok false; 0 passes the check below and is emitted.
    const int line = lineEdit->text().toInt(&ok, 10);
    if (ok && line >= 0) {
        // Hidden before the signal, so the modal dialog no longer blocks the other windows while
        // receivers act on the line.
        hide();
        emit gotoLine(line);
        return;
    }
    QApplication::beep();
    lineEdit->selectAll();
}

void GotoLine::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi(this);
    QWidget::changeEvent(event);
}
