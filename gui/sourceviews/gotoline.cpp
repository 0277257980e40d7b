#include "gui/sourceviews/gotoline.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

GotoLine::GotoLine(QWidget *parent, const QString &title, const QString &buttonText) : QDialog(parent)
{
    setObjectName(QStringLiteral("GotoLine"));
    setWindowTitle(title);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(tr("Line:"), this));
    mLine = new QSpinBox(this);
    mLine->setRange(0, 999999999);
    layout->addWidget(mLine, 1);
    mButton = new QPushButton(buttonText, this);
    mButton->setDefault(true);
    layout->addWidget(mButton);
    connect(mButton, &QPushButton::clicked, this, &GotoLine::go);
}

GotoLine::~GotoLine() = default;

void GotoLine::clear()
{
    mLine->setValue(0);
}

void GotoLine::showAndRaise(int line)
{
    if (line > 0)
        mLine->setValue(line);
    show();
    raise();
    activateWindow();
    mLine->setFocus(Qt::OtherFocusReason);
    mLine->selectAll();
}

void GotoLine::go()
{
    const int line = mLine->value();
    accept();
    if (line > 0)
        emit gotoLine(line);
}

#include "moc_gotoline.cpp"
