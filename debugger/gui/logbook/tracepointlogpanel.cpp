/*
 * Puts the tracepoint table above a filter line and turns what is typed there into the filter's
 * expression. Each edit restarts a single-shot timer, and only its timeout runs updateFilter(), so
 * a burst of typing refilters the table once.
 */
#include "debugger/gui/logbook/tracepointlogpanel.h"

#include "debugger/gui/logbook/tracepointlogview.h"
#include "debugger/gui/logbook/tracepointtextfilter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegExp>
#include <QVBoxLayout>

TracepointLogPanel::TracepointLogPanel(QWidget *parent, TracepointLogView *view, TracepointTextFilter *filter)
    : QWidget(parent), m_view(view), m_filter(filter)
{
    m_timer.setInterval(500);
    m_timer.setSingleShot(true);
    m_lineEdit = new QLineEdit(this);
    m_label = new QLabel(tr("Only show lines containing: "), this);
    connect(m_lineEdit, &QLineEdit::textChanged, &m_timer, qOverload<>(&QTimer::start));
    connect(&m_timer, &QTimer::timeout, this, &TracepointLogPanel::updateFilter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The panel takes over the view it was given and, as its parent, deletes it.
    view->setParent(this);
    layout->addWidget(view, 1);
    auto *row = new QHBoxLayout;
    row->addWidget(m_label);
    row->addWidget(m_lineEdit, 1);
    layout->addLayout(row);
}

TracepointLogPanel::~TracepointLogPanel() = default;

QString TracepointLogPanel::filterPattern(const QString &text)
{
    // Escaping makes typed operators literal: "a.b" becomes \ba\.b\b, which finds "a.b" but
    // neither "axb" nor "aa.b".
    return QStringLiteral("\\b%0\\b").arg(QRegExp::escape(text));
}

void TracepointLogPanel::updateFilter()
{
    if (!m_filter)
        return;
    const QString text = m_lineEdit->text();
    // An empty line clears the expression instead of leaving two bare word boundaries to match.
    if (text.isEmpty())
        m_filter->setFilterFixedString(QString());
    else
        m_filter->setFilterRegExp(QRegExp(filterPattern(text), Qt::CaseSensitive, QRegExp::RegExp));
}
