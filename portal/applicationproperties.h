#pragma once

// The answer of an executable probe: which runtimes and tool libraries a
// program uses. It crosses a portal as a map of 18 bool keys; the Python
// version text does not travel.

#include <QMetaType>
#include <QString>
#include <QVariantMap>

class ApplicationProperties
{
public:
    // The set of request bits of a probe (a 32-bit set).
    typedef quint32 Types;

    ApplicationProperties() = default;
    // The 18 flags from their keys (missing keys give false); the Python
    // version stays null.
    explicit ApplicationProperties(const QVariantMap &map);

    QVariantMap toMap() const;

    bool operator==(const ApplicationProperties &other) const;
    bool operator!=(const ApplicationProperties &other) const { return !(*this == other); }

    bool isValid = false;               // "is valid"
    bool isMpi = false;                 // "is mpi"
    bool isCuda = false;                // "is cuda"
    bool isRocm = false;                // "is rocm"
    bool isOpenMp = false;              // "is open mp"
    bool isStaticSampler = false;       // "is static orq sampler"
    bool isStaticWrapper = false;       // "is static orq wrapper"
    bool isDynamicSampler = false;      // "is dynamic orq sampler"
    bool isDynamicWrapper = false;      // "is dynamic orq wrapper"
    bool isDynamicValid = false;        // "is dynamic orq valid"
    bool isStaticLinked = false;        // "is static linked"
    bool isStaticLinkedValid = false;   // "is static linked is valid"
    bool isStaticMpi = false;           // "is static mpi"
    bool hasEhFrameHdrValid = false;    // "has .eh_frame_hdr section is valid"
    bool hasEhFrameHdr = false;         // "has .eh_frame_hdr section"
    bool isMpc = false;                 // "is mpc"
    bool isShmem = false;               // "is shmem"
    bool memoryDebuggingLinked = false; // "memory debugging linked"
    QString pythonVersion;              // not part of the map form
};

Q_DECLARE_METATYPE(ApplicationProperties)
