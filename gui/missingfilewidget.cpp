/*
 * Shows the path of a source file that was not found, with buttons to look for it and to get help.
 * The panel acts on nothing itself: a chosen file, a help page and the mouse's back and forward
 * buttons all leave it as signals, and the receivers do the work. The constructor builds the form
 * first and then fits the path field to the given path; that same path later supplies the starting
 * folder and file name for the file chooser.
 */
#include "gui/missingfilewidget.h"

#include "config/morvanetool.h"
#include "libs/util-gui/filedialog.h"
#include "libs/util/pathstring.h"
#include "portal/portal.h"
#include "portal/remotefileinfo.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Each tool's guide has its own page on the banner: the profiler's names
// the profiler's ways of finding a profile's sources.
const char debuggerHelpPage[] = "kyr/source_code/finding_lost_source_files.html#finding-lost-source-files";
const char profilerHelpPage[] = "orq/source_code/finding_lost_source_files.html#finding-lost-source-files";

} // namespace

MissingFileWidget::MissingFileWidget(const QString &debugPath, QWidget *parent)
    : QFrame(parent), m_debugPath(debugPath)
{
    // Creates the path field, so it has to come before the lines below that use it.
    buildForm();
    setBackgroundRole(QPalette::Base);
    QPalette palette = m_fileLineEdit->palette();
    // The read-only field takes the button colour as its background, so it does not look like an
    // input. All three colour groups are set, or the colour would change when the window loses
    // focus or the field is disabled.
    const QBrush button = palette.brush(QPalette::Button);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setBrush(group, QPalette::Base, button);
    m_fileLineEdit->setPalette(palette);
    // Caps the field at the width of its text plus 50 pixels for frame and margins: a path 300
    // pixels wide gives at most 350. Without the cap the field's stretch would push the Browse
    // button away to the right edge.
    m_fileLineEdit->setMaximumWidth(QFontMetrics(m_fileLineEdit->font()).horizontalAdvance(debugPath) + 50);
    m_fileLineEdit->setText(debugPath);
}

MissingFileWidget::~MissingFileWidget() = default;

void MissingFileWidget::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MissingFileWidget"));
    resize(591, 312);
    setWindowTitle(tr("Form"));
    auto *vertical = new QVBoxLayout(this);
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    m_label = new QLabel(tr("A source file could not be found in its original location: "), this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setWordWrap(true);
    vertical->addWidget(m_label);

    auto *first = new QHBoxLayout;
    first->setObjectName(QStringLiteral("horizontalLayout"));
    m_fileLineEdit = new QLineEdit(this);
    m_fileLineEdit->setObjectName(QStringLiteral("fileLineEdit"));
    m_fileLineEdit->setReadOnly(true);
    // The keyboard can reach the field, for instance to copy the path, but a click does not move
    // the focus to it.
    m_fileLineEdit->setFocusPolicy(Qt::TabFocus);
    m_fileLineEdit->setMouseTracking(false);
    m_fileLineEdit->setAcceptDrops(false);
    first->addWidget(m_fileLineEdit, 1);
    m_browsePushButton = new QPushButton(tr("&Browse..."), this);
    m_browsePushButton->setObjectName(QStringLiteral("browsePushButton"));
    first->addWidget(m_browsePushButton);
    // Takes up the width that the capped field leaves over, which keeps the Browse button next to
    // the path.
    first->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    vertical->addLayout(first);

    auto *second = new QHBoxLayout;
    second->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_helpPushButton = new QPushButton(tr("&Help"), this);
    m_helpPushButton->setObjectName(QStringLiteral("helpPushButton"));
    second->addWidget(m_helpPushButton);
    second->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    vertical->addLayout(second);
    // Absorbs the spare height, so the rows stay together at the top.
    vertical->addItem(new QSpacerItem(20, 102, QSizePolicy::Minimum, QSizePolicy::Expanding));
    connect(m_browsePushButton, &QPushButton::clicked, this, &MissingFileWidget::browseForFile);
    connect(m_helpPushButton, &QPushButton::clicked, this, &MissingFileWidget::showHelp);
}

// Back and forward presses are accepted here and therefore do not travel on to the parent widget,
// which might handle them a second time. Other buttons get the normal QFrame treatment.
void MissingFileWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::BackButton) {
        emit goBackInNavigationHistory();
        event->accept();
        return;
    }
    if (event->button() == Qt::ForwardButton) {
        emit goForwardInNavigationHistory();
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void MissingFileWidget::browseForFile()
{
    const PathString path(m_debugPath);
    const QString fileName = path.fileName();
    // The debug path may name a folder that does not exist where the search takes place. It is
    // kept as the starting folder only if the active portal reports it as a directory; otherwise
    // the chooser gets an empty one along with the file name.
    QString directory = path.path();
    if (!directory.isEmpty()) {
        Portal *portal = Portal::activePortal();
        const RemoteFileInfo info = portal ? portal->getFileInfo(directory) : RemoteFileInfo();
        if (!info.isDir)
            directory.clear();
    }
    const QString chosen = FileDialog::getSourceCodeFileName(this, tr("Missing Source File %0").arg(fileName),
                                                             directory, fileName);
    // A null string counts as no choice: nothing is emitted and the panel stays as it is.
    if (!chosen.isNull())
        emit localPathSelected(chosen);
}

void MissingFileWidget::showHelp()
{
    const MorvaneTool *tool = MorvaneTool::current();
    // Without a current tool the debugger's page is used.
    emit launchAssistant(QLatin1String(tool && tool->isProfiler() ? profilerHelpPage : debuggerHelpPage));
}

#include "moc_missingfilewidget.cpp"
