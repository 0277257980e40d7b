#pragma once

// What the dynamic section of an ELF file says about the shared libraries a
// program needs, read from the file itself (the program is never run).

#include <QString>
#include <QStringList>

class ElfDependencies
{
public:
    enum Kind {
        Unreadable,  // the file cannot be opened
        NotElf,      // not an ELF object (a script, a text, a truncated file)
        Static,      // ELF without a program interpreter and without needed libraries
        Dynamic      // ELF with a dynamic section
    };

    struct Library {
        QString name; // the DT_NEEDED entry
        QString path; // where it was found, empty when not found
    };

    // Reads the file, then follows the needed libraries (at most
    // maxLibraries of them) through RPATH/RUNPATH ($ORIGIN expanded),
    // LD_LIBRARY_PATH, the directories of /etc/ld.so.conf and the standard
    // directories, accepting only objects of the same class and machine.
    explicit ElfDependencies(const QString &path, int maxLibraries = 512);

    Kind kind() const { return m_kind; }
    // Direct and indirect libraries, each once, in breadth-first order.
    QList<Library> libraries() const { return m_libraries; }
    // One line per library in the form "name => path" ("name => not found"),
    // or "not a dynamic executable" / "statically linked" for the other
    // kinds; empty for an unreadable file.
    QStringList describe() const;

    // The facts of one object, for tests and for the walk.
    struct Object {
        bool ok = false;
        bool isElf = false;
        int elfClass = 0;    // 1 = 32-bit, 2 = 64-bit
        int machine = 0;
        bool hasInterpreter = false;
        bool hasDynamic = false;
        QStringList needed;
        QStringList rpath;
        QStringList runpath;
    };
    static Object readObject(const QString &path);
    // The library directories that an ld.so.conf file names, its "include"
    // lines followed (glob patterns, relative to the file's folder; each
    // file read once, at most eight includes deep).
    static QStringList configuredDirectories(const QString &confPath);

private:
    QStringList searchDirectories(const Object &from, const QString &fromPath) const;

    Kind m_kind = Unreadable;
    QList<Library> m_libraries;
    QStringList m_systemDirectories;
};
