/*
 * Turns a CPU id into a list of event maps and reads typed values out of those maps. Loading first
 * matches the id against the mapfiles to get a directory, then repairs and parses each file there,
 * then fills in events that inherit from a standard one. The functions share no mutable state: the
 * catalogue directory, the CPU id and the architecture result are passed from call to call.
 * Failures come back as empty strings, lists or maps, so a caller tells them from success by
 * testing for emptiness.
 */
#include "profiler/data/pmueventcatalogue.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QStringList>

namespace {

const QString CategoryKey = QStringLiteral("Morvane/Category");

// The comparison is exact and case-sensitive, so a directory named "X86" counts as unknown.
PmuArchitecture architectureOf(const QString &directoryName)
{
    if (directoryName == QLatin1String("x86"))
        return PmuArchitectureX86;
    if (directoryName == QLatin1String("tavikx64"))
        return PmuArchitectureTavikX64;
    if (directoryName == QLatin1String("powerpc"))
        return PmuArchitecturePowerPc;
    return PmuArchitectureUnknown;
}

QString attributeText(const QVariantMap &event, const QString &attribute)
{
    return event.value(attribute).toString();
}

// Base 0 lets the prefix choose the base: " 0x3C " is trimmed and gives 60. A failed conversion
// gives 0, which only `ok` tells apart from a real zero; `ok` may be null.
uint64_t toNumber(const QString &text, int base, bool *ok)
{
    bool converted = false;
    const uint64_t value = text.trimmed().toULongLong(&converted, base);
    if (ok)
        *ok = converted;
    return converted ? value : 0;
}

// Directory listings in name order, so that a catalogue loads the same way
// on every file system.
QFileInfoList entriesOf(const QDir &directory, QDir::Filters filters)
{
    return directory.entryInfoList(filters | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

QDir pmuEventsDirectory(const QString &metricsDirectory)
{
    return QDir(QStringLiteral("%1/pmu-events").arg(metricsDirectory));
}

QDir installedPmuEventsDirectory(const QString &installationDirectory)
{
    return QDir(QStringLiteral("%1/orq/metrics/pmu-events").arg(installationDirectory));
}

// Works on a whole line before it is split, which is harmless because the replacement contains no
// comma: "6-4[[:xdigit:]]" becomes "6-4[0-9a-fA-F]" and matches "6-4E".
QString mapfileRegExp(const QString &line)
{
    QString text = line;
    return text.replace(QLatin1String("[[:xdigit:]]"), QLatin1String("[0-9a-fA-F]"));
}

QString lookupMapfile(const QString &cpuId, const QString &mapfilePath)
{
    QFile file(mapfilePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Unable to open %s", qPrintable(QFileInfo(mapfilePath).absoluteFilePath()));
        return QString();
    }
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        // The line end belongs to no field (it would end up in the
        // directory name of a line with three fields).
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringList fields = mapfileRegExp(line).split(QLatin1Char(','));
        // Blank and short lines end here, so the accesses to fields 0 and 2 below stay in range.
        if (fields.size() < 3)
            continue;
        // The pattern is not anchored here; a mapfile that wants the whole id matched has to say
        // so with ^ and $. Lines with an invalid pattern are passed over.
        const QRegularExpression pattern(fields.at(0));
        if (pattern.isValid() && pattern.match(cpuId).hasMatch())
            return fields.at(2);
    }
    return QString();
}

QString findEventsPathIn(const QDir &directory, const QString &cpuId, PmuArchitecture &architecture)
{
    // Name order decides between directories that both match: "powerpc" is tried before "x86". A
    // directory whose mapfile can't be opened only costs a warning, and the search moves on.
    for (const QFileInfo &sub : entriesOf(directory, QDir::Dirs)) {
        const QDir archDirectory(sub.absoluteFilePath());
        const QString found = lookupMapfile(cpuId, archDirectory.filePath(QStringLiteral("mapfile.csv")));
        if (!found.isEmpty()) {
            // A match in a directory of another name still returns its path, with the architecture
            // unknown; a non-empty path therefore does not imply a known architecture.
            architecture = architectureOf(sub.fileName());
            return QDir::cleanPath(archDirectory.absoluteFilePath(found));
        }
    }
    architecture = PmuArchitectureUnknown;
    return QString();
}

QString findEventsPath(const QDir &catalogue, const QString &cpuId, PmuArchitecture &architecture)
{
    const QString path = findEventsPathIn(QDir(catalogue.filePath(QStringLiteral("gpl/linux"))), cpuId, architecture);
    if (!path.isEmpty())
        return path;
    // This second search sets the architecture anew, so the result always belongs to the path
    // returned.
    return findEventsPathIn(QDir(catalogue.filePath(QStringLiteral("extra"))), cpuId, architecture);
}

QString eventsFileName(const QDir &catalogue, const QString &cpuId)
{
    PmuArchitecture architecture = PmuArchitectureUnknown;
    const QString path = findEventsPath(catalogue, cpuId, architecture);
    // Both conditions count: a CPU mapped by a directory of unknown architecture gives "<unknown>"
    // even though its path was found.
    if (architecture != PmuArchitectureUnknown && QFileInfo::exists(path))
        return QFileInfo(path).fileName();
    return QStringLiteral("<unknown>");
}

// Works on text, not on JSON structure, and the order of the steps matters: commas are first added
// after every object or string that ends a line, then taken back where nothing follows. For
// example, a last member "A": "1" before a line with } gains a comma from stringEndsLine and loses
// it again to lastMember.
QByteArray patchEventsJson(const QByteArray &bytes)
{
    static const QRegularExpression stringEndsLine(QStringLiteral("\"$"), QRegularExpression::MultilineOption);
    static const QRegularExpression lastMember(QStringLiteral("\",\n(?!\\s+\")"));
    static const QRegularExpression commentLine(QStringLiteral("^//.*$"), QRegularExpression::MultilineOption);
    QString text = QString::fromUtf8(bytes);
    text.replace(QLatin1String("}\n"), QLatin1String("},\n"));
    // Undoes the step above for the last object, provided the closing bracket starts its line.
    text.replace(QLatin1String("},\n]"), QLatin1String("}\n]"));
    text.replace(stringEndsLine, QStringLiteral("\","));
    text.replace(lastMember, QStringLiteral("\"\n"));
    text.replace(QLatin1String("{,"), QLatin1String("{"));
    // Only lines that begin with the slashes go. Coming last, this also removes any comma the
    // steps above added to such a line.
    text.replace(commentLine, QString());
    return text.toUtf8();
}

PmuEventList readEventsFile(const QString &path)
{
    PmuEventList events;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Unable to open %s", qPrintable(path));
        return events;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(patchEventsJson(file.readAll()), &error);
    if (error.error != QJsonParseError::NoError) {
        // The offset counts bytes of the patched text, so it can differ from the position in the
        // file on disk.
        qWarning("Error parsing patched file %s:%d with error: %s", qPrintable(path), error.offset,
                 qPrintable(error.errorString()));
        return events;
    }
    // The base name stops at the first dot: "cache.l2.json" gives "cache".
    const QString category = QFileInfo(path).baseName();
    // A document whose top level is not an array gives an empty list here, without a warning.
    const QVariantList list = document.toVariant().toList();
    events.reserve(list.size());
    for (const QVariant &element : list) {
        QVariantMap event = element.toMap();
        event.insert(CategoryKey, category);
        events << event;
    }
    return events;
}

PmuEventList kernelProvidedEvents(const QDir &catalogue)
{
    return readEventsFile(catalogue.filePath(QStringLiteral("probe/kernel_provided_events.json")));
}

PmuEventList archStdEvents(const QDir &catalogue)
{
    // Lookup by name takes the first hit, so this file wins over the next for a name found in
    // both.
    PmuEventList standard = readEventsFile(catalogue.filePath(QStringLiteral("gpl/linux/tavikx64/recommended.json")));
    standard << readEventsFile(catalogue.filePath(QStringLiteral("gpl/linux/tavikx64/common-and-microarch.json")));
    return standard;
}

QVariantMap findEventByName(const PmuEventList &events, const QString &name)
{
    for (const QVariantMap &event : events)
        if (eventName(event) == name)
            return event;
    qWarning("Unable to find event with name: %s", qPrintable(name));
    return QVariantMap();
}

void resolveArchStdEvents(const PmuEventList &standard, PmuEventList &events)
{
    static const QString ArchStdEvent = QStringLiteral("ArchStdEvent");
    for (QVariantMap &event : events) {
        if (!event.contains(ArchStdEvent))
            continue;
        QVariantMap merged = findEventByName(standard, attributeText(event, ArchStdEvent));
        // An event whose standard event is missing stays in the list as it was read.
        if (isEmptyEvent(merged))
            continue;
        // Inserting replaces existing keys, so the event's own values win, its category included.
        // A standard event with EventCode 0x11 passes that code on only if the event has none
        // itself.
        for (auto it = event.cbegin(); it != event.cend(); ++it)
            merged.insert(it.key(), it.value());
        event = merged;
    }
}

void resolveArchStdEvents(const QDir &catalogue, PmuEventList &events)
{
    resolveArchStdEvents(archStdEvents(catalogue), events);
}

PmuEventList loadEventCatalogue(const QDir &catalogue, const QString &cpuId, bool hasProbeEvents,
                                PmuArchitecture &architecture)
{
    PmuEventList events = hasProbeEvents ? PmuEventList() : kernelProvidedEvents(catalogue);
    const QString path = findEventsPath(catalogue, cpuId, architecture);
    // The architecture is already set at this point, and the caller still gets the kernel-provided
    // events, if they were wanted.
    if (path.isEmpty())
        return events;
    // The standard events are the same for every file of the directory:
    // read once per load.
    const PmuEventList standard = archStdEvents(catalogue);
    // Only files directly in the directory are read. Events of the same name from different files
    // all stay in the list.
    for (const QFileInfo &file : entriesOf(QDir(path), QDir::Files)) {
        PmuEventList read = readEventsFile(file.absoluteFilePath());
        resolveArchStdEvents(standard, read);
        events << read;
    }
    return events;
}

uint64_t eventNumber(const QVariantMap &event, const QString &attribute, int base, bool *ok)
{
    return toNumber(attributeText(event, attribute), base, ok);
}

QString eventName(const QVariantMap &event)
{
    return attributeText(event, QStringLiteral("EventName"));
}

QString eventDescription(const QVariantMap &event)
{
    static const QString Public = QStringLiteral("PublicDescription");
    // Presence decides, not content: an empty PublicDescription is returned as it is.
    return event.contains(Public) ? attributeText(event, Public) : eventBriefDescription(event);
}

QString eventBriefDescription(const QVariantMap &event)
{
    return attributeText(event, QStringLiteral("BriefDescription"));
}

QVector<uint64_t> eventCodes(const QVariantMap &event)
{
    QVector<uint64_t> codes;
    // "0xB7,0xBB" gives 183 and 187. A missing attribute splits into one empty part, which does
    // not convert, so the list is empty.
    const QStringList parts = attributeText(event, QStringLiteral("EventCode")).split(QLatin1Char(','));
    for (const QString &part : parts) {
        bool ok = false;
        const uint64_t code = toNumber(part, 0, &ok);
        if (ok)
            codes << code;
    }
    return codes;
}

uint64_t eventMsrValue(const QVariantMap &event)
{
    return eventNumber(event, QStringLiteral("MSRValue"), 0);
}

int eventPerfType(const QVariantMap &event)
{
    bool ok = false;
    const int type = attributeText(event, QStringLiteral("PerfEventType")).trimmed().toInt(&ok, 0);
    return ok ? type : 4;
}

bool isPebsOnlyEvent(const QVariantMap &event)
{
    static const QString Pebs = QStringLiteral("PEBS");
    bool ok = false;
    return event.contains(Pebs) && attributeText(event, Pebs).trimmed().toInt(&ok, 10) == 2 && ok;
}
