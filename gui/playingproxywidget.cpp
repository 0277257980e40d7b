/*
 * Chooses between the wrapped view and a text that explains its absence, from the state of the
 * current process. processChanged looks at that state and hands over to the slot for it; the same
 * slots can also be called directly. The slots for playing and finished read the current process
 * again for its rank, but leave it to the caller that the process is in that state.
 */
#include "gui/playingproxywidget.h"

#include "debugger/model/vprocess.h"
#include "gui/sessionterms.h"

PlayingProxyWidget::PlayingProxyWidget(QWidget *parent) : DisabledPanel(parent) {}

QString PlayingProxyWidget::playingText(int rank)
{
    // The terms go in after translation, so a translated text must keep the markers %0, %1 and %2.
    return tr("%0 %1 is playing.\nIn order to view local variables or the current stack you need to pause the %2.")
        .replace(QLatin1String("%0"), SessionTerms::singular(SessionTerms::Process, true))
        .replace(QLatin1String("%1"), QString::number(rank))
        .replace(QLatin1String("%2"), SessionTerms::singular(SessionTerms::Process, false));
}

QString PlayingProxyWidget::finishedText(int rank)
{
    return tr("%0 %1 has finished.")
        .replace(QLatin1String("%0"), SessionTerms::singular(SessionTerms::Process, true))
        .replace(QLatin1String("%1"), QString::number(rank));
}

QString PlayingProxyWidget::noProcessText()
{
    return tr("No %0 selected.").replace(QLatin1String("%0"), SessionTerms::singular(SessionTerms::Process, false));
}

void PlayingProxyWidget::currentProcessJustPlayed()
{
    VProcess *process = VProcess::current();
    if (!process)
        noCurrentProcess();
    else
        showMessage(playingText(process->rank()));
}

void PlayingProxyWidget::currentProcessStopped()
{
    showWidget();
}

void PlayingProxyWidget::currentProcessFinished()
{
    VProcess *process = VProcess::current();
    if (!process)
        noCurrentProcess();
    else
        showMessage(finishedText(process->rank()));
}

void PlayingProxyWidget::noCurrentProcess()
{
    showMessage(noProcessText());
}

void PlayingProxyWidget::processChanged()
{
    VProcess *process = VProcess::current();
    // The null test comes first because the later ones call the process. A process neither running
    // nor finished counts as stopped and shows the view.
    if (!process)
        noCurrentProcess();
    else if (process->isRunning())
        currentProcessJustPlayed();
    else if (process->isFinished())
        currentProcessFinished();
    else
        currentProcessStopped();
}

void PlayingProxyWidget::sessionTerminating()
{
    showMessage(QString());
}

void PlayingProxyWidget::sessionStartupComplete()
{
    showWidget();
}

#include "moc_playingproxywidget.cpp"
