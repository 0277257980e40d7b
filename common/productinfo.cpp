#include "common/productinfo.h"

#if defined(__has_include)
#  if __has_include("productinfo_build.h")
#    include "productinfo_build.h"
#  endif
#endif

// Neutral values for a build that was configured without the build facts.
#ifndef CORVETH_BUILD_MAKER_DOMAIN
#  define CORVETH_BUILD_MAKER_DOMAIN "tavik.example"
#endif
#ifndef CORVETH_BUILD_SUPPORT_CONTACT
#  define CORVETH_BUILD_SUPPORT_CONTACT "support@tavik.example"
#endif
#ifndef CORVETH_BUILD_OS_VERSION
#  define CORVETH_BUILD_OS_VERSION ""
#endif
#ifndef CORVETH_BUILD_DISTRIBUTION_NAME
#  define CORVETH_BUILD_DISTRIBUTION_NAME ""
#endif
#ifndef CORVETH_BUILD_DISTRIBUTION_VERSION
#  define CORVETH_BUILD_DISTRIBUTION_VERSION ""
#endif
#ifndef CORVETH_BUILD_HOST
#  define CORVETH_BUILD_HOST ""
#endif
#ifndef CORVETH_BUILD_VERSION
#  define CORVETH_BUILD_VERSION ""
#endif
#ifndef CORVETH_BUILD_COMMIT_ID
#  define CORVETH_BUILD_COMMIT_ID ""
#endif
#ifndef CORVETH_BUILD_REVIEW_ID
#  define CORVETH_BUILD_REVIEW_ID ""
#endif
#ifndef CORVETH_BUILD_PATCH_NUMBER
#  define CORVETH_BUILD_PATCH_NUMBER ""
#endif
#ifndef CORVETH_BUILD_REVISION
#  define CORVETH_BUILD_REVISION ""
#endif
#ifndef CORVETH_BUILD_SOURCE_DIRECTORY
#  define CORVETH_BUILD_SOURCE_DIRECTORY ""
#endif

#if defined(__x86_64__)
#  define CORVETH_BUILD_ARCH "x86_64"
#elif defined(__i386__)
#  define CORVETH_BUILD_ARCH "x86"
#elif defined(__aarch64__)
#  define CORVETH_BUILD_ARCH "aarch64"
#elif defined(__powerpc64__) && defined(__LITTLE_ENDIAN__)
#  define CORVETH_BUILD_ARCH "ppc64le"
#elif defined(__powerpc64__)
#  define CORVETH_BUILD_ARCH "ppc64"
#elif defined(__powerpc__)
#  define CORVETH_BUILD_ARCH "ppc"
#elif defined(__ia64__)
#  define CORVETH_BUILD_ARCH "ia64"
#else
#  define CORVETH_BUILD_ARCH "unknown"
#endif

namespace ProductInfo {

const char *const productName = "Tavik Corveth";
const char *const makerName = "Tavik";
const char *const makerDomain = CORVETH_BUILD_MAKER_DOMAIN;
const char *const supportContact = CORVETH_BUILD_SUPPORT_CONTACT;
const char *const supportTeam = "the Tavik Corveth support team";
const char *const applicationIconName = "morvane-corveth";
const char *const expressLaunchName = "Express Launch";

const char *const userConfigDirName = ".morvane";
const char *const legacyUserDirName = ".kyr";
const char *const environmentPrefix = "MORVANE_";
const char *const installationVariable = "MORVANE_CORVETH_PATH";
const char *const installationPlaceholder = "$MORVANE_CORVETH_PATH";
const char *const frontEndProgram = "corveth.bin";
const char *const sessionFileExtension = "session";
const char *const fileNamePrefix = "morvane";
const char *const outOfMemoryMarker = "out_of_memory";
const char *const configFileFirstLine = "Config File";
const char *const systemConfigFile = "system.config";
const char *const userConfigFile = "user.config";
const char *const debuggerVersionKey = "kyr debugger version";

const char *const backendProgram = "corveth-backend";
const char *const clientProgram = "corveth-client";
const char *const treeServerProgram = "corveth-treeserver";
const char *const mpirunWrapper = "corveth-mpirun";
const char *const ctiProgram = "corveth-cti";
const char *const remoteDaemonProgram = "kyr-remoted";
const char *const pindirectProgram = "pindirect";

const char *const buildArchitecture = CORVETH_BUILD_ARCH;
const char *const buildOsFamily = "Linux";
const char *const buildOsName = "Linux";
const char *const buildOsVersion = CORVETH_BUILD_OS_VERSION;
const char *const buildDistributionName = CORVETH_BUILD_DISTRIBUTION_NAME;
const char *const buildDistributionVersion = CORVETH_BUILD_DISTRIBUTION_VERSION;
const char *const buildHost = CORVETH_BUILD_HOST;
const char *const builtInVersion = CORVETH_BUILD_VERSION;
const char *const revision = CORVETH_BUILD_REVISION;
const char *const commitId = CORVETH_BUILD_COMMIT_ID;
const char *const reviewId = CORVETH_BUILD_REVIEW_ID;
const char *const patchNumber = CORVETH_BUILD_PATCH_NUMBER;
const char *const buildSourceDirectory = CORVETH_BUILD_SOURCE_DIRECTORY;

} // namespace ProductInfo
