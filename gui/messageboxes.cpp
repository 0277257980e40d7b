/*
 * Offers two routes to a message box, and the named wrappers only choose icon, title and text
 * format for them. execMessageBox() blocks until the box is closed and returns its result, while
 * showMessageBox() leaves the box open and returns at once. Both get their box from buildBox(),
 * which also does the optional echo to standard error. Runs without a user are handled inside the
 * two routes, so callers need no check of their own.
 */
#include "gui/messageboxes.h"

#include "common/envswitches.h"
#include "common/texthelpers.h"
#include "config/morvanetool.h"
#include "gui/logbookevent.h"
#include "gui/offlinesupport.h"

#include <QPointer>
#include <QTextDocument>

#include <cstdio>

namespace {

// The caller has to dispose of the returned box: execMessageBox() deletes it after the run,
// showMessageBox() lets it delete itself on closing or deletes it after logging. A parent alone
// would keep every closed box until the parent dies.
QMessageBox *buildBox(QMessageBox::Icon icon, QWidget *parent, const QString &title, const QString &text,
                      const QString &details)
{
    QMessageBox *box = new QMessageBox(icon, title, text, QMessageBox::Ok, parent,
                                       Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    if (!details.isEmpty())
        box->setDetailedText(details);
    if (envIsEnabled(envSwitchName("ERRORS_TO_STDERR"))) {
        // The text goes out as given, markup included. The temporary byte arrays live until the
        // end of the statement, so the pointers stay valid for the call.
        std::fprintf(stderr, "[%s]\n%s\n", title.toLocal8Bit().constData(), text.toLocal8Bit().constData());
        std::fflush(stderr);
    }
    return box;
}

} // namespace

int execMessageBox(QMessageBox::Icon icon, QWidget *parent, const QString &title, const QString &text,
                   const QString &details, Qt::TextFormat format)
{
    // Guarded: the parent may be destroyed while the box runs, taking the
    // box with it.
    // A run without a display that no offline driver answers for (the
    // profiler's log conversion): nobody could answer the box, so its text
    // goes to the console and it counts as acknowledged.
    if (OfflineSupport::isWithoutDisplay() && !OfflineSupport::isOffline()) {
        // Automatic format follows Qt's own guess, so "<b>Failed</b>" is turned into plain text
        // here, while text passed as Qt::PlainText is printed unchanged even when it contains
        // tags.
        const QString shown = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text))
            ? htmlParagraphsToText(text)
            : text;
        std::fprintf(stderr, "[%s]\n%s\n", title.toLocal8Bit().constData(), shown.toLocal8Bit().constData());
        std::fflush(stderr);
        // Returning before buildBox() also keeps the message from being written to standard error
        // twice.
        return QMessageBox::Ok;
    }
    QPointer<QMessageBox> box = buildBox(icon, parent, title, text, details);
    box->setTextFormat(format);
    // Must be arranged before exec(), which does not return until the box has closed.
    OfflineSupport::autoAnswerDialog(box, QMessageBox::Ok, 500);
    // exec() runs a nested event loop, so other slots can run meanwhile, including one that
    // destroys the parent.
    const int result = box->exec();
    // If the parent has already taken the box along, the guarded pointer is null and the delete
    // does nothing.
    delete box.data();
    return result;
}

void showMessageBox(QMessageBox::Icon icon, QWidget *parent, const QString &title, const QString &text,
                    const QString &details)
{
    // The text format is not set on this route, so QMessageBox keeps its default, Qt::AutoText.
    QMessageBox *box = buildBox(icon, parent, title, text, details);
    if (!OfflineSupport::isOffline()) {
        // The box outlives this function, and nobody keeps a pointer to it, so it has to free
        // itself when closed.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
        return;
    }
    // The log entry is made from the box, which is why a box is built even though it is not shown,
    // and why it is deleted only after logging.
    const LogMessage message(box);
    OfflineSupport::log(&message);
    delete box;
}

int criticalBox(QWidget *parent, const QString &title, const QString &text, const QString &details)
{
    return execMessageBox(QMessageBox::Critical, parent, title, text, details, Qt::AutoText);
}

int criticalBoxWithAppTitle(QWidget *parent, const QString &text)
{
    return execMessageBox(QMessageBox::Critical, parent, MorvaneTool::currentProductName(), text, QString(),
                          Qt::AutoText);
}

// The modal wrapper that leaves the format to its caller: Qt::PlainText shows a text with angle
// brackets literally, where the automatic choice could read them as markup.
int informationBox(QWidget *parent, const QString &title, const QString &text, Qt::TextFormat format,
                   const QString &details)
{
    return execMessageBox(QMessageBox::Information, parent, title, text, details, format);
}

// Ok may also come from a run without a user, so the result does not prove that somebody read the
// warning.
int warningBox(QWidget *parent, const QString &title, const QString &text, const QString &details)
{
    return execMessageBox(QMessageBox::Warning, parent, title, text, details, Qt::AutoText);
}

int warningBoxWithAppTitle(QWidget *parent, const QString &text)
{
    return execMessageBox(QMessageBox::Warning, parent, MorvaneTool::currentProductName(), text, QString(),
                          Qt::AutoText);
}

// There is no result to wait for; code that must not continue before the user has reacted needs
// criticalBox().
void showCriticalBox(QWidget *parent, const QString &title, const QString &text, const QString &details)
{
    showMessageBox(QMessageBox::Critical, parent, title, text, details);
}

void showInformationBox(QWidget *parent, const QString &title, const QString &text, const QString &details)
{
    showMessageBox(QMessageBox::Information, parent, title, text, details);
}

void showInformationBoxWithAppTitle(QWidget *parent, const QString &text)
{
    showMessageBox(QMessageBox::Information, parent, MorvaneTool::currentProductName(), text, QString());
}

void showWarningBox(QWidget *parent, const QString &title, const QString &text, const QString &details)
{
    showMessageBox(QMessageBox::Warning, parent, title, text, details);
}

void showWarningBoxWithAppTitle(QWidget *parent, const QString &text)
{
    showMessageBox(QMessageBox::Warning, parent, MorvaneTool::currentProductName(), text, QString());
}
