#pragma once

// What probing the program to run found out about it (through the current
// portal, on the side where it will run): whether it uses MPI, CUDA, ROCm,
// OpenMP or MPC, whether it is linked statically or with the memory
// debugging library. Every answer is false until a probe succeeds.

#include "portal/applicationproperties.h"

#include <QString>

class FrontendApplicationProperties
{
public:
    FrontendApplicationProperties();
    virtual ~FrontendApplicationProperties();

    // The kinds of property the probe is asked for.
    virtual ApplicationProperties::Types probeTypes() const;

    // Probes the program; whether the answer is valid. Nothing is asked
    // when the switch NO_APPLICATION_PROBE is enabled.
    bool probe(const QString &program);

    const ApplicationProperties &properties() const { return m_properties; }
    bool isValid() const { return m_properties.isValid; }
    // The MPI flag, or PMPI_Init defined in the program itself.
    bool usesMpi() const { return m_properties.isMpi || m_properties.isStaticMpi; }
    bool usesCuda() const { return m_properties.isCuda; }
    bool usesRocm() const { return m_properties.isRocm; }
    bool usesOpenMP() const { return m_properties.isOpenMp; }
    bool isStaticallyLinked() const { return m_properties.isStaticLinkedValid && m_properties.isStaticLinked; }
    bool usesMpc() const { return m_properties.isMpc; }
    bool linksMemoryDebugging() const { return m_properties.memoryDebuggingLinked; }

private:
    ApplicationProperties m_properties;
};
