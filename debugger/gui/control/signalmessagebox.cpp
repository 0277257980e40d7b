#include "debugger/gui/control/signalmessagebox.h"

#include "debugger/model/vprocess.h"
#include "gui/logbookevent.h"
#include "gui/offlinesupport.h"

#include <QLabel>
#include <QList>
#include <QPushButton>

namespace {

// The open boxes in the order they were shown.
QList<QPointer<SignalMessageBox>> &openBoxes()
{
    static QList<QPointer<SignalMessageBox>> boxes;
    return boxes;
}

// The logbook's message kind of a stop record.
constexpr int StopMessageKind = 9;

} // namespace

SignalMessageBox::SignalMessageBox(QWidget *parent, const char *objectName) : QMessageBox(parent)
{
    if (objectName)
        setObjectName(QString::fromLatin1(objectName));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Program Stopped"));
    if (auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        label->setTextInteractionFlags(label->textInteractionFlags() | Qt::TextSelectableByMouse);
    mContinueButton = addButton(tr("&Continue"), QMessageBox::YesRole);
    connect(mContinueButton, &QPushButton::clicked, this, &SignalMessageBox::continueClicked);
    mPauseButton = addButton(tr("&Pause"), QMessageBox::NoRole);
    setDefaultButton(mPauseButton);
    setEscapeButton(mPauseButton);
}

void SignalMessageBox::showStopMessage(QWidget *parent, const ProcessSet &ranks, int thread, const QString &text,
                                       int kind, bool memoryErrorBox)
{
    Q_UNUSED(memoryErrorBox);
    LogMessage record(StopMessageKind, text);
    record.setRanks(ranks);
    OfflineSupport::log(&record);
    if (OfflineSupport::isOffline())
        return;
    auto *box = new SignalMessageBox(parent, nullptr);
    box->mRanks = ranks;
    box->mKind = kind;
    box->mThread = thread;
    box->setText(text);
    box->setModal(false);
    openBoxes().append(box);
    box->show();
}

void SignalMessageBox::report(QWidget *parent, const ProcessSet &ranks, int thread, const QString &text, int kind)
{
    LogStop stop(text, ranks);
    stop.setStopType(kind);
    report(parent, stop, thread, false);
}

void SignalMessageBox::report(QWidget *parent, const LogStop &stop, int thread, bool knownMemoryError)
{
    Q_UNUSED(knownMemoryError);
    LogStop record(stop);
    record.setThread(thread);
    OfflineSupport::log(&record);
    if (record.stopType() == LogStop::MemoryError)
        OfflineSupport::instance()->setEndSession(true);
    if (OfflineSupport::isOffline())
        return;
    auto *box = new SignalMessageBox(parent, nullptr);
    box->mRanks = record.ranks();
    box->mKind = record.stopType();
    box->mThread = thread;
    box->setText(record.text());
    box->setModal(false);
    openBoxes().append(box);
    box->show();
}

QString SignalMessageBox::currentText()
{
    QList<QPointer<SignalMessageBox>> &boxes = openBoxes();
    boxes.removeAll(QPointer<SignalMessageBox>());
    for (int i = boxes.size() - 1; i >= 0; --i)
        if (boxes.at(i)->isVisible())
            return boxes.at(i)->text();
    return QString();
}

void SignalMessageBox::continueClicked()
{
    VProcess::playProcesses(VProcess::pausedSubset(mRanks), true);
}
