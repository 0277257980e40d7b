// Reading metric definition files into MetricDefinitions.

#include "profiler/data/metricdefinitions.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "common/envswitches.h"
#include "protocol/replies/saxhandler.h"

namespace {

const QString rootElement = QStringLiteral("metricdefinitions");

// Tests for null, not for empty: the first message set wins, and a caller who reuses a text for an
// unrelated call must pass a null one to get a new message.
void setIfNull(QString *errorText, const QString &text)
{
    if (errorText && errorText->isNull())
        *errorText = text;
}

// Not empty, and nothing but word characters once every "." is removed.
bool isValidMetricId(const QString &id)
{
    if (id.isEmpty())
        return false;
    // Without the Unicode option, letters and digits beyond ASCII would count as non-word
    // characters. "instr.fp_2" passes; "instr-fp" fails on the hyphen. Being static, the pattern
    // is built only once.
    static const QRegularExpression nonWord(QStringLiteral("\\W"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    QString withoutDots = id;
    withoutDots.remove(QLatin1Char('.'));
    return !nonWord.match(withoutDots).hasMatch();
}

// The readers of the root's children, and the text of their failure (the
// element found, the element expected).
struct ChildReader
{
    const char *name;
    // Called on the MetricDefinitions being filled. A reader has to consume its element through to
    // the end, since readXml() looks for the next sibling from wherever the reader was left.
    bool (MetricDefinitions::*read)(QXmlStreamReader &, QString *);
    // Only marked for translation here; readXml() passes it to tr(), and it is used just when the
    // child's reader left no message of its own.
    const char *failure;
};

const ChildReader *childReader(const QString &name)
{
    static const ChildReader readers[] = {
        {"metric", &MetricDefinitions::readMetric,
         QT_TRANSLATE_NOOP("MetricDefinitions",
                           "failed to read metric child element, the element found is %1 instead of %2")},
        {"metricGroup", &MetricDefinitions::readMetricGroup,
         QT_TRANSLATE_NOOP("MetricDefinitions",
                           "failed to read metricGroup child element, the element found is %1 instead of %2")},
        {"source", &MetricDefinitions::readSource,
         QT_TRANSLATE_NOOP("MetricDefinitions",
                           "failed to read source child element, the element found is %1 instead of %2")},
    };
    // The comparison is exact, case included, so "metricgroup" is not found and gives null, which
    // readXml() treats as an element to skip.
    for (const ChildReader &reader : readers)
        if (name == QLatin1String(reader.name))
            return &reader;
    return nullptr;
}

// Group ids that do not apply to the target: every rule whose test holds
// drops the groups beginning with one of its prefixes.
bool isForeignGroup(const QString &id, const QString &arch, MetricDefinitions::ProcessorType type)
{
    struct Rule
    {
        bool applies;
        QStringList prefixes;
    };
    // Several rules can hold at once. On "ppc64le" with Power9 the second and fourth apply: groups
    // beginning with "x86_64", "tavik64" or "power8" go, "power9" and "powerpc64" stay. With an
    // unlisted architecture and an Unknown processor no rule applies and all groups are kept.
    const Rule rules[] = {
        {arch == QLatin1String("tavik64"), {"x86_64", "powerpc64", "power9", "power8"}},
        {arch == QLatin1String("ppc64le"), {"x86_64", "tavik64"}},
        {type == MetricDefinitions::Power8, {"power9"}},
        {type == MetricDefinitions::Power9, {"power8"}},
        {arch == QLatin1String("x86_64"), {"powerpc64", "power9", "power8", "tavik64"}},
    };
    for (const Rule &rule : rules) {
        if (!rule.applies)
            continue;
        for (const QString &prefix : rule.prefixes)
            if (id.startsWith(prefix))
                return true;
    }
    return false;
}

} // namespace

bool MetricDefinitions::loadDirectory(const QString &directory, QString *errorText)
{
    // One error text serves every file of the call, so that a later failure
    // builds on an earlier one.
    QString localError;
    QString *error = errorText ? errorText : &localError;

    const QDir dir(directory);
    const QStringList names =
        dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    bool failed = false;
    for (const QString &name : names) {
        // Files are known by bare name, so a second directory's file of the same name is skipped:
        // the directory loaded first wins. A failed file is not recorded and is tried again by the
        // next call.
        if (mLoadedFiles.contains(name))
            continue;
        if (loadFile(dir.absoluteFilePath(name), error))
            mLoadedFiles.insert(name);
        else
            failed = true;
    }
    // Runs after all files, over the metrics of earlier calls as well, so their configuration
    // files are read again.
    for (const Metric &metric : qAsConst(mMetrics))
        if (!loadMetricConfig(metric, error))
            failed = true;
    return !failed;
}

bool MetricDefinitions::loadFile(const QString &path, QString *errorText)
{
    // Gives the code below a text to test and extend even when the caller passed none.
    QString localError;
    QString *error = errorText ? errorText : &localError;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setIfNull(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return false;
    }
    // Checked after opening, so an excluded file that cannot be opened is still reported as a
    // failure.
    if (isExcludedFile(path))
        return true;

    QXmlStreamReader reader(&file);
    if (!xmlNextChildElement(reader))
        setIfNull(error, tr("%1: failed to read metric definitions start element").arg(path));
    else if (readXml(reader, error))
        return true;

    // The position where reading stopped, which may lie after the start of the faulty element.
    const QString line = QString::number(reader.lineNumber());
    if (error->isNull())
        *error = tr("%1:%2: error reading XML file").arg(path, line);
    else
        *error = QStringLiteral("%1:%2: %3").arg(path, line, *error);
    return false;
}

bool MetricDefinitions::isExcludedFile(const QString &path) const
{
    const QString &arch = mSystemArch;
    // The tests look anywhere in the path and respect case, so "myperf.xml" counts as "perf.xml"
    // too. "perf-hi1620.xml" does not contain "perf.xml" and therefore needs its own test.
    if (path.contains(QLatin1String("perf.xml")) && arch != QLatin1String("tavik64")
        && arch != QLatin1String("ppc64le"))
        return true;
    if (path.contains(QLatin1String("perf-hi1620.xml")) && arch != QLatin1String("tavik64"))
        return true;
    if (path.contains(QLatin1String("rocm.xml")) && envIsSet(envSwitchName("SAMPLER_DISABLE_ROCM_PROFILING")))
        return true;
    return false;
}

bool MetricDefinitions::readXml(QXmlStreamReader &reader, QString *errorText)
{
    if (reader.name() != rootElement) {
        setIfNull(errorText, tr("failed to read metric definitions start elementthe element found is %1 instead of %2")
                                 .arg(reader.name().toString(), rootElement));
        return false;
    }
    // Only 0 stops the reading; versions 1 and 2 go through the same code from here on.
    if (readVersion(reader, errorText) == 0)
        return false;

    while (xmlNextChildElement(reader)) {
        const QString name = reader.name().toString();
        const ChildReader *child = childReader(name);
        if (child) {
            if (!(this->*child->read)(reader, errorText)) {
                // The message pairs the element the reader stopped at with the child being read,
                // so the name is saved before the child's reader moves on.
                setIfNull(errorText, tr(child->failure).arg(reader.name().toString(), name));
                return false;
            }
        } else {
            qWarning("%s:%d: Skipping unexpected element: %s", qPrintable(xmlReaderFileName(reader)),
                     int(reader.lineNumber()), qPrintable(name));
            // Skips the element with everything inside it; otherwise its children would be taken
            // for children of the root.
            if (!xmlSkipToEndElement(reader)) {
                setIfNull(errorText, tr("failed to read %1 end element").arg(name));
                return false;
            }
        }
    }
    // The children end at the root's end element, or where the document
    // breaks off or stops being well-formed: that is no success.
    if (reader.hasError()) {
        setIfNull(errorText, reader.errorString());
        return false;
    }
    return true;
}

int MetricDefinitions::readVersion(QXmlStreamReader &reader, QString *errorText)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    // Without the attribute the newest version is assumed, which is what lets the output of
    // writeXml(), written without one, be read back.
    if (!attributes.hasAttribute(QLatin1String("version")))
        return 2;
    const QString version = attributes.value(QLatin1String("version")).toString();
    // Texts are compared, not numbers: "1.10" or "01" is refused.
    if (version == QLatin1String("1") || version == QLatin1String("1.0"))
        return 1;
    if (version == QLatin1String("1.1"))
        return 2;
    setIfNull(errorText,
              tr("Error: metricdefinitions version '%1' not supported, expected version 1 or 1.1").arg(version));
    return 0;
}

bool MetricDefinitions::readMetric(QXmlStreamReader &reader, QString *errorText)
{
    // The id is taken before metric.readXml() moves the reader off the start element, where the
    // attributes are available.
    const QString id = reader.attributes().value(QLatin1String("id")).toString();
    if (!isValidMetricId(id)) {
        setIfNull(errorText, tr("Error: metric id '%1' has invalid characters. Valid characters are numbers, "
                                "letters, '.' and '_'")
                                 .arg(id));
        return false;
    }
    // mMetrics spans all files loaded so far, so a later file cannot redefine a metric, whereas it
    // can extend a group.
    if (mMetrics.contains(id)) {
        setIfNull(errorText, tr("Error: metric id '%1' already exists").arg(id));
        return false;
    }
    // The 0 is a placeholder; addMetric() assigns the real index once the element has been read
    // without failure.
    Metric metric(id, 0);
    if (!metric.readXml(reader, errorText))
        return false;
    if (addMetric(metric) < 0) {
        setIfNull(errorText, tr("Error: failed to insert metric id '%1'").arg(id));
        return false;
    }
    return true;
}

bool MetricDefinitions::readMetricGroup(QXmlStreamReader &reader, QString *errorText)
{
    const QString id = reader.attributes().value(QLatin1String("id")).toString();
    auto existing = mGroups.find(id);
    // The stored group is changed in place and the target rules are not asked again, as it passed
    // them when it was first added.
    if (existing != mGroups.end())
        return existing.value().readXml(reader, errorText);
    MetricGroup group(id, QString(), QString());
    if (!group.readXml(reader, errorText))
        return false;
    // Tested only after reading, because the reader must get past the element even when the group
    // is dropped. A later element with a dropped id counts as new and is dropped in the same way.
    if (!isForeignGroup(id, mSystemArch, mProcessorType))
        mGroups.insert(id, group);
    return true;
}

bool MetricDefinitions::readSource(QXmlStreamReader &reader, QString *errorText)
{
    const QString id = reader.attributes().value(QLatin1String("id")).toString();
    if (mSources.contains(id)) {
        setIfNull(errorText, tr("Error: metric source id %1 already exists").arg(id));
        return false;
    }
    MetricSource source(id, QString());
    if (!source.readXml(reader, errorText))
        return false;
    // Stored only after a complete read, so a failing source element leaves no partial entry.
    mSources.insert(id, source);
    return true;
}

bool MetricDefinitions::loadMetricConfig(const Metric &metric, QString *errorText)
{
    const QString path = metric.configFilePath();
    // Most likely to matter to callers: a metric without a configuration file is a success and
    // gets no entry in mConfigs.
    if (path.isEmpty())
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setIfNull(errorText, tr("Error: unable to load configuration file %1 for metric %2").arg(path, metric.id()));
        return false;
    }
    mConfigs.insert(metric.id(), file.readAll());
    return true;
}

void MetricDefinitions::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(rootElement);
    // Metrics go out in id order, and reading assigns indices in file order. If "b" had index 0
    // and "a" index 1, reading the result into an empty object gives "a" 0 and "b" 1.
    for (const Metric &metric : mMetrics)
        metric.writeXml(writer);
    for (const MetricGroup &group : mGroups)
        group.writeXml(writer);
    for (const MetricSource &source : mSources)
        source.writeXml(writer);
    writer.writeEndElement();
}
