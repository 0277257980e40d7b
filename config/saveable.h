#pragma once

// An object whose state goes into session documents.
//
// Each such object registers itself under a save name and writes and reads
// one XML element of its own. KyrSettingsFile (kyrsettingsfile.h) writes all
// registered objects into one document and hands the elements of a
// document back to them.
//
// The save name is the given name in lower case; it names the object's
// element in session documents. The alias name is the name as given (or a
// second name given separately); it names the element in the older
// document form. The category selects the reading pass: callers read a
// document first for category 0 (configuration-like objects) and then for
// category 1 (everything else). Objects with the partial flag also take
// part in partial saves and loads.
//
// Two process-wide registries (by save name and by alias name) map names
// to objects. Registering a name that is already present replaces the
// entry; destroying an object removes the entries under its names,
// whichever object they point to at that moment. GUI thread only; the
// registries are not locked.

#include <QMap>
#include <QString>

class QDomElement;
class QXmlStreamWriter;

class Saveable
{
public:
    Saveable(const QString &name, int category, bool partial);
    Saveable(const QString &name, const QString &aliasName, int category, bool partial);
    virtual ~Saveable();

    // Reads the object's element; whether it succeeded.
    virtual bool load(const QDomElement &element, bool partial) = 0;
    // Writes the object's content into an element the caller has opened.
    virtual void save(QXmlStreamWriter &writer, bool partial) = 0;
    // Called at the start of every load that could hand the object its
    // element, once the document has been read and whether or not it holds
    // one: an object whose element may be missing takes its defaults here,
    // so that an older or foreign document leaves nothing of the last one.
    // Nothing by default.
    virtual void loadStarting() {}

    QString saveName() const { return m_saveName; }
    QString aliasName() const { return m_aliasName; }
    int category() const { return m_category; }
    bool isPartial() const { return m_partial; }

    // This object alone as a document: XML declaration, the element named by
    // the save name around what save() writes (not partial), automatic
    // formatting.
    QString saveToString();
    // Parses a document; when its root element is named exactly by the save
    // name, the result of load() (not partial) on it, otherwise false.
    bool loadFromString(const QString &text);
    // The same without the root-name check.
    bool loadFromText(const QString &text);

    // The registries (not owning).
    static const QMap<QString, Saveable *> &registeredBySaveName();
    static const QMap<QString, Saveable *> &registeredByAliasName();
    static Saveable *findBySaveName(const QString &saveName);
    static Saveable *findByAliasName(const QString &aliasName);

private:
    Saveable(const Saveable &) = delete;
    Saveable &operator=(const Saveable &) = delete;

    QString m_saveName;
    QString m_aliasName;
    int m_category;
    bool m_partial;
};
