/*
 * Reports an error in a modal box, copying title and text to standard error first when the switch
 * is on.
 */
#include "criticalbox.h"

#include "envswitches.h"

#include <QMessageBox>

#include <cstdio>

int criticalBox(QWidget *parent, const QString &title, const QString &text, const QString &details)
{
    if (envIsEnabled(envSwitchName("ERRORS_TO_STDERR"))) {
        std::fprintf(stderr, "[%s]\n%s\n", title.toLocal8Bit().constData(), text.toLocal8Bit().constData());
        // Flushed now because exec() blocks until the user answers.
        std::fflush(stderr);
    }
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    if (!details.isEmpty())
        box.setDetailedText(details);
    return box.exec();
}
