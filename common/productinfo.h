#pragma once

// The suite's names, the names of its helper programs and files, and the
// facts of the build. Every value is an 8-bit C string that is constant for
// the life of the process; all of them are constant-initialised, so they are
// valid before any dynamic initialiser of the program runs.

namespace ProductInfo {

// Product identity.
extern const char *const productName;          // "Tavik Corveth"
extern const char *const makerName;            // "Tavik"
extern const char *const makerDomain;          // build setting
extern const char *const supportContact;       // build setting (e-mail address)
extern const char *const supportTeam;          // "the Tavik Corveth support team"
extern const char *const applicationIconName;  // "morvane-corveth"
extern const char *const expressLaunchName;    // "Express Launch"

// Directories, variables and files.
extern const char *const userConfigDirName;        // ".morvane"
extern const char *const legacyUserDirName;        // ".kyr"
extern const char *const environmentPrefix;        // "MORVANE_"
extern const char *const installationVariable;     // "MORVANE_CORVETH_PATH"
extern const char *const installationPlaceholder;  // "$MORVANE_CORVETH_PATH"
extern const char *const frontEndProgram;          // "corveth.bin"
extern const char *const sessionFileExtension;     // "session"
extern const char *const fileNamePrefix;           // "morvane"
extern const char *const outOfMemoryMarker;        // "out_of_memory"
extern const char *const configFileFirstLine;      // "Config File"
extern const char *const systemConfigFile;         // "system.config"
extern const char *const userConfigFile;           // "user.config"
extern const char *const debuggerVersionKey;       // "kyr debugger version"

// Helper programs of the installation.
extern const char *const backendProgram;       // "corveth-backend"
extern const char *const clientProgram;        // "corveth-client"
extern const char *const treeServerProgram;    // "corveth-treeserver"
extern const char *const mpirunWrapper;        // "corveth-mpirun"
extern const char *const ctiProgram;           // "corveth-cti"
extern const char *const remoteDaemonProgram;  // "kyr-remoted"
extern const char *const pindirectProgram;     // "pindirect"

// Build information. The processor architecture and the operating-system
// values describe the platform this program is built for.
extern const char *const buildArchitecture;     // "x86_64", "aarch64", ...
extern const char *const buildOsFamily;         // "Linux"
extern const char *const buildOsName;           // "Linux"
extern const char *const buildOsVersion;        // kernel release, major.minor
extern const char *const buildDistributionName;    // os-release NAME of the build machine, or ""
extern const char *const buildDistributionVersion; // os-release VERSION_ID, or ""
extern const char *const buildHost;             // host name of the build machine
extern const char *const buildTimestamp;        // "Mmm dd yyyy hh:mm:ss", fixed when the build is configured
extern const char *const builtInVersion;        // major.minor.patch
extern const char *const revision;              // review identifier "." patch number
extern const char *const commitId;              // 40 lower-case hexadecimal digits
extern const char *const reviewId;              // "I" and 40 lower-case hexadecimal digits
extern const char *const patchNumber;           // decimal number
extern const char *const buildSourceDirectory;  // source tree on the build machine

} // namespace ProductInfo
