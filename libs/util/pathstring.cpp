#include "libs/util/pathstring.h"

#include <QAtomicInteger>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QVarLengthArray>

#include <memory>

namespace {

inline bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

inline int lastSeparator(const QString &text)
{
    return qMax(text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char('\\')));
}

// The separator to insert when something is appended to `text`: a
// backslash when the text's last backslash lies after its last slash.
inline QChar separatorKind(const QString &text)
{
    return text.lastIndexOf(QLatin1Char('\\')) > text.lastIndexOf(QLatin1Char('/'))
        ? QLatin1Char('\\') : QLatin1Char('/');
}

inline bool endsWithSeparator(const QString &text)
{
    return !text.isEmpty() && isSeparator(text.at(text.size() - 1));
}

// The process-wide stack of live caches; the last entry is the active one.
struct CacheStack
{
    QMutex mutex;
    QList<InternStringCache *> caches;
    // Counts the changes of the stack (ThreadFront's copies follow it).
    QAtomicInteger<quint64> generation;
};

Q_GLOBAL_STATIC(CacheStack, cacheStack)

} // namespace

int InternStringCache::sNumNoHelper = 0;

// ---------------------------------------------------------------------------
// PathString

PathString::PathString(const QString &path)
    : m_path(InternStringCache::intern(path))
{
}

PathString::PathString(const QStringRef &path)
    : m_path(InternStringCache::intern(path))
{
}

PathString::PathString(const QString &directory, const QString &fileName)
    : m_path(InternStringCache::intern(
          joinName(InternStringCache::intern(directory), fileName)))
{
}

bool PathString::isAbsolutePath(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (isSeparator(path.at(0)))
        return true;
    return path.size() >= 2 && path.at(1) == QLatin1Char(':');
}

QString PathString::joinName(const QString &directory, const QString &name)
{
    if (isAbsolutePath(name))
        return name;
    if (endsWithSeparator(directory))
        return directory + name;
    return directory + separatorKind(directory) + name;
}

QString PathString::filePath(const QString &name) const
{
    return joinName(m_path, name);
}

QString PathString::fileName() const
{
    return fileNameOf(m_path);
}

QString PathString::fileNameOf(const QString &path)
{
    return path.mid(lastSeparator(path) + 1);
}

QString PathString::path() const
{
    const int sep = lastSeparator(m_path);
    if (sep < 0)
        return QString();
    if (sep == 1 && m_path.at(0) == m_path.at(1))
        return m_path.left(2); // "//" or "\\"
    if (sep == 0)
        return m_path.left(1);
    return m_path.left(sep);
}

QString PathString::suffix() const
{
    const QString name = fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    return name.mid(dot + 1);
}

QString PathString::completeBaseName() const
{
    const QString name = fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return name;
    return name.left(dot);
}

bool PathString::isRoot() const
{
    const int n = m_path.size();
    if (n == 1)
        return isSeparator(m_path.at(0));
    if (n == 2) {
        if (m_path.at(1) == QLatin1Char(':'))
            return true;
        return isSeparator(m_path.at(0)) && m_path.at(0) == m_path.at(1);
    }
    if (n == 3)
        return m_path.at(1) == QLatin1Char(':') && isSeparator(m_path.at(2));
    return false;
}

QStringList PathString::splitPath() const
{
    return splitText(m_path);
}

QStringList PathString::splitText(const QString &text)
{
    QStringList parts;
    const int n = text.size();
    int start = 0;
    if (n >= 2 && isSeparator(text.at(0)) && text.at(0) == text.at(1)) {
        parts.append(text.left(2));
        start = 2;
    } else if (n >= 1 && isSeparator(text.at(0))) {
        parts.append(text.left(1));
        start = 1;
    }
    int pieceStart = start;
    for (int i = start; i <= n; ++i) {
        if (i == n || isSeparator(text.at(i))) {
            if (i > pieceStart)
                parts.append(text.mid(pieceStart, i - pieceStart));
            pieceStart = i + 1;
        }
    }
    return parts;
}

QString PathString::joinPath(const QStringList &components, int start, int count)
{
    if (components.isEmpty())
        return QString();
    const int size = components.size();
    if (start < 0)
        start = 0;
    if (start >= size)
        return QString();
    int end = size;
    if (count >= 0 && start + count < size)
        end = start + count;

    int reserve = 0;
    for (int i = start; i < end; ++i)
        reserve += components.at(i).size() + 1;

    QString result;
    result.reserve(reserve);
    if (start < end)
        result.append(components.at(start));
    for (int i = start + 1; i < end; ++i) {
        const QString &component = components.at(i);
        if (isAbsolutePath(component)) {
            result = component;
            continue;
        }
        if (!endsWithSeparator(result))
            result += separatorKind(result);
        result += component;
    }
    return result;
}

