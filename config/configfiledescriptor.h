#pragma once

// One configuration file: its sections of key and value texts, its
// category and version, and where it is read from and written to. Also the
// text form of a file (writing and the line grammar for reading), the
// session-file XML form of the sections, and the value forms that the
// configuration writer and the section readers share.

#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

#include "common/processset.h"

class QTextStream;
class QXmlStreamWriter;

enum ConfigFileCategory {
    SessionConfigCategory = 0,
    UserConfigCategory = 1,
    SystemConfigCategory = 2,
    AllConfigCategory = 3
};

// key -> value, and section -> keys; both ordered by plain (case-sensitive)
// comparison of UTF-16 code units, which is QString's operator<.
using ConfigSection = QMap<QString, QString>;
using ConfigSections = QMap<QString, ConfigSection>;
// section -> key -> the line of the file (counted from 1) it was read from.
using ConfigLines = QMap<QString, QMap<QString, int>>;

class ConfigFileDescriptor
{
public:
    // The format version this program writes.
    static constexpr int CurrentVersion = 59;
    // The first line of every file written, and the one of older files.
    static const QString &firstLine();
    static const QString &olderFirstLine();
    static const QString &versionSection(); // "version"

    explicit ConfigFileDescriptor(int category = AllConfigCategory,
                                  const QString &fileName = QString(),
                                  const QString &legacyFileName = QString());

    // "session", "user", "system", "all"; empty for any other value.
    static QString categoryTypeText(int category);
    // Exact comparison with the four type texts; anything else gives 3 (all).
    static int categoryFromTypeText(const QString &text);
    QString typeText() const { return categoryTypeText(category); }

    // Sets one value, creating the section and key when missing.
    void setValue(const QString &section, const QString &key, const QString &value);
    // The value, or a null text when the section or key is missing.
    QString value(const QString &section, const QString &key) const;
    bool contains(const QString &section, const QString &key) const;

    // Text form: "Config File", an empty line, the [version] section with
    // its "version" and "type" lines, then every other section in map order,
    // each after an empty line. Every line ends with one line feed. A line
    // break inside a section name, key or value would start a new line that
    // the reader takes as a key or section of its own: it is written as a
    // blank instead, with a warning.
    void writeText(QTextStream &stream) const;
    QString text() const;

    // Reading: true when the first line is "Config File" or
    // "Kyr Config File" exactly. Otherwise false and nothing changes.
    // On success the version becomes 0 and the sections are replaced by the
    // parsed rest of the stream (see parseSections()), the lines where
    // their entries stood by their lines.
    bool readText(QTextStream &stream);
    // The line grammar, applied to every line left in the stream, the
    // first of them line `firstLine`; with `lines`, each kept entry's line
    // goes there too (the last of a repeated key or section, as its value). In the
    // older per-host section ("vedavo devoze host settings"), whose keys
    // begin with an escaped host name, a key ends at the first "=" that is
    // not escaped as "\=".
    static ConfigSections parseSections(QTextStream &stream, ConfigLines *lines = nullptr, int firstLine = 1);
    // Sections whose keys keep their case when read.
    static bool keepsKeyCase(const QString &section);

    // Session form: an element "version" with "version" and "type", then
    // one element per section (blanks in names become "-"), one child per
    // key; "template variables" entries become "variable" elements holding
    // "name" and "value". Entries whose names cannot be XML element names
    // (kept from files of newer releases) are left out of the session form.
    void writeXml(QXmlStreamWriter &writer) const;

    // Value forms.
    static QString flagText(bool value);                // "yes" / "no"
    static QString numberText(int value);               // decimal
    static QString argumentLineText(const QStringList &arguments);
    static QString commaListText(const QStringList &items);
    // "*" for all ranks (0 up to 2147483647, exclusive), else the set's
    // text form.
    static QString rankSetText(const ProcessRankSet &set);
    static QString sizeText(const QSize &size);         // "w,h"
    // "host%1/%2": the 1-based position padded to two digits, the field.
    static QString numberedGroupKey(int position, const QString &field);

    // Reading forms.
    static bool readFlag(const QString &value);         // "yes" or "true"
    static int readNumber(const QString &value);        // 0 when not a number
    static ProcessRankSet readRankSet(const QString &value);
    // Split at ",", empty parts dropped.
    static QStringList readCommaList(const QString &value);
    // The rank set of all ranks.
    static ProcessRankSet allRanks();

    int category;
    int version;
    ConfigSections sections;
    // Where the sections' entries stood in the file last read.
    ConfigLines lines;
    QString fileName;
    QString path;
    QString legacyFileName;
    QString legacyPath;
};

// The thread filter named by a "hide threads" value: a value beginning with
// "HideNone" gives 0, "HideOpenMpControl" 1, "HideSystem" 2 (compared
// without regard to case, in that order); anything else gives 0.
int threadFilterFromName(const QString &name);

// Short forms of the value readers and writers, for the readers and writers
// of the sections.
inline bool configFlag(const QString &value) { return ConfigFileDescriptor::readFlag(value); }
inline int configNumber(const QString &value) { return ConfigFileDescriptor::readNumber(value); }
inline QString configFlagText(bool value) { return ConfigFileDescriptor::flagText(value); }
inline QString configNumberText(int value) { return ConfigFileDescriptor::numberText(value); }
