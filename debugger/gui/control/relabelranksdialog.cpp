/*
 * Lays out the question in the constructor and turns each of the three answer buttons into a
 * recorded choice. Their slots all go through choose(), which stores the value and accepts the
 * dialog, so the owner reads the choice once the dialog has finished. Help takes another path: it
 * emits a help page for the owner to open and leaves the dialog up.
 */
#include "debugger/gui/control/relabelranksdialog.h"

#include "debugger/gui/nomenclature/nomenclature.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

RelabelRanksDialog::RelabelRanksDialog(const QString &expression, QWidget *parent)
    : QDialog(parent), m_expression(expression)
{
    setObjectName(QStringLiteral("RelabelRanksDialog"));
    resize(723, 212);
    const QString ranks = Nomenclature::ranksTerm(false, true, false, true);
    const QString processes = Nomenclature::processesTerm(false, true, false, true);
    setWindowTitle(tr("Relabel %0").arg(Nomenclature::ranksTerm(true, true, false, true)));

    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(18);
    // The layout holds the dialog at the layout's own size hint, so the user cannot resize it, and
    // its size follows from the text and buttons rather than from resize().
    outer->setSizeConstraint(QLayout::SetFixedSize);
    const QMargins margins = outer->contentsMargins();
    outer->setContentsMargins(margins.left(), 9, margins.right(), 18);

    auto *firstRow = new QHBoxLayout;
    firstRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    firstRow->setSpacing(0);
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("iconLabel"));
    icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    icon->setPixmap(QPixmap(QStringLiteral(":/ranks/ranks.png")));
    firstRow->addWidget(icon);
    auto *textColumn = new QVBoxLayout;
    textColumn->setObjectName(QStringLiteral("verticalLayout"));
    textColumn->addItem(new QSpacerItem(20, 9, QSizePolicy::Minimum, QSizePolicy::Fixed));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The three-argument arg() fills the lowest marker first: %0 takes the term for ranks, %1 the
    // one for processes and %2 the expression. All are replaced in one pass, so a percent sign and
    // digit inside the expression stay as they are, which chained calls would not ensure.
    m_label->setText(tr("In the previous session you chose new %0 for the %1 using the expression:\n%2\n\nYou can "
                        "relabel the %1 now using the same expression this session, or leave them as they are.\n\n"
                        "You may have to run your program a bit before the expression is valid. You can use the "
                        "Cross-Process Comparison window to relabel the %0 at any point and your previous groups, "
                        "breakpoints, etc. will be restored.")
                         .arg(ranks, processes, expression.isEmpty() ? tr("<unknown>") : expression));
    textColumn->addWidget(m_label);
    firstRow->addLayout(textColumn);
    outer->addLayout(firstRow);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    auto addButton = [&](const char *name, const QString &text) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(QString::fromLatin1(name));
        // QDialog makes its push buttons auto-default; this is switched off so that no button here
        // becomes the one Enter presses.
        button->setAutoDefault(false);
        buttons->addWidget(button);
        return button;
    };
    QPushButton *help = addButton("helpPushButton", tr("&Help"));
    help->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_auto = addButton("autoPushButton", tr("&Relabel using the\nsame expression"));
    m_auto->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    QPushButton *cpc = addButton("cpcPushButton", tr("&Open the Cross-Process\nComparison Window"));
    QPushButton *ignore = addButton("ignorePushButton", tr("&Leave the %0\nas they are").arg(ranks));
    for (QPushButton *button : {m_auto, cpc, ignore})
        button->setMinimumWidth(200);
    // Without a recorded expression there is nothing to apply again, so only the other answers can
    // be picked, and the text calls the expression unknown.
    m_auto->setEnabled(!expression.isEmpty());
    outer->addLayout(buttons);
    connect(m_auto, &QAbstractButton::clicked, this, &RelabelRanksDialog::relabelSame);
    connect(cpc, &QAbstractButton::clicked, this, &RelabelRanksDialog::openComparison);
    connect(ignore, &QAbstractButton::clicked, this, &RelabelRanksDialog::leaveRanks);
    connect(help, &QAbstractButton::clicked, this, &RelabelRanksDialog::showHelp);
}

void RelabelRanksDialog::choose(int choice)
{
    // Stored before accept(), since accept() ends the dialog and tells its listeners, who may read
    // the choice at once. Closing the dialog with Escape or its title bar does not come here, so
    // the choice then stays LeaveRanks.
    m_choice = choice;
    accept();
}

void RelabelRanksDialog::relabelSame()
{
    choose(RelabelSame);
}

void RelabelRanksDialog::openComparison()
{
    choose(OpenComparison);
}

void RelabelRanksDialog::leaveRanks()
{
    choose(LeaveRanks);
}

void RelabelRanksDialog::showHelp()
{
    emit launchAssistant(QStringLiteral("kyr/variables_and_data/assign_mpi_ranks.html#assign-mpi-ranks"));
}
