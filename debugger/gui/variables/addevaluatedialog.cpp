#include "debugger/gui/variables/addevaluatedialog.h"

#include "ui_addevaluatedialog.h"

#include <QEvent>
#include <QPushButton>

AddEvaluateDialog::AddEvaluateDialog(QWidget *parent, const char *name)
    : FixedHeightDialog(parent), m_ui(std::make_unique<Ui::AddEvaluateDialog>())
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    m_ui->setupUi(this);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &AddEvaluateDialog::okClicked);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &AddEvaluateDialog::cancelClicked);
}

AddEvaluateDialog::~AddEvaluateDialog() = default;

QString AddEvaluateDialog::text() const
{
    return m_ui->expr->text();
}

void AddEvaluateDialog::cancelClicked()
{
    reject();
}

void AddEvaluateDialog::okClicked()
{
    const QString expression = m_ui->expr->text();
    if (!expression.isEmpty()) {
        if (m_target.isValid())
            emit editExpr(m_target, expression);
        else
            emit addExpr(expression);
    }
    m_target = QPersistentModelIndex();
    accept();
}

void AddEvaluateDialog::prepare(const QModelIndex &target)
{
    m_target = target;
    if (m_target.isValid())
        m_ui->expr->setText(target.sibling(target.row(), 0).data(Qt::EditRole).toString());
    m_ui->expr->selectAll();
}

void AddEvaluateDialog::setPrompt(const QString &s)
{
    m_ui->TextLabel1->setText(s);
}

void AddEvaluateDialog::setText(const QString &s)
{
    m_ui->expr->setText(s);
}

void AddEvaluateDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        m_ui->TextLabel1->setText(tr("E&nter expression to add:"));
    FixedHeightDialog::changeEvent(event);
}
