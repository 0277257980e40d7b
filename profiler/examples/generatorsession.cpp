/*
 * Readies the process in an order that matters: the hash seed and platform variable are set before
 * the application, which reads the platform as it is constructed.
 */
#include "profiler/examples/generatorsession.h"

#include "portal/portal.h"
#include "portal/portalservices.h"
#include "profiler/data/profile/profilefilewriter.h"

#include <cstdio>

namespace {

// Holds the caller's pointer, not a copy, so the name must outlive every warning; the presenter
// needs no session to read it.
const char *gProgramName = "";

} // namespace

GeneratorSession::GeneratorSession(int &argc, char **argv, const char *programName) : m_programName(programName)
{
    fixHashOrder();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    m_application = std::make_unique<QApplication>(argc, argv);
    registerPortalServices();
    Portal::localPortal(true);
    gProgramName = programName;
    ProfileFileWriter::setWarningPresenter(
        [](const QString &text) { std::fprintf(stderr, "%s: %s\n", gProgramName, qPrintable(text)); });
}

GeneratorSession::~GeneratorSession() = default;

void GeneratorSession::fixHashOrder()
{
    qSetGlobalQHashSeed(0);
}

void GeneratorSession::report(const QString &text) const
{
    std::fprintf(stderr, "%s: %s\n", m_programName, qPrintable(text));
}
