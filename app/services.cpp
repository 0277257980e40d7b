/*
 * Joins the libraries at one point: the register calls come first, then three plain functions are
 * handed down as callbacks for the session's words, the no-browser box and the style wrapper. The
 * callbacks hold no state, so their pointers stay valid for the whole run.
 */
#include "app/services.h"

#include "common/errors/gui/nobrowsermessagebox.h"
#include "common/tasks/taskservices.h"
#include "config/kyrconfig.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "gui/guiservices.h"
#include "gui/linklabel.h"
#include "gui/proxystyle.h"
#include "gui/sessionterms.h"
#include "launch/launchservices.h"
#include "portal/portalservices.h"
#include "profiler/data/portal/metricdefinitionsservices.h"
#include "remote/remoteservices.h"

namespace {

// The shell's words for groups, processes and threads in the session's
// programming model.
QString nomenclatureSessionTerm(SessionTerms::Kind kind, bool capitalised)
{
    switch (kind) {
    case SessionTerms::Group:
        return Nomenclature::groupsTerm(capitalised, false, true);
    case SessionTerms::Process:
        return Nomenclature::processesTerm(capitalised, false, false, true);
    case SessionTerms::Thread:
        return Nomenclature::threadsTerm(capitalised, false, false, true);
    }
    // A kind outside the three cases gives a null text.
    return QString();
}

// Makes a new style on each call and keeps no pointer to it, so the caller has to take it over.
QStyle *shellProxyStyle(QStyle *base)
{
    return new ProxyStyle(base);
}

// The box is returned without being shown or kept here.
QDialog *makeNoBrowserBox(const QUrl &url, QWidget *parent)
{
    return new NoBrowserMessageBox(url, parent);
}

} // namespace

void registerProgramServices()
{
    registerPortalServices();
    registerRemoteServices();
    registerLaunchServices();
    registerSessionLaunchService();
    registerTaskServices();
    registerGuiServices();
    registerMetricDefinitionsServices();
    SessionTerms::install(&nomenclatureSessionTerm);
    LinkLabel::setNoBrowserBoxFactory(&makeNoBrowserBox);
    KyrConfig::setStyleWrapper(&shellProxyStyle);
}
