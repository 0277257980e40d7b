#pragma once

// Description of one host on which the tools run: its name, the debugger
// proposed by default, platform traits, the target architecture and
// processor, its signal table and the directories searched for the tools'
// own libraries. Every portal can describe its far side with one.

#include "protocol/replies/targetsignal.h"

#include <QDataStream>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

class SystemInfo
{
public:
    enum TargetArchitecture : qint32 {
        X86 = 0,
        X86_64 = 1,
        Ppc = 2,
        Ppc64 = 3,
        S64fx = 4,
        UnknownArchitecture = 5,
        IA64 = 6,
        Tavik64 = 7,
        NoArchitecture = 8 // nothing set: readers treat it as absent
    };

    SystemInfo() = default;
    SystemInfo(const SystemInfo &other) = default;
    SystemInfo &operator=(const SystemInfo &other) = default;
    virtual ~SystemInfo();

    // The description of the host this process runs on, built once on first
    // use and kept for the life of the process. Call on the GUI thread.
    static SystemInfo *local();
    // The defaults alone; the value of a failed host query.
    static const SystemInfo &fallback();

    QString hostName() const { return m_hostName; }
    QString defaultDebugger() const { return m_defaultDebugger; }
    QStringList librarySearchPaths() const { return m_librarySearchPaths; }
    QList<Signal> signalList() const { return m_signalList; }
    TargetArchitecture targetArchitecture() const { return m_targetArchitecture; }
    int processorType() const { return m_processorType; }
    bool hideAttachApplication() const { return m_hideAttachApplication; }
    bool isMacHost() const { return m_isMacHost; }
    bool isWindowsHost() const { return m_isWindowsHost; }
    bool supportsProfiling() const { return m_supportsProfiling; }
    bool isCray() const { return m_isCray; }
    bool relaxedTargetChecks() const { return m_relaxedTargetChecks; }
    // True only in the description that local() built; never streamed.
    bool isLocal() const { return m_isLocal; }

    static QString architectureName(int architecture);
    // The architecture code of an architecture as this system names it
    // ("x86_64", "ppc64le" ...); NoArchitecture for one without a code.
    static TargetArchitecture architectureForName(const QString &machine);

    // Command-line parsing mode: 0 on a macOS host, else 2.
    int defaultMode() const { return m_isMacHost ? 0 : 2; }
    // Whether a profiled program needs an ".eh_frame_hdr" section.
    bool needsEhFrameHdr() const { return m_targetArchitecture != Tavik64 && !m_relaxedTargetChecks; }
    // "lib" + base + ".so"; a null text for an empty base.
    static QString sharedLibraryName(const QString &base);
    // The list joined with ":".
    static QString joinWithColons(const QStringList &list);

    bool operator==(const SystemInfo &other) const;
    bool operator!=(const SystemInfo &other) const { return !(*this == other); }

    friend QDataStream &operator<<(QDataStream &stream, const SystemInfo &info);
    friend QDataStream &operator>>(QDataStream &stream, SystemInfo &info);

private:
    // The signals 1 to 31 of this host in increasing order.
    static QList<Signal> localSignals();
    void initLocal();
    void initSignals();

    bool m_isLocal = false;
    QStringList m_librarySearchPaths;
    bool m_hideAttachApplication = false; // flag 1
    bool m_isMacHost = false;             // flag 2
    bool m_isWindowsHost = false;         // flag 3
    bool m_supportsProfiling = false;     // flag 4
    bool m_isCray = false;                // flag 5
    bool m_relaxedTargetChecks = false;   // flag 6
    TargetArchitecture m_targetArchitecture = NoArchitecture;
    int m_processorType = 3;
    QList<Signal> m_signalList;
    QString m_defaultDebugger = QStringLiteral("default");
    QString m_hostName;
};

// The library search paths, the six flags as bools, the architecture and the
// processor type as signed 64-bit integers, the signal list (32-bit count,
// three texts each), the default debugger and the host name. isLocal does not
// travel. A stream that fails part-way leaves the description unchanged.
QDataStream &operator<<(QDataStream &stream, const SystemInfo &info);
QDataStream &operator>>(QDataStream &stream, SystemInfo &info);
// The architecture code as a signed 64-bit integer.
QDataStream &operator<<(QDataStream &stream, SystemInfo::TargetArchitecture architecture);
QDataStream &operator>>(QDataStream &stream, SystemInfo::TargetArchitecture &architecture);

Q_DECLARE_METATYPE(SystemInfo)
Q_DECLARE_METATYPE(SystemInfo::TargetArchitecture)
