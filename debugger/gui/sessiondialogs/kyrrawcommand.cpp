/*
 * Dock panel that sends raw text to the focused processes and shows what each one answered.
 * sendCommand pauses the focus, records the command and sends it; replies come in separately
 * through commandOutput, which files them by rank. A short timer then refreshes the rank selector,
 * and the selector's value decides which rank's output is drawn. The stored output is the source
 * for the view, which is rewritten in full on each draw.
 */
#include "debugger/gui/sessiondialogs/kyrrawcommand.h"

#include "debugger/gui/control/pausequery.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "debugger/model/vsystem2.h"
#include "gui/elidedlabel.h"
#include "gui/morphable.h"
#include "gui/processspinbox.h"
#include "protocol/replies/rawoutputresponse.h"

#include <QComboBox>
#include <QCompleter>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <memory>

KyrRawCommand::KyrRawCommand(QWidget *parent) : QDockWidget(parent)
{
    setWindowTitle(tr("Raw Command"));
    // Left untranslated, since QMainWindow identifies docks by object name when it saves and
    // restores their state.
    setObjectName(QStringLiteral("Raw Command"));
    buildLayout();
    // Needs the label made in buildLayout, and puts the panel into its "No command sent" state.
    setCommandText(QString(), QString());
    mSelectTimer.setSingleShot(true);
    connect(&mSelectTimer, &QTimer::timeout, this, &KyrRawCommand::updateOutputSelect);
    mCommandBox->setFocus();
    resize(sizeHint().width(), minimumSizeHint().height() + 150);
    // The selector stays hidden until a command goes to more than one process.
    mSelectorRow->hide();
}

KyrRawCommand::~KyrRawCommand() = default;

void KyrRawCommand::buildLayout()
{
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);

    auto *commandRow = new QHBoxLayout();
    commandRow->addWidget(new QLabel(tr("Command: "), content));
    mCommandBox = new QComboBox(content);
    mCommandBox->setEditable(true);
    // Takes the place of the completer an editable box brings along, which ignores case.
    auto *completer = new QCompleter(mCommandBox->model(), mCommandBox);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    completer->setWrapAround(false);
    mCommandBox->setCompleter(completer);
    // Lets a repeated command enter the history again; otherwise the box would not insert a text
    // it already holds.
    mCommandBox->setDuplicatesEnabled(true);
    mCommandBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Puts the newest command at index 0, the position sendCommand checks.
    mCommandBox->setInsertPolicy(QComboBox::InsertAtTop);
    commandRow->addWidget(mCommandBox);
    mSendButton = new QPushButton(tr("Send"), content);
    mSendButton->setDefault(true);
    commandRow->addWidget(mSendButton);
    layout->addLayout(commandRow);

    auto *line = new QFrame(content);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    mCommandSentLabel = new ElidedLabel(content);
    layout->addWidget(mCommandSentLabel);

    mSelectorRow = new QWidget(content);
    auto *selectorLayout = new QHBoxLayout(mSelectorRow);
    selectorLayout->setContentsMargins(0, 0, 0, 0);
    selectorLayout->addWidget(new QLabel(tr("Output For Process: "), mSelectorRow));
    mProcessSelector = new ProcessSpinBox(mSelectorRow);
    selectorLayout->addWidget(mProcessSelector);
    selectorLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addWidget(mSelectorRow);

    mOutputView = new QPlainTextEdit(content);
    mOutputView->setMinimumSize(300, 20);
    mOutputView->setReadOnly(true);
    // The view is rewritten for each display, so an undo history would just grow.
    mOutputView->setUndoRedoEnabled(false);
    mOutputView->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    mOutputView->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(mOutputView);
    setWidget(content);

    // Slots run in the order they were connected. The box attached its own Return handler when it
    // became editable, so the history is updated before sendCommand runs.
    connect(mCommandBox->lineEdit(), &QLineEdit::returnPressed, this, &KyrRawCommand::sendCommand);
    connect(mSendButton, &QPushButton::clicked, this, &KyrRawCommand::sendCommand);
    connect(mProcessSelector, QOverload<int>::of(&QSpinBox::valueChanged), this, &KyrRawCommand::displayOutput);
    connect(mOutputView, &QWidget::customContextMenuRequested, this, &KyrRawCommand::showOutputContextMenu);
}

QString KyrRawCommand::targetName() const
{
    // With a non-zero focus mode the name is a process term and the current rank; otherwise it is
    // the current group's name, or empty without a group.
    if (Morphable::focusMode() != 0)
        return QStringLiteral("%1 %2")
            .arg(Nomenclature::processesTerm(false, false, false, true))
            .arg(currentProcessRank());
    VProcessGroup *group = VProcessGroup::current();
    return group ? group->name() : QString();
}