// Collapses every run of separators after the first character to the run's
// last separator; a doubled separator at the very start (UNC) is kept.
static QString collapseSeparatorRuns(const QString &path)
{
    const int n = path.size();
    QString out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        if (i > 0 && i < n - 1 && isSeparator(path.at(i)) && isSeparator(path.at(i + 1)))
            continue;
        out.append(path.at(i));
    }
    return out;
}

QString PathString::cleanPath(const QString &path)
{
    const int n = path.size();
    if (n == 0)
        return path;

    // The segment rules below look at the characters on either side of one
    // separator; runs of separators are made single first so that a ".."
    // next to a run cannot eat the wrong segment or make a relative path
    // absolute.
    for (int k = 1; k < n - 1; ++k) {
        if (isSeparator(path.at(k)) && isSeparator(path.at(k + 1)))
            return cleanSingleSeparators(collapseSeparatorRuns(path));
    }
    return cleanSingleSeparators(path);
}

QString PathString::cleanSingleSeparators(const QString &path)
{
    const int n = path.size();

    const QChar *c = path.constData();
    QVarLengthArray<QChar, 256> buffer(n);
    QChar *out = buffer.data();
    int w = 0;      // write position
    int u = 0;      // length of the result
    int levels = 0; // segments that a later ".." may remove
    int last = -1;  // output position of the separator opening the segment

    // Searches the output backwards from `from` for a separator.
    auto findBack = [&](int from) {
        for (int k = from; k >= 0; --k) {
            if (isSeparator(out[k]))
                return k;
        }
        return -1;
    };

    // Whether a "./" at `i` would begin the result: at the start of the
    // text, or where everything before it has cancelled out and something
    // follows it.
    auto startsWithDotSeparator = [&](int i) {
        if (w != 0 || c[i] != QLatin1Char('.') || i + 1 >= n || !isSeparator(c[i + 1]))
            return false;
        return i == 0 || (isSeparator(c[i - 1]) && i + 2 < n);
    };

    for (int i = 0; i < n; ++i) {
        if (isSeparator(c[i])) {
            // Of a run of separators the last is written; a doubled one at
            // the very start is kept so that UNC prefixes survive.
            while (i != 0 && i < n - 1 && isSeparator(c[i + 1]))
                ++i;

            bool eaten = false;
            if (i < n - 1 && c[i + 1] == QLatin1Char('.')) {
                const int d = (i < n - 2 && c[i + 2] == QLatin1Char('.')) ? 2 : 1;
                if (i == n - d - 1) {
                    // The dots end the text.
                    if (d == 1)
                        break;
                    if (levels > 0) {
                        // The separator opening the segment that goes. An
                        // empty segment (the separator just written opens
                        // it, as after a doubled one at the start) has
                        // nothing to remove: the segment before it goes,
                        // and when there is none, nothing does.
                        const bool emptySegment = last != -1 && w - last == 1;
                        const int opening = emptySegment ? findBack(last - 1)
                                                         : (last == -1 ? findBack(w - 1) : last);
                        if (!emptySegment || opening >= 0) {
                            u -= w - opening - 1;
                            break;
                        }
                    }
                } else if (isSeparator(c[i + d + 1])) {
                    if (d == 2 && levels > 0) {
                        if (last == -1 || w - last == 1) {
                            const int found = findBack(last == -1 ? w - 1 : last - 1);
                            if (found >= 0) {
                                last = found;
                                eaten = true;
                            }
                        } else {
                            eaten = true;
                        }
                        if (eaten) {
                            --levels;
                            u -= w - last;
                            w = last;
                            last = -1;
                        }
                    } else if (d == 2 && levels == 0 && w > 0 && out[w - 1] != QLatin1Char('.')) {
                        // The segment written before this separator is not
                        // "..": it and the ".." cancel out. (The written
                        // text, not the input, tells: a "/." eaten just
                        // before leaves a '.' in the input only.)
                        const int m = qMax(0, last);
                        u -= w - m;
                        w = m;
                        last = -1;
                        ++i;
                        eaten = true;
                    } else if (d == 1) {
                        eaten = true;
                    }
                    if (eaten)
                        i += d;
                } else {
                    ++levels;
                }
            } else {
                if (last != -1 && w - last == 1) {
                    if (w > 2) {
                        eaten = true;
                        last = -1;
                    }
                } else if (last != -1 && i == n - 1) {
                    eaten = true;
                } else {
                    ++levels;
                }
            }

            if (eaten)
                continue;
            last = w;
        } else if (startsWithDotSeparator(i)) {
            // Skip a "./" that would begin the result.
            ++i;
            while (i + 1 < n - 1 && isSeparator(c[i + 1]))
                ++i;
            continue;
        }
        out[w++] = c[i];
        ++u;
    }

    QString result;
    if (u <= 0) {
        if (isSeparator(c[0]))
            result = QString(c[0]);
        else
            return QString(QLatin1String(""));
    } else if (u == n) {
        result = path;
    } else {
        result = QString(out, u);
    }

    // A trailing separator goes, except that of a drive root ("C:/"). A
    // separator before the ':' makes no drive: the walk above drops the
    // last separator of such a text too.
    const int size = result.size();
    const bool driveRoot = size == 3 && result.at(1) == QLatin1Char(':') && !isSeparator(result.at(0));
    if (size > 1 && isSeparator(result.at(size - 1)) && !driveRoot)
        result.chop(1);
    return result;
}

