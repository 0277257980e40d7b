/*
 * Edits environments held as lists of texts, looks up programs along a search path, decides
 * whether a Cray setting blocks GPU debugging, and packs list positions with numbers into
 * identifiers. The editing functions change only the list they are given, never the environment of
 * this process. Lookups and changes by name go through environmentIndexOf(), so they agree on
 * which entry counts. A null value means "unset" throughout and differs from an empty one.
 */
#include "common/environmentlist.h"

#include "common/productversion.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cstdlib>
#include <cstring>

#include <unistd.h>  // environ

QStringList systemEnvironment()
{
    QStringList environment;
    // The table pointer itself can be null, for example after clearenv(), so it is tested along
    // with each entry.
    for (char **entry = environ; entry && *entry; ++entry)
        environment.append(QString::fromLocal8Bit(*entry));
    return environment;
}

// "A=b=c" splits into "A" and "b=c". "A=" gives an empty value that is not null, which keeps it
// distinct from an entry without "=".
QPair<QString, QString> environmentEntryParts(const QString &entry)
{
    const int equals = entry.indexOf(QLatin1Char('='));
    if (equals < 0)
        return qMakePair(entry, QString());
    return qMakePair(entry.left(equals), entry.mid(equals + 1));
}

static QString entryName(const QString &entry)
{
    const int equals = entry.indexOf(QLatin1Char('='));
    return equals < 0 ? entry : entry.left(equals);
}

int environmentIndexOf(const QStringList &environment, const QString &name)
{
    for (int i = 0; i < environment.size(); ++i) {
        const QString &entry = environment.at(i);
        const int equals = entry.indexOf(QLatin1Char('='));
        const int length = equals < 0 ? entry.size() : equals;
        // Comparing the length as well stops "PATH" from matching "PATHEXT=x", whose name has 7
        // characters and not 4.
        if (length == name.size() && entry.startsWith(name))
            return i;
    }
    return -1;
}

QString environmentValue(const QStringList &environment, const QString &name)
{
    const int index = environmentIndexOf(environment, name);
    if (index < 0)
        return QString();
    return environmentEntryParts(environment.at(index)).second;
}

bool setEnvironmentVariable(QStringList &environment, const QString &name, const QString &value, bool overwrite)
{
    const int index = environmentIndexOf(environment, name);
    if (index < 0) {
        // Removing a name that is not there changes nothing. An empty value that is not null is
        // still stored, as "NAME=".
        if (value.isNull())
            return false;
        environment.append(name + QLatin1Char('=') + value);
        return true;
    }
    if (!overwrite)
        return false;
    if (value.isNull())
        environment.removeAt(index);
    else
        environment[index] = name + QLatin1Char('=') + value;
    return true;
}

bool copyEnvironmentVariable(QStringList &environment, const QString &toName, const QString &fromName)
{
    return setEnvironmentVariable(environment, toName, environmentValue(environment, fromName), true);
}

void appendMissingEnvironment(QStringList &environment, const QStringList &other)
{
    // The names are collected once and not extended while appending, so two entries of one new
    // name in other are both added.
    QSet<QString> names;
    for (const QString &entry : qAsConst(environment))
        names.insert(entryName(entry));
    for (const QString &entry : other) {
        if (!names.contains(entryName(entry)))
            environment.append(entry);
    }
}

