#pragma once

// A kind of memory the debugged program allocates from: host memory (0),
// the memory of one GPU device (1) or persistent memory (2), with the
// device number that tells GPUs apart. Memory-debugging requests carry it
// as the arguments "kind" and "device_id"; replies list it as an empty
// element <memtype kind="gpu" device_id="1"/>.

#include <QMetaType>
#include <QString>
#include <QtGlobal>

class Command;
class QXmlStreamReader;
class QXmlStreamWriter;

class MemoryType
{
public:
    enum Kind { Host = 0, Gpu = 1, PersistentMemory = 2 };

    MemoryType(int kind = Host, int device = 0) : m_kind(kind), m_device(device) {}

    int kind() const { return m_kind; }
    int device() const { return m_device; }

    // "host", "gpu" or "pmem"; "host" for any other kind.
    static QString kindName(int kind);
    QString kindName() const { return kindName(m_kind); }
    // The kind of a word (exact); a word that is none of the three reads as
    // host memory, with a warning.
    static int kindFromName(const QString &name);

    // Sets the arguments "kind" (the word) and "device_id" (unsigned).
    void addToCommand(Command *command) const;
    // Reads the attributes of the "memtype" element the reader stands on;
    // the reader does not move. Always true.
    bool readXml(QXmlStreamReader &reader);
    bool writeXml(QXmlStreamWriter &writer) const;

    bool operator==(const MemoryType &other) const { return m_kind == other.m_kind && m_device == other.m_device; }
    bool operator!=(const MemoryType &other) const { return !(*this == other); }

private:
    int m_kind = Host;
    int m_device = 0;
};

// Kind XOR device XOR seed.
uint qHash(const MemoryType &type, uint seed = 0);

Q_DECLARE_METATYPE(MemoryType)