bool PathString::fileNamesEqual(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    if (a.isEmpty())
        return b.isEmpty();
    if (b.isEmpty())
        return false;

    const QString ca = InternStringCache::intern(cleanPath(a));
    const QString cb = InternStringCache::intern(cleanPath(b));
    if (ca == cb)
        return true;

    if (isAbsolutePath(ca) && isAbsolutePath(cb))
        return false;

    const QStringList la = splitText(ca);
    const QStringList lb = splitText(cb);
    const QString dotDot = QStringLiteral("..");
    int ia = la.size() - 1;
    int ib = lb.size() - 1;
    for (; ia >= 0 && ib >= 0; --ia, --ib) {
        const QString &x = la.at(ia);
        const QString &y = lb.at(ib);
        if (x != y && x != dotDot && y != dotDot)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// InternStringCache

InternStringCache::InternStringCache()
{
    CacheStack *stack = cacheStack();
    QMutexLocker lock(&stack->mutex);
    stack->caches.append(this);
    stack->generation.fetchAndAddRelease(1);
}

InternStringCache::InternStringCache(const InternStringCache &other)
    : m_strings(other.m_strings)
    , m_inserted(other.m_inserted)
    , m_hits(other.m_hits)
{
}

InternStringCache &InternStringCache::operator=(const InternStringCache &other)
{
    m_strings = other.m_strings;
    m_inserted = other.m_inserted;
    m_hits = other.m_hits;
    return *this;
}

InternStringCache::~InternStringCache()
{
    if (!cacheStack.isDestroyed()) {
        CacheStack *stack = cacheStack();
        QMutexLocker lock(&stack->mutex);
        stack->caches.removeOne(this);
        stack->generation.fetchAndAddRelease(1);
    }
}

struct InternStringCache::Front
{
    // The stack's generation the strings were interned in.
    quint64 generation = 0;
    QHash<Key, QString> strings;
};

std::unique_ptr<InternStringCache::Front> &InternStringCache::threadFront()
{
    thread_local std::unique_ptr<Front> front;
    return front;
}

InternStringCache::ThreadFront::ThreadFront()
{
    std::unique_ptr<Front> &front = threadFront();
    if (front)
        return; // an outer one serves
    front = std::make_unique<Front>();
    m_made = true;
}

InternStringCache::ThreadFront::~ThreadFront()
{
    if (m_made)
        threadFront().reset();
}

template <typename Make>
QString InternStringCache::internKey(const Key &key, Make &&make)
{
    if (cacheStack.isDestroyed())
        return make();
    CacheStack *stack = cacheStack();
    Front *front = threadFront().get();
    if (front) {
        const quint64 generation = stack->generation.loadAcquire();
        if (front->generation != generation) {
            front->strings.clear();
            front->generation = generation;
        }
        const auto it = front->strings.constFind(key);
        if (it != front->strings.constEnd())
            return *it;
    }
    QMutexLocker lock(&stack->mutex);
    InternStringCache *active = stack->caches.isEmpty() ? nullptr : stack->caches.last();
    if (!active) {
        ++sNumNoHelper;
        return make();
    }
    QString stored;
    auto it = active->m_strings.constFind(key);
    if (it != active->m_strings.constEnd()) {
        ++active->m_hits;
        stored = *it;
    } else {
        stored = make();
        active->m_strings.insert(Key{stored.constData(), stored.size()}, stored);
        ++active->m_inserted;
    }
    // Kept only while the stack is the one the copy was made for.
    if (front && front->generation == stack->generation.loadRelaxed())
        front->strings.insert(Key{stored.constData(), stored.size()}, stored);
    return stored;
}

QString InternStringCache::intern(const QString &text)
{
    return internKey(Key{text.constData(), text.size()}, [&text] { return text; });
}

QString InternStringCache::intern(const QStringRef &text)
{
    return internKey(Key{text.unicode(), text.size()}, [&text] { return text.toString(); });
}

bool InternStringCache::hasCache()
{
    if (cacheStack.isDestroyed())
        return false;
    CacheStack *stack = cacheStack();
    QMutexLocker lock(&stack->mutex);
    return !stack->caches.isEmpty() && stack->caches.last() != nullptr;
}