bool isSecretVariableName(const QString &name)
{
    static const char *const secretWords[] = { "TOKEN", "SECRET", "PASS", "KEY", "COOKIE", "CREDENTIAL" };
    for (const char *word : secretWords) {
        // Matching inside the name errs towards hiding: "MONKEY_MODE" counts as secret because it
        // contains "KEY".
        if (name.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QStringList maskSecretEnvironment(const QStringList &environment)
{
    QStringList masked;
    masked.reserve(environment.size());
    for (const QString &entry : environment) {
        const int equals = entry.indexOf(QLatin1Char('='));
        // "API_KEY=abc" becomes "API_KEY=****"; the fixed number of stars does not reveal the
        // value's length. An entry without "=" has no value to hide and is copied whole.
        if (equals >= 0 && isSecretVariableName(entry.left(equals)))
            masked << entry.left(equals + 1) + QStringLiteral("****");
        else
            masked << entry;
    }
    return masked;
}

PathChecker::PathChecker(const QString &name)
    : m_name(name)
    , m_searchPath(QString::fromLocal8Bit(std::getenv("PATH")))
{
    // A name with a slash is never looked up along PATH. If the check fails, m_path stays null and
    // found() reports false.
    if (name.contains(QLatin1Char('/'))) {
        const QFileInfo info(name);
        if (info.exists() && !info.isDir() && info.isExecutable())
            m_path = info.absoluteFilePath();
        return;
    }
    if (m_searchPath.isEmpty()) {
        // Nothing to search: the name counts as not found.
        qWarning("PATH environment variable is empty");
        return;
    }
    // Empty parts must survive the split because search() reads them as the current directory:
    // "/bin::/usr/bin" yields three directories.
    m_path = search(name, m_searchPath.split(QLatin1Char(':'), Qt::KeepEmptyParts), ExecutableFile);
}

// The joined text only serves searchPath(). The search uses the list itself, so a directory name
// containing ":" still works.
PathChecker::PathChecker(const QString &name, const QStringList &dirs, int mode)
    : m_name(name)
    , m_searchPath(dirs.join(QLatin1Char(':')))
{
    m_path = search(name, dirs, mode);
}

PathChecker::~PathChecker() = default;

QString PathChecker::search(const QString &name, const QStringList &dirs, int mode)
{
    if (name.isEmpty())
        return QString();
    if (QDir::isAbsolutePath(name)) {
        const QFileInfo info(name);
        if (info.exists() && !info.isDir())
            return info.absoluteFilePath();
    }
    for (const QString &dir : dirs) {
        // An empty directory names the current directory, as in the shell.
        const QFileInfo candidate(dir.isEmpty() ? name : QDir(dir).filePath(name));
        // Directories usually carry the execute permission too, so the executable test alone would
        // accept them.
        if (!candidate.exists() || candidate.isDir())
            continue;
        if (mode == ExecutableFile && !candidate.isExecutable())
            continue;
        return candidate.absoluteFilePath();
    }
    return QString();
}

bool crayCudaServiceAllowed(const char **variableName)
{
    return crayCudaServiceAllowedOn(isCrayNode(), variableName);
}

// CRAY_CUDA_PROXY is consulted only when CRAY_CUDA_MPS is unset, so a CRAY_CUDA_MPS of "0" allows
// the session even if the other is "1". The comparison is exact, so "ON" does not block. The name
// handed back is a string literal that the caller must not free.
bool crayCudaServiceAllowedOn(bool crayNode, const char **variableName)
{
    if (!crayNode)
        return true;
    const char *name = "CRAY_CUDA_MPS";
    const char *value = std::getenv(name);
    if (!value) {
        name = "CRAY_CUDA_PROXY";
        value = std::getenv(name);
    }
    if (!value)
        return true;
    if (std::strcmp(value, "1") == 0 || std::strcmp(value, "on") == 0) {
        if (variableName)
            *variableName = name;
        return false;
    }
    return true;
}

void IndexedStringList::assign(const QStringList &list)
{
    m_list = list;
    m_index.clear();
    m_index.reserve(list.size());
    for (int i = 0; i < list.size(); ++i)
        m_index.insert(list.at(i), i);
}

// The number is checked first, so a bad number gives -2 even for an unknown text. Both error codes
// are negative and cannot be mistaken for a valid identifier.
qint64 IndexedStringList::identifierOf(const QString &text, int number) const
{
    if (number <= 0)
        return -2;
    const auto it = m_index.constFind(text);
    if (it == m_index.constEnd())
        return -1;
    return makeIdentifier(it.value(), number);
}

QString IndexedStringList::stringAt(qint64 identifier) const
{
    if (identifier < 0)
        return QString();
    const qint64 position = identifier % NumberFactor;
    if (position >= m_list.size())
        return QString();
    return m_list.at(int(position));
}

qint64 IndexedStringList::numberOf(qint64 identifier)
{
    if (identifier < 0)
        return -3;
    return identifier / NumberFactor;
}

qint64 IndexedStringList::makeIdentifier(int position, int number)
{
    // Position 2 with number 15 gives 15000002, which stringAt() and numberOf() split again by
    // remainder and division. The position must stay below NumberFactor or it spills into the
    // number. Widening before the multiplication avoids int overflow, which would start at number
    // 2148.
    return qint64(number) * NumberFactor + position;
}

// The copy comes from malloc(), so it must be released with free(), as freeCStringArray() does,
// and not with delete.
char *duplicateCString(const char *text)
{
    return text ? strdup(text) : nullptr;
}

// The loop stops at the null entry, so the array must have one. The array and its texts must all
// come from malloc() or its relatives.
void freeCStringArray(char **array)
{
    if (!array)
        return;
    for (char **entry = array; *entry; ++entry)
        std::free(*entry);
    std::free(array);
}
