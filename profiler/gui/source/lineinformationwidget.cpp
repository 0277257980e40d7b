#include "profiler/gui/source/lineinformationwidget.h"

#include "libs/util/pathstring.h"
#include "profiler/gui/profilerdataselection.h"

#include <QLabel>

#include <algorithm>
#include <QVBoxLayout>

LineInformationWidget::LineInformationWidget(QWidget *mainWindow) : QDockWidget(mainWindow)
{
    setObjectName(QStringLiteral("LineInformationWidget"));
    setWindowTitle(tr("Time spent on selected lines"));
    setFeatures(DockWidgetClosable | DockWidgetMovable | DockWidgetFloatable);
    setMinimumWidth(250);
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    m_lines = new QLabel(tr("Select a line in the code viewer to see where its time went."), body);
    m_lines->setWordWrap(true);
    m_regionsNote = new QLabel(tr("Time in regions is not included."), body);
    m_regionsNote->setVisible(false);
    layout->addWidget(m_lines);
    layout->addWidget(m_regionsNote);
    layout->addStretch(1);
    setWidget(body);
}

LineInformationWidget::~LineInformationWidget() = default;

QString LineInformationWidget::linesText() const
{
    return m_lines->text();
}

bool LineInformationWidget::isRegionsNotIncludedMessageVisible() const
{
    return !m_regionsNote->isHidden();
}

void LineInformationWidget::setProfile(ProfilerDataSelection *selection, bool allSamplesSelected)
{
    Q_UNUSED(allSamplesSelected);
    m_selection = selection;
}

void LineInformationWidget::setRegionsNotIncludedMessageVisible(bool visible)
{
    m_regionsNote->setVisible(visible);
}

void LineInformationWidget::setLines(const QString &debugPath, int firstLine, int lastLine)
{
    if (debugPath.isEmpty() || firstLine < 1) {
        m_lines->setText(tr("Select a line in the code viewer to see where its time went."));
        return;
    }
    lastLine = std::max(firstLine, lastLine);
    const QString file = PathString::fileNameOf(debugPath);
    if (firstLine == lastLine)
        m_lines->setText(tr("%1, line %2").arg(file).arg(firstLine));
    else
        m_lines->setText(tr("%1, lines %2-%3").arg(file).arg(firstLine).arg(lastLine));
}
