// Reading metric definition files into MetricDefinitions.

#include "profiler/data/metricdefinitions.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "common/envswitches.h"
#include "protocol/replies/saxhandler.h"

namespace {

const QString rootElement = QStringLiteral("metricdefinitions");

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
    static const QRegularExpression nonWord(QStringLiteral("\\W"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    QString withoutDots = id;
    withoutDots.remove(QLatin1Char('.'));
    return !nonWord.match(withoutDots).hasMatch();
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
        if (mLoadedFiles.contains(name))
            continue;
        if (loadFile(dir.absoluteFilePath(name), error))
            mLoadedFiles.insert(name);
        else
            failed = true;
    }
    return !failed;
}

bool MetricDefinitions::loadFile(const QString &path, QString *errorText)
{
    QString localError;
    QString *error = errorText ? errorText : &localError;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setIfNull(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return false;
    }
    if (isExcludedFile(path))
        return true;

    QXmlStreamReader reader(&file);
    bool ok = false;
    if (!xmlNextChildElement(reader)) {
        setIfNull(error, tr("%1: failed to read metric definitions start element").arg(path));
    } else {
        ok = readXml(reader, error);
        // What reading passes over ends at a malformed or truncated document
        // without failing; such a file is an error all the same.
        if (ok && reader.hasError()) {
            setIfNull(error, reader.errorString());
            ok = false;
        }
    }
    if (ok)
        return true;

    const QString line = QString::number(reader.lineNumber());
    if (error->isNull())
        *error = tr("%1:%2: error reading XML file").arg(path, line);
    else
        *error = QStringLiteral("%1:%2: %3").arg(path, line, *error);
    return false;
}

bool MetricDefinitions::isExcludedFile(const QString &path) const
{
    const QString arch = systemArch();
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
    if (readVersion(reader, errorText) == 0)
        return false;

    while (xmlNextChildElement(reader)) {
        const QString name = reader.name().toString();
        if (name == QLatin1String("metric")) {
            if (!readMetric(reader, errorText)) {
                setIfNull(errorText, tr("failed to read metric child element, the element found is %1 instead of %2")
                                         .arg(reader.name().toString(), QStringLiteral("metric")));
                return false;
            }
        } else if (name == QLatin1String("metricGroup") || name == QLatin1String("source")) {
            // Groups and sources are not read yet.
            if (!xmlSkipToEndElement(reader))
                break;
        } else {
            qWarning("%s:%d: Skipping unexpected element: %s", qPrintable(xmlReaderFileName(reader)),
                     int(reader.lineNumber()), qPrintable(name));
            if (!xmlSkipToEndElement(reader)) {
                setIfNull(errorText, tr("failed to read %1 end element").arg(name));
                return false;
            }
        }
    }
    return true;
}

int MetricDefinitions::readVersion(QXmlStreamReader &reader, QString *errorText)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    if (!attributes.hasAttribute(QLatin1String("version")))
        return 2;
    const QString version = attributes.value(QLatin1String("version")).toString();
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
    const QString id = reader.attributes().value(QLatin1String("id")).toString();
    if (!isValidMetricId(id)) {
        setIfNull(errorText, tr("Error: metric id '%1' has invalid characters. Valid characters are numbers, "
                                "letters, '.' and '_'")
                                 .arg(id));
        return false;
    }
    if (mMetrics.contains(id)) {
        setIfNull(errorText, tr("Error: metric id '%1' already exists").arg(id));
        return false;
    }
    Metric metric(id, 0);
    if (!metric.readXml(reader, errorText))
        return false;
    if (addMetric(metric) < 0) {
        setIfNull(errorText, tr("Error: failed to insert metric id '%1'").arg(id));
        return false;
    }
    return true;
}
