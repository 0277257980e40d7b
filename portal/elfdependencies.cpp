#include "portal/elfdependencies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstring>
#include <elf.h>

namespace {

// The whole file is not read: headers and the dynamic segment are taken at
// their offsets, each bounded by the file's size.
class ElfFile
{
public:
    explicit ElfFile(QFile &file) : m_file(file), m_size(file.size()) {}

    bool read(qint64 offset, void *data, qint64 length)
    {
        if (offset < 0 || length < 0 || offset > m_size || length > m_size - offset)
            return false;
        if (!m_file.seek(offset))
            return false;
        return m_file.read(static_cast<char *>(data), length) == length;
    }
    qint64 size() const { return m_size; }

private:
    QFile &m_file;
    qint64 m_size;
};

template <typename T>
T swapped(T value, bool swap)
{
    if (!swap)
        return value;
    T result;
    const unsigned char *in = reinterpret_cast<const unsigned char *>(&value);
    unsigned char *out = reinterpret_cast<unsigned char *>(&result);
    for (size_t i = 0; i < sizeof(T); ++i)
        out[i] = in[sizeof(T) - 1 - i];
    return result;
}

// Program headers, the dynamic entries and the strings they point at.
template <typename Ehdr, typename Phdr, typename Dyn>
void readObjectOf(ElfFile &elf, bool swap, ElfDependencies::Object &object)
{
    Ehdr header;
    if (!elf.read(0, &header, sizeof header))
        return;
    object.machine = swapped(header.e_machine, swap);
    const quint64 phoff = swapped(header.e_phoff, swap);
    const int phnum = swapped(header.e_phnum, swap);
    const int phentsize = swapped(header.e_phentsize, swap);
    if (phnum > 0 && phentsize < int(sizeof(Phdr)))
        return;

    QList<Phdr> loads;
    bool haveDynamic = false;
    Phdr dynamic{};
    for (int i = 0; i < phnum && i < 4096; ++i) {
        Phdr ph;
        if (!elf.read(qint64(phoff) + qint64(i) * phentsize, &ph, sizeof ph))
            return;
        const quint32 type = swapped(ph.p_type, swap);
        if (type == PT_INTERP)
            object.hasInterpreter = true;
        else if (type == PT_LOAD)
            loads << ph;
        else if (type == PT_DYNAMIC) {
            haveDynamic = true;
            dynamic = ph;
        }
    }
    object.ok = true;
    if (!haveDynamic)
        return;
    object.hasDynamic = true;

    // Maps a virtual address to a file offset through the loaded segments.
    auto fileOffset = [&](quint64 address, qint64 &offset) {
        for (const Phdr &ph : loads) {
            const quint64 vaddr = swapped(ph.p_vaddr, swap);
            const quint64 filesz = swapped(ph.p_filesz, swap);
            if (address >= vaddr && address - vaddr < filesz) {
                // Only an offset inside the file is one.
                const quint64 at = swapped(ph.p_offset, swap) + (address - vaddr);
                if (at < swapped(ph.p_offset, swap) || at >= quint64(elf.size()))
                    return false;
                offset = qint64(at);
                return true;
            }
        }
        return false;
    };

    const qint64 dynOffset = qint64(swapped(dynamic.p_offset, swap));
    const qint64 dynSize = qint64(swapped(dynamic.p_filesz, swap));
    QList<quint64> needed, rpath, runpath;
    quint64 strtab = 0, strsz = 0;
    for (qint64 at = 0; at + qint64(sizeof(Dyn)) <= dynSize && at < (1 << 20); at += sizeof(Dyn)) {
        Dyn entry;
        if (!elf.read(dynOffset + at, &entry, sizeof entry))
            break;
        const qint64 tag = qint64(swapped(entry.d_tag, swap));
        const quint64 value = quint64(swapped(entry.d_un.d_val, swap));
        if (tag == DT_NULL)
            break;
        switch (tag) {
        case DT_NEEDED: needed << value; break;
        case DT_RPATH: rpath << value; break;
        case DT_RUNPATH: runpath << value; break;
        case DT_STRTAB: strtab = value; break;
        case DT_STRSZ: strsz = value; break;
        default: break;
        }
    }
    qint64 strOffset = 0;
    if (!strtab || !fileOffset(strtab, strOffset))
        return;
    const qint64 tableSize = qint64(qMin<quint64>(strsz ? strsz : quint64(elf.size()), quint64(elf.size())));
    auto string = [&](quint64 index) {
        QByteArray text;
        if (index >= quint64(tableSize))
            return QString();
        qint64 at = strOffset + qint64(index);
        char chunk[256];
        while (text.size() < 4096) {
            const qint64 left = qMin<qint64>(sizeof chunk, elf.size() - at);
            if (left <= 0 || !elf.read(at, chunk, left))
                break;
            const void *end = std::memchr(chunk, 0, size_t(left));
            if (end) {
                text.append(chunk, int(static_cast<const char *>(end) - chunk));
                break;
            }
            text.append(chunk, int(left));
            at += left;
        }
        return QFile::decodeName(text);
    };
    // A name that cannot be read (an index past the string table) is no
    // dependency.
    for (quint64 index : needed) {
        const QString name = string(index);
        if (!name.isEmpty())
            object.needed << name;
    }
    for (quint64 index : rpath)
        object.rpath << string(index).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (quint64 index : runpath)
        object.runpath << string(index).split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

// Each file is read once, however often "include" lines name it: a file
// whose pattern matches itself, or files that include one another, would
// otherwise be read again at every level down to the depth limit.
void readLdSoConf(const QString &path, QStringList &directories, int depth, QSet<QString> &read)
{
    if (depth > 8)
        return;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || read.contains(canonical))
        return;
    read.insert(canonical);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    while (!file.atEnd()) {
        QString line = QString::fromLocal8Bit(file.readLine());
        const int hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("include")) && line.size() > 7 && line.at(7).isSpace()) {
            QString pattern = line.mid(8).trimmed();
            if (QDir::isRelativePath(pattern))
                pattern = QFileInfo(path).absolutePath() + QLatin1Char('/') + pattern;
            const QFileInfo info(pattern);
            const QDir dir(info.absolutePath());
            const QStringList names = dir.entryList(QStringList(info.fileName()), QDir::Files, QDir::Name);
            for (const QString &name : names)
                readLdSoConf(dir.filePath(name), directories, depth + 1, read);
        } else {
            directories << line;
        }
    }
}

} // namespace

