#pragma once

#include "libs/util/kyrutil_global.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringRef>
#include <QStringView>

#include <algorithm>
#include <memory>

// A path value that understands both local and remote path conventions at
// once: "/" and "\" are both separators, never converted into one another;
// drive letters ("C:") and UNC prefixes ("//", "\\") are recognised.
class KYR_UTIL_EXPORT PathString
{
public:
    PathString() = default;
    // Interns the text through the active InternStringCache (if any).
    PathString(const QString &path); // NOLINT(google-explicit-constructor)
    // The same for text in place (a reader's attribute): no string is made
    // when the cache already holds it.
    explicit PathString(const QStringRef &path);
    // The file name joined to the (interned) directory as filePath() does.
    PathString(const QString &directory, const QString &fileName);

    PathString(const PathString &other) = default;
    PathString(PathString &&other) noexcept = default;
    PathString &operator=(const PathString &other) = default;
    PathString &operator=(PathString &&other) noexcept = default;

    QString filePath() const { return m_path; }
    // The same text in place, for comparisons that need no copy.
    const QString &text() const { return m_path; }
    // `name` joined to this path taken as a directory. An absolute name is
    // returned as it stands.
    QString filePath(const QString &name) const;
    QString fileName() const;
    // The text after the last "/" or "\" of `path` (all of it when there is
    // none), without entering it into the intern cache.
    static QString fileNameOf(const QString &path);
    QString path() const;
    QString suffix() const;
    QString completeBaseName() const;

    bool isEmpty() const { return m_path.isEmpty(); }
    // Whether fileName() has a text, without making it: a path that is
    // neither empty nor ends in a separator.
    bool hasFileName() const
    {
        return !m_path.isEmpty() && m_path.back() != QLatin1Char('/') && m_path.back() != QLatin1Char('\\');
    }
    bool isAbsolute() const { return isAbsolutePath(m_path); }
    bool isRelative() const { return !isAbsolute(); }
    bool isRoot() const;

    QStringList splitPath() const;

    static QString cleanPath(const QString &path);
    static QString joinPath(const QStringList &components, int start = 0, int count = -1);
    static bool fileNamesEqual(const QString &a, const QString &b);

private:
    static bool isAbsolutePath(const QString &path);
    static QString cleanSingleSeparators(const QString &path);
    static QStringList splitText(const QString &text);
    static QString joinName(const QString &directory, const QString &name);

    QString m_path;
};

// A scope of string interning. While a cache is alive (and no newer one has
// been made), PathString values built from text and every caller of intern()
// share one stored copy of equal strings. Caches form a process-wide stack
// guarded by one mutex; the newest live cache is the active one.
class KYR_UTIL_EXPORT InternStringCache
{
public:
    InternStringCache();
    // Copies share the string set; a copy is not pushed on the stack.
    InternStringCache(const InternStringCache &other);
    InternStringCache &operator=(const InternStringCache &other);
    ~InternStringCache();

    // While one lives on a thread, that thread's interning looks first in
    // a copy of its own of what it interned, without taking the caches'
    // lock: for work that interns much on several threads at once. What it
    // returns is what the active cache returns; a change of the active
    // cache empties the copy.
    class KYR_UTIL_EXPORT ThreadFront
    {
    public:
        ThreadFront();
        ~ThreadFront();
        ThreadFront(const ThreadFront &) = delete;
        ThreadFront &operator=(const ThreadFront &) = delete;

    private:
        bool m_made = false;
    };

    static QString intern(const QString &text);
    // Looked up in place: a string is made only for text the cache does not
    // hold yet (or when there is no cache).
    static QString intern(const QStringRef &text);
    static bool hasCache();

    // Whether this cache holds an equal string. Not locked: must not race
    // with interning into the same cache.
    bool isCached(const QString &text) const { return m_strings.contains(Key{text.constData(), text.size()}); }

private:
    friend class tst_PathString;

    // The characters of a text: an entry's key points into its own stored
    // string, whose buffer stays put while the entry holds it, so that a
    // text is found without being copied into a string first.
    struct Key
    {
        const QChar *data;
        int size;
        bool operator==(const Key &other) const
        {
            return size == other.size
                   && (data == other.data
                       || std::equal(data, data + size, other.data));
        }
    };
    friend uint qHash(const Key &key, uint seed) { return qHash(QStringView(key.data, key.size), seed); }
    // `make` gives the string to store when the text is new.
    template <typename Make>
    static QString internKey(const Key &key, Make &&make);

    // A thread's own copy (ThreadFront), valid for one generation of the
    // caches' stack.
    struct Front;
    static std::unique_ptr<Front> &threadFront();

    QHash<Key, QString> m_strings;
    int m_inserted = 0;
    int m_hits = 0;

    static int sNumNoHelper;
};
