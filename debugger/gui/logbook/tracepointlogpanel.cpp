#include "debugger/gui/logbook/tracepointlogpanel.h"

#include "debugger/gui/logbook/tracepointlogview.h"
#include "debugger/gui/logbook/tracepointtextfilter.h"

#include <QLineEdit>
#include <QVBoxLayout>

TracepointLogPanel::TracepointLogPanel(QWidget *parent, TracepointLogView *view, TracepointTextFilter *filter)
    : QWidget(parent), m_view(view), m_filter(filter)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *field = new QLineEdit(this);
    field->setPlaceholderText(tr("Filter"));
    field->setClearButtonEnabled(true);
    layout->addWidget(field);
    view->setParent(this);
    layout->addWidget(view, 1);
    connect(field, &QLineEdit::textChanged, this, [this](const QString &text) { m_filter->setPattern(text); });
}
