#pragma once

// Reading a profile file's XML document into an empty ProfilerData: the
// attributes of the root "profile" element, then its children in any order,
// each by a handler of its name (unknown ones skipped with a warning), and
// the metric definitions of the installation when the file carries none.
//
// ProfilerData::readXml hands the reader the profile's fields that have no
// setter of their own; everything else goes through the profile's public
// operations (addSample, setFootprints, ...), so the summaries they keep stay
// right.
//
// Any failure ends the read with false and a message; a malformed or cut
// document fails with the XML reader's own message, also after the metric
// definitions were read. An Exception raised while a sample is read or added
// ends the read the same way, with its message: nothing is thrown to the
// caller. The profile keeps what was read before a failure; the caller
// discards it.

#include "profiler/data/profile/profilerdata.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

class QXmlStreamReader;
class SampleCutter;

class ProfileFileReader
{
    Q_DECLARE_TR_FUNCTIONS(ProfilerData)

public:
    // The format version this program writes; a file whose oldest
    // compatible version is newer cannot be read.
    static constexpr int currentFileVersion = 13;
    // Room reserved ahead for the samples a file announces: a larger count
    // is only checked against the samples found, so that a crafted count
    // cannot make the reader allocate before it has read anything.
    static constexpr int maxReservedSamples = 4096;

    // The profile's fields that the reader sets directly.
    struct Fields
    {
        QString &target;
        int &targetProcs;
        int &nodes;
        QDateTime &timestamp;
        QDateTime &finishedTimestamp;
        int &samplerStartOffset;
        bool &samplerStoppedEarly;
        QString &launchHost;
        bool &staticSampler;
        bool &staticWrapper;
        bool &precompiledWrapper;
        int &profiledRankCount;
        QList<Position> &entryFunctions;
        bool &hasEntryFunction;
        QSet<QString> &sourceFiles;
        QString &notes;
        QSet<QString> &ompNumThreadsValues;
        ProfilerData::HasRegions &hasRegions;
        QSet<OmpRuntime> &ompRuntimes;
        QString &orqVersion;
        int &orqFileVersion;
        bool &gpuProfilingEnabled;
        bool &pcSampling;
        bool &memcpyAnalysis;
        bool &cudaUsed;
        bool &rocmUsed;
        IOSummary &ioSummary;
        MpiCallMetricBundle &mpiCallMetrics;
        PositionMetricTables &torsampTables;
        QHash<QString, QString> &libraries;
        MetricDefinitions &metricDefinitions;
        ProfileMetricErrors &metricErrors;
        QList<Sample *> &samples;
    };

    // With a cutter the reader's text comes through, the windows it cut
    // out are taken from it.
    ProfileFileReader(ProfilerData &profile, const Fields &fields, QXmlStreamReader &reader, QString *error,
                      const ProfilerData::CancelTest &cancelled, SampleCutter *cutter = nullptr);
    Q_DISABLE_COPY(ProfileFileReader)

    bool read();
    // The read failed before a profile began: the text is no XML, or its
    // first element is not a profile's (a document cut short before it is
    // not told so).
    bool isNotAProfile() const { return m_notAProfile; }

    // The support address shown when the installation's metric definitions
    // are missing.
    static QString supportContact();

private:
    using Handler = bool (ProfileFileReader::*)();

    bool readDocument();
    void readProfileAttributes();
    bool readChildren();
    bool readChild();
    bool loadInstalledDefinitions();

    bool readAllSamples();
    bool readSample();
    bool addReadSample(std::unique_ptr<Sample> sample);
    bool readOmpNumThreads();
    bool readOmpMetadata();
    bool readBuildInfo();
    bool readArchitectureInfo();
    bool readGpuProfiling();
    bool readPrologue();
    bool readIOSummary();
    bool readMetricBundle();
    bool readFiles();
    bool readLibraries();
    bool readMetric();
    bool readMetricDefinitions();
    bool readMetricError();
    bool readFootprints();
    bool readNotes();
    bool skipQuietly();

    // Skips an element no handler knows, with the warning.
    bool skipUnexpected();
    // The children of a list element: `item` for each child of that name,
    // unknown ones skipped; a cancel ends it.
    bool readList(const QString &itemName, bool (*item)(ProfileFileReader &));
    bool skipToEnd(const QString &elementName);
    bool isCancelled() const;

    bool fail(const QString &message);
    // Sets the message only when the inner reader left none.
    bool failUnlessSet(const QString &message);
    // The XML reader's own message when the document is malformed or cut.
    bool failOnReaderError();
    bool requireAttribute(const QString &name, const QString &element, QString *value);

    ProfilerData &m_profile;
    Fields m_fields;
    QXmlStreamReader &m_reader;
    QString m_localError;
    QString *m_error = nullptr;
    const ProfilerData::CancelTest &m_cancelled;
    SampleCutter *m_cutter = nullptr;
    int m_expectedSamples = 0;
    bool m_definitionsRead = false;
    bool m_notAProfile = false;
};
