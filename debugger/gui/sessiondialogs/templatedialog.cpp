#include "debugger/gui/sessiondialogs/templatedialog.h"

#include "debugger/gui/sessiondialogs/templatewidget.h"
#include "gui/windowgrowth.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TemplateDialog::TemplateDialog(QWidget *parent, const char *name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
    setWindowTitle(tr("Queue Parameters"));
    setSizeGripEnabled(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(6);
    m_form = new TemplateWidget(this);
    m_form->setExcludedTags(QStringList());
    layout->addWidget(m_form);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    buttons->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setAutoDefault(true);
    ok->setDefault(true);
    buttons->addWidget(ok);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(true);
    cancel->setShortcut(QKeySequence(tr("Esc")));
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(QSize(400, 320).expandedTo(minimumSizeHint()));
}

bool TemplateDialog::loadTemplate(const QString &path)
{
    const bool loaded = m_form->loadTemplate(path);
    putButtonsAfterTheFields();
    fitToFields();
    return loaded;
}

// The template's fields are made after the buttons: Tab goes down the
// fields first, as they stand, and then to OK and Cancel; the list of
// fields itself, a frame around them, is no Tab stop.
void TemplateDialog::putButtonsAfterTheFields()
{
    m_form->setFocusPolicy(Qt::NoFocus);
    QWidget *fields = m_form->widget();
    QWidget *last = nullptr;
    for (QWidget *widget = nextInFocusChain(); widget != this; widget = widget->nextInFocusChain()) {
        if (fields->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus))
            last = widget;
    }
    auto *ok = findChild<QPushButton *>(QStringLiteral("okButton"), Qt::FindDirectChildrenOnly);
    auto *cancel = findChild<QPushButton *>(QStringLiteral("cancelButton"), Qt::FindDirectChildrenOnly);
    if (!last || !ok || !cancel)
        return;
    QWidget::setTabOrder(last, ok);
    QWidget::setTabOrder(ok, cancel);
}

// The dialog shows every field without scrolling, as far as the screen lets
// it, and is no taller than they are: at least 400 wide, and high enough for
// the fields and the buttons.
void TemplateDialog::fitToFields()
{
    layout()->activate();
    QWidget *fields = m_form->widget();
    if (!fields)
        return;
    const int frame = 2 * m_form->frameWidth();
    const QSize around = sizeHint() - m_form->sizeHint();
    QSize wanted = fields->sizeHint() + QSize(frame, frame) + around;
    wanted.setWidth(qMax(400, wanted.width()));
    resize(wanted.boundedTo(screenRoom(this)).expandedTo(minimumSizeHint()));
}

void TemplateDialog::setValues(const QMap<QString, QString> &values)
{
    m_form->setValues(values);
}

void TemplateDialog::focusField(const QString &tag)
{
    m_form->focusField(tag);
}

QMap<QString, QString> TemplateDialog::values() const
{
    return m_form->values();
}
