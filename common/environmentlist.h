#pragma once

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>

// Environment lists: a process environment as "NAME=value" texts. The name of
// an entry is the text before its first "=" (all of it when there is none);
// its value the text after it (null when there is no "="). Names compare
// exactly and the first entry of a name counts.

// The environment of this process, in the order of the C run time's table.
QStringList systemEnvironment();
QPair<QString, QString> environmentEntryParts(const QString &entry);
int environmentIndexOf(const QStringList &environment, const QString &name);
QString environmentValue(const QStringList &environment, const QString &name);
// Appends, replaces (with overwrite) or, for a null value with overwrite,
// removes the entry of a name; returns whether the list changed.
bool setEnvironmentVariable(QStringList &environment, const QString &name, const QString &value, bool overwrite);
// toName takes the value of fromName, or is removed when fromName is unset.
bool copyEnvironmentVariable(QStringList &environment, const QString &toName, const QString &fromName);
// Appends every entry of other whose name the list did not have before the call.
void appendMissingEnvironment(QStringList &environment, const QStringList &other);
// Whether a variable's name looks like it holds a secret: it contains TOKEN,
// SECRET, PASS, KEY, COOKIE or CREDENTIAL in any letter case.
bool isSecretVariableName(const QString &name);
// The entries as a log may show them: every name, but the value of a name
// that looks secret reads "****".
QStringList maskSecretEnvironment(const QStringList &environment);

// Finds an executable by name along a search path, as the shell does.
class PathChecker
{
public:
    enum Mode { AnyFile = 0, ExecutableFile = 1 };

    // Looks the name up along PATH; a name with "/" is taken as a path.
    explicit PathChecker(const QString &name);
    // Looks the name up in the directories; mode ExecutableFile accepts only
    // executable files, any other mode any file.
    PathChecker(const QString &name, const QStringList &dirs, int mode);
    virtual ~PathChecker();

    bool found() const { return !m_path.isNull(); }
    QString name() const { return m_name; }
    QString path() const { return m_path; }
    QString searchPath() const { return m_searchPath; }

private:
    static QString search(const QString &name, const QStringList &dirs, int mode);

    QString m_name;
    QString m_path;
    QString m_searchPath;
};

// Whether a GPU debugging session may start: false on a Cray system whose
// CRAY_CUDA_MPS (or, when that is unset, CRAY_CUDA_PROXY) is "1" or "on";
// the variable's name is then stored in variableName when given.
bool crayCudaServiceAllowed(const char **variableName = nullptr);
// The same decision for a host that is, or is not, a Cray system.
bool crayCudaServiceAllowedOn(bool crayNode, const char **variableName = nullptr);

// A string list with a hash index; an entry and a positive number (a line
// number, say) pack into one identifier: number * 1000000 + position.
class IndexedStringList
{
public:
    static constexpr qint64 NumberFactor = 1000000;

    void assign(const QStringList &list);
    QStringList list() const { return m_list; }
    // -2 for a number <= 0, -1 for an unknown text.
    qint64 identifierOf(const QString &text, int number) const;
    // Null text for a negative identifier or a position not in the list.
    QString stringAt(qint64 identifier) const;
    // -3 for a negative identifier.
    static qint64 numberOf(qint64 identifier);
    static qint64 makeIdentifier(int position, int number);

private:
    QStringList m_list;
    QHash<QString, int> m_index;
};

// NULL-terminated arrays of C strings.
char *duplicateCString(const char *text);
void freeCStringArray(char **array);
