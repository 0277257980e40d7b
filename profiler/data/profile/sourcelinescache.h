#pragma once

// The texts of the source lines a profile's frames point at, read once in
// the background and handed to whoever shows the merged trees. A plain
// value: copies share their data.
//
// Positions are encoded against the cache's file list as line * 1000000 +
// the file's index in that list. Until a read result arrives the cache is
// empty and every look-up answers a please-wait notice.
//
// SourceLinesCacheReceiver is what a profile hands a finished cache to (the
// profiler views' current selection).

#include "common/environmentlist.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

class ProfilerData;

class SourceLinesCache
{
public:
    // Empty: not valid, no lines, no files.
    SourceLinesCache() = default;
    // The cache of a finished read: `lineTexts[i]` is the text at
    // `encodedPositions[i]` (positions encoded against `files`); a position
    // met again keeps the later text. Positions without a text of their own
    // (a shorter text list) are left out and read as empty lines.
    SourceLinesCache(const QStringList &files, const QVariantList &encodedPositions, const QStringList &lineTexts);

    bool isValid() const { return m_valid; }
    QStringList files() const { return m_files.list(); }
    int lineCount() const { return m_lines.size(); }

    // The text of a line of a file; a notice while the cache is empty, when
    // the file is not one of its files (exact, case-sensitive) or for a line
    // of 0 or less; an empty text for a line the read did not cover.
    QString lineText(const QString &file, int line) const;
    // Back to the empty state.
    void clear();

private:
    bool m_valid = false;
    QHash<qint64, QString> m_lines;
    IndexedStringList m_files;
};

class SourceLinesCacheReceiver : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(SourceLinesCacheReceiver)

public:
    explicit SourceLinesCacheReceiver(QObject *parent = nullptr);
    ~SourceLinesCacheReceiver() override;

public slots:
    // Called by the profile `source` on the GUI thread once the read this
    // receiver asked for has finished.
    virtual void setSourceLinesCache(SourceLinesCache cache, const ProfilerData *source) = 0;
};
