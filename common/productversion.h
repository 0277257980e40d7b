#pragma once

#include <QString>

// What this front end is and where it runs.

// Byte order codes exchanged with the backend's system description.
enum ByteOrderCode { BigEndianByteOrder = 1, LittleEndianByteOrder = 2 };

// Processor type codes of the local host description and the profile files.
enum ProcessorType { ProcessorPower8 = 0, ProcessorPower9 = 1, ProcessorKNL = 2, ProcessorOther = 3 };

// Protocol numbers that callers pass to versionWithProtocol.
enum VersionProtocol { BackendProtocol = 1, ReverseConnectProtocol = 2, RemoteDaemonProtocol = 8 };

// The switch KYR_VERSION when set (an empty value counts), else the built-in
// version, else "<unknown>".
QString productVersion();
// The switch KYR_RELEASE_VERSION when set, else productVersion().
QString releaseVersion();
// makeVersionWithProtocol(productVersion(), protocol).
QString versionWithProtocol(int protocol);
// The text the front end and the suite's remote programs compare before they
// talk: normalised version, optional preview marker, "$", protocol number.
QString makeVersionWithProtocol(const QString &version, int protocol);

// Name of the operating system of this host followed by " " and the
// processor architecture (only the architecture part when no name is known).
QString windowsVersionName();
// Processor architecture of this host ("x86_64", "x86", "ia64", "aarch64" ...).
QString systemArchitectureName();
int localByteOrder();
// 1 for "ppc" and "ppc64" (exact, letter case included), else 2.
int byteOrderForArchitecture(const QString &architecture);
int localProcessorType();
// An x86_64 host whose first "model name" line in /proc/cpuinfo names a Xeon Phi.
bool isXeonPhi();
// "knl" on a Xeon Phi x86_64 host, else empty.
QString processorVariant();
bool isCrayNode();
bool isSpecialHost();
// The installation root that serves the target architecture (the parent of
// the directory holding libexec/corveth-backend.<architecture>, links
// resolved), joined with relativePath unless that is null; null text when
// there is no backend for the architecture.
QString installationForArchitecture(const QString &architecture, const QString &relativePath = QString());
// This platform's name for the settings dialog.
QString optionsWord();

// The parsing of /proc/cpuinfo behind isXeonPhi, for a given text.
bool cpuInfoNamesXeonPhi(const QByteArray &cpuInfo);
