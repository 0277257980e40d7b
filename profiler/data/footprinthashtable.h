#pragma once

// Footprints: the lists of text labels that the sampler attaches to sampled
// code. Stack-tree nodes refer to a footprint by a 64-bit key, the FNV-1a
// hash of the UTF-8 bytes of its labels joined without separator; the table
// maps each key back to its labels. Read and written as the
// "footprints_hash_table" element, each entry's labels nested one inside
// the other.

#include <QCoreApplication>
#include <QHash>
#include <QStringList>

class QXmlStreamReader;
class QXmlStreamWriter;

using FootprintHashTable = QHash<quint64, QStringList>;

// The key of the labels (14695981039346656037 for none).
quint64 footprintKey(const QStringList &labels);
// Stores the labels under their key unless the key is present; the key.
quint64 insertFootprint(FootprintHashTable &table, const QStringList &labels);
// Adds the source's entries whose keys the target lacks.
void mergeFootprintHashTables(FootprintHashTable &target, const FootprintHashTable &source);
// Distinct label texts over all entries.
int countFootprintLabels(const FootprintHashTable &table);

// Adds the entries read (replacing those of the same key); entries read
// before a failure stay.
bool readFootprintHashTable(FootprintHashTable &table, QXmlStreamReader &reader, QString *error = nullptr);
void writeFootprintHashTable(const FootprintHashTable &table, QXmlStreamWriter &writer);

class FootprintHashTableTexts
{
    Q_DECLARE_TR_FUNCTIONS(FootprintHashTable)
};
