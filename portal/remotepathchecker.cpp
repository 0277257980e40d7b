#include "portal/remotepathchecker.h"

#include "common/environmentlist.h"

RemotePathChecker::RemotePathChecker(const PathChecker &checker)
    : m_path(checker.path()), m_searchPath(checker.searchPath()), m_success(checker.found())
{
}

RemotePathChecker::RemotePathChecker(const QVariantMap &map)
    : m_path(map.value(QStringLiteral("path")).toString()),
      m_searchPath(map.value(QStringLiteral("search path")).toString()),
      m_success(map.value(QStringLiteral("success")).toBool())
{
}

RemotePathChecker::~RemotePathChecker() = default;