void KyrRawCommand::sendCommand()
{
    const QString text = mCommandBox->currentText();
    if (text.isEmpty())
        return;
    // The box puts a command into its history when its line reports
    // Return, which has happened already unless the first item is not this
    // text: then the Return is made here, without sending twice.
    QLineEdit *edit = mCommandBox->lineEdit();
    if (!(mCommandBox->currentIndex() == 0 && mCommandBox->itemText(0) == text)) {
        // Disconnected around the signal because the emitted Return would otherwise call this
        // method again and send the text twice.
        disconnect(edit, &QLineEdit::returnPressed, this, &KyrRawCommand::sendCommand);
        emit edit->returnPressed();
        connect(edit, &QLineEdit::returnPressed, this, &KyrRawCommand::sendCommand);
    }
    VSystem2 *system = VSystem2::instance();
    // The targets are fixed before the pause query, so the command goes to the processes in focus
    // when it was entered.
    const ProcessSet target = system ? system->focusProcesses() : ProcessSet();
    if (target.isEmpty())
        return;
    // The line is emptied even if the pause is then refused; the text stays available in the
    // history.
    mCommandBox->clearEditText();
    PauseQuery query(this);
    if (!query.pauseForFocus())
        return;
    // Must precede the sending, because commandOutput prints the recorded command above the reply.
    setCommandText(targetName(), text);
    VProcess::sendRawInput(target, text, nullptr);
    mSelectorRow->setVisible(target.size() > 1);
}

void KyrRawCommand::setCommandText(const QString &processOrGroupName, const QString &command)
{
    mLastCommand = command;
    if (!processOrGroupName.isEmpty()) {
        mCommandSentLabel->setText(tr("Command sent to %1: %2").arg(processOrGroupName, command));
        // The label may shorten a long command, so the tooltip carries it in full.
        mCommandSentLabel->setToolTip(command);
    } else {
        mCommandSentLabel->setText(tr("No command sent"));
        mCommandSentLabel->setToolTip(QString());
    }
}

void KyrRawCommand::commandOutput(RawOutputResponse *outputResponse)
{
    if (!outputResponse)
        return;
    const ProcessSet ranks = outputResponse->processes();
    // Each reply starts with an echo of the last command, so the stored output reads like a
    // session. Lines from the error channel get the error colour; an invalid QColor leaves the
    // others uncoloured.
    QList<OutputFragment> fragments{{mLastCommand + QLatin1Char('\n'), echoColour()}};
    for (const RawOutputLine &line : outputResponse->lines())
        fragments.append({line.text, line.channel == QLatin1String("error") ? errorColour() : QColor()});
    mOutput.append(ranks, fragments);
    // Restarting the timer gathers replies that arrive close together: replies at 0, 150 and 300
    // ms cause a single refresh at 500 ms.
    mSelectTimer.start(200);
    mCommandBox->setFocus();
}

void KyrRawCommand::updateOutputSelect()
{
    const int before = mProcessSelector->value();
    mProcessSelector->setRanks(mOutput.ranks());
    const int current = currentProcessRank();
    if (mOutput.contains(current))
        mProcessSelector->setValue(current);
    // The spin box signals just changes of value. If the same rank is still selected, its new
    // output has to be drawn by an explicit call.
    if (mProcessSelector->value() == before)
        displayOutput(before);
}

void KyrRawCommand::displayOutput(int rank)
{
    mOutputView->clear();
    // textCursor() returns a copy, so the moved cursor has to be set back on the view before it
    // can be scrolled to.
    QTextCursor cursor = mOutputView->textCursor();
    mOutput.writeTo(mOutputView, cursor, rank);
    cursor.movePosition(QTextCursor::End);
    mOutputView->setTextCursor(cursor);
    mOutputView->ensureCursorVisible();
}

void KyrRawCommand::disable()
{
    setDisabled(true);
}

void KyrRawCommand::setCommand(const QString &cmd)
{
    // Fills in the command line without sending it.
    mCommandBox->setEditText(cmd);
}

void KyrRawCommand::clear()
{
    mCommandBox->clearEditText();
    setCommandText(QString(), QString());
    mProcessSelector->setRanks(ProcessSet());
    // Comes after setRanks, since a change of value there redraws from output that is still
    // stored; clearing the view first could leave that text showing.
    mOutputView->clear();
    mOutput.clear();
}

QString KyrRawCommand::getOutput() const
{
    return mOutputView->toPlainText();
}

void KyrRawCommand::selectCurrentProcess()
{
    const int current = currentProcessRank();
    // The selection stays where it is when the current process has no entry in the selector.
    if (mProcessSelector->ranks().contains(current))
        mProcessSelector->setValue(current);
}

void KyrRawCommand::showOutputContextMenu(const QPoint &p)
{
    // The standard menu belongs to the caller, and exec() returns after it closes, so it can be
    // released at the end of this method.
    std::unique_ptr<QMenu> menu(mOutputView->createStandardContextMenu());
    menu->addSeparator();
    menu->addAction(tr("Clear"), this, &KyrRawCommand::clear);
    menu->exec(mOutputView->mapToGlobal(p));
}

#include "moc_kyrrawcommand.cpp"
