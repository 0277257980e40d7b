/*
 * Builds the warning box for a failed attach and decides whether a user gets to see it.
 * showAttachFailedError() makes the box in either case, since the box holds the message: an
 * interactive run shows it modally, any other run turns its text into plain text and logs it.
 * buttonClicked() tells the two buttons apart by role.
 */
#include "gui/attachfailederror.h"

#include "common/texthelpers.h"
#include "config/argparser.h"
#include "config/morvanetool.h"
#include "gui/logbookevent.h"
#include "gui/maingui.h"
#include "gui/mainwindow.h"
#include "gui/morvanetoolwithlogic.h"
#include "gui/offlinesupport.h"

#include <QAbstractButton>
#include <QMetaObject>
#include <QTextDocument>

AttachFailedError::AttachFailedError(QWidget *parent, const QString &host) : QMessageBox(parent)
{
    setModal(true);
    setIcon(QMessageBox::Warning);
    setWindowTitle(tr("Cannot connect to remote process"));
    const QString product = MorvaneTool::currentProductName();
    // The host is escaped because the text is HTML. Both values go into one arg() call, so a "%2"
    // inside the first is not replaced by the second.
    setText(tr("<p>%1 could not attach to processes on <tt>%2</tt>.</p><p>To debug your program, %1 needs to "
               "attach to a process on this node.</p><p>Please check the documentation for more information on "
               "connecting to remote hosts.</p>")
                .arg(product, htmlEscape(host, true)));
    setStandardButtons(QMessageBox::Ok | QMessageBox::Help);
    connect(this, &QMessageBox::buttonClicked, this, &AttachFailedError::buttonClicked);
}

void AttachFailedError::buttonClicked(QAbstractButton *button)
{
    switch (buttonRole(button)) {
    case QMessageBox::AcceptRole:
        close();
        break;
    case QMessageBox::HelpRole: {
        MorvaneToolWithLogic *tool = MorvaneToolWithLogic::current();
        // Without a current tool or a main GUI no guide opens. The call is queued, so it runs from
        // the event loop and not inside this click handler.
        if (MainGUI *gui = tool ? tool->mainGUI() : nullptr)
            QMetaObject::invokeMethod(gui, &MainGUI::assistantUserGuide, Qt::QueuedConnection);
        break;
    }
    default:
        qWarning("AttachFailedError: Unrecognised button role");
        break;
    }
}

void showAttachFailedError(const QString &host)
{
    AttachFailedError box(MainWindow::instance(), host);
    const ArgParser *parser = ArgParser::instance();
    // A missing parser counts as a run without a user.
    if (parser && parser->isInteractive()) {
        box.exec();
        return;
    }
    QString text = box.text();
    if (Qt::mightBeRichText(text)) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    const LogMessage message(LogMessage::Info, text);
    OfflineSupport::log(&message);
}

#include "moc_attachfailederror.cpp"