ElfDependencies::Object ElfDependencies::readObject(const QString &path)
{
    Object object;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return object;
    ElfFile elf(file);
    unsigned char ident[EI_NIDENT];
    object.ok = true;
    if (!elf.read(0, ident, sizeof ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        return object;
    const bool little = ident[EI_DATA] == ELFDATA2LSB;
    if (!little && ident[EI_DATA] != ELFDATA2MSB)
        return object;
    const bool hostLittle = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
    const bool swap = little != hostLittle;
    object.elfClass = ident[EI_CLASS];
    object.ok = false;
    if (object.elfClass == ELFCLASS64)
        readObjectOf<Elf64_Ehdr, Elf64_Phdr, Elf64_Dyn>(elf, swap, object);
    else if (object.elfClass == ELFCLASS32)
        readObjectOf<Elf32_Ehdr, Elf32_Phdr, Elf32_Dyn>(elf, swap, object);
    // A header that cannot be read whole is no ELF object worth the name.
    object.isElf = object.ok;
    object.ok = true;
    return object;
}

QStringList ElfDependencies::configuredDirectories(const QString &confPath)
{
    QStringList directories;
    QSet<QString> read;
    readLdSoConf(confPath, directories, 0, read);
    return directories;
}

ElfDependencies::ElfDependencies(const QString &path, int maxLibraries)
{
    QFile probe(path);
    if (!QFileInfo(path).isFile() || !probe.open(QIODevice::ReadOnly)) {
        m_kind = Unreadable;
        return;
    }
    probe.close();
    const Object top = readObject(path);
    if (!top.isElf) {
        m_kind = NotElf;
        return;
    }
    if (!top.hasDynamic || (!top.hasInterpreter && top.needed.isEmpty())) {
        m_kind = Static;
        return;
    }
    m_kind = Dynamic;

    m_systemDirectories = configuredDirectories(QStringLiteral("/etc/ld.so.conf"));
    m_systemDirectories << QStringLiteral("/lib64") << QStringLiteral("/usr/lib64") << QStringLiteral("/lib")
                        << QStringLiteral("/usr/lib");

    struct Pending {
        QString name;
        Object from;
        QString fromPath;
    };
    QList<Pending> queue;
    for (const QString &name : top.needed)
        queue << Pending{name, top, path};
    QSet<QString> seen;
    while (!queue.isEmpty() && m_libraries.size() < maxLibraries) {
        const Pending next = queue.takeFirst();
        if (next.name.isEmpty() || seen.contains(next.name))
            continue;
        seen.insert(next.name);
        Library library;
        library.name = next.name;
        QStringList candidates;
        if (next.name.contains(QLatin1Char('/')))
            candidates << next.name;
        else
            for (const QString &dir : searchDirectories(next.from, next.fromPath))
                candidates << dir + QLatin1Char('/') + next.name;
        for (const QString &candidate : candidates) {
            if (!QFileInfo(candidate).isFile())
                continue;
            const Object object = readObject(candidate);
            if (!object.isElf || object.elfClass != top.elfClass || object.machine != top.machine)
                continue;
            library.path = QFileInfo(candidate).absoluteFilePath();
            for (const QString &name : object.needed)
                queue << Pending{name, object, library.path};
            break;
        }
        m_libraries << library;
    }
}

QStringList ElfDependencies::searchDirectories(const Object &from, const QString &fromPath) const
{
    const QString origin = QFileInfo(fromPath).absolutePath();
    auto expand = [&](const QStringList &dirs) {
        QStringList result;
        for (QString dir : dirs) {
            dir.replace(QLatin1String("${ORIGIN}"), origin);
            dir.replace(QLatin1String("$ORIGIN"), origin);
            result << dir;
        }
        return result;
    };
    QStringList dirs;
    if (from.runpath.isEmpty())
        dirs << expand(from.rpath);
    dirs << qEnvironmentVariable("LD_LIBRARY_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    dirs << expand(from.runpath);
    dirs << m_systemDirectories;
    return dirs;
}

QStringList ElfDependencies::describe() const
{
    switch (m_kind) {
    case Unreadable:
        return QStringList();
    case NotElf:
        return QStringList(QStringLiteral("not a dynamic executable"));
    case Static:
        return QStringList(QStringLiteral("statically linked"));
    case Dynamic:
        break;
    }
    QStringList lines;
    for (const Library &library : m_libraries)
        lines << library.name + QStringLiteral(" => ")
                     + (library.path.isEmpty() ? QStringLiteral("not found") : library.path);
    return lines;
}
