#pragma once

#include "libs/util/kyrutil_global.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

class QFileInfo;

// The archiver: copies files and directory trees, reporting progress,
// status, errors and cancellation through signals. Writing and unpacking
// tar archives, counting and listing files and listing the shared libraries
// of a program are not available in this build: those calls report failure
// or nothing.
class KYR_UTIL_EXPORT Tar : public QObject
{
    Q_OBJECT

public:
    // One entry of an archive.
    class KYR_UTIL_EXPORT TarEntry
    {
    public:
        TarEntry() = default;
        TarEntry(const QString &source, const QString &name)
            : source(source), name(name) {}
        TarEntry(const TarEntry &other) = default;
        TarEntry(TarEntry &&other) noexcept = default;
        TarEntry &operator=(const TarEntry &other) = default;
        TarEntry &operator=(TarEntry &&other) noexcept = default;

        // Source and name; the link target is not compared.
        bool operator==(const TarEntry &other) const
        {
            return source == other.source && name == other.name;
        }

        // The name is `source` without its first prefix-length characters,
        // or a null name when `prefix` is null.
        static TarEntry createFromSource(const QString &source, const QString &prefix);
        static TarEntry createSymLink(const QString &name, const QString &target);

        QString source;     // path of the file on disk (empty for a link)
        QString name;       // name inside the archive
        QString linkTarget; // target of a symbolic link, else empty
    };
    using TarEntryList = QList<TarEntry>;

    explicit Tar(QObject *parent = nullptr);
    ~Tar() override;

    bool isCancelled() const { return m_cancelled; }
    QString errorString() const { return m_errorText; }
    // Clears the cancelled flag and the error text.
    void reset();

    bool copyFile(const QString &source, const QString &destination);
    // Copies a directory tree. Progress is the files copied so far against
    // `total` (when positive); `count` carries the counter across calls and
    // may be null.
    bool copyFiles(const QString &sourceDirectory, const QString &destinationDirectory, int total,
                   int *count);

    // Not available in this build: report failure or nothing.
    bool tar(const QString &archive, const Tar::TarEntryList &entries, bool,
             const QString &selfExtractor, int *);
    bool untar(const QString &archive, const QString &directory, int);
    int countFiles(const QString &path);
    int countFilesTar(const QString &archive);
    QStringList findFiles(const QString &directory);
    QStringList ldd(const QString &program, QStringList *missing);
    void copyDependencies(const QString &, const QString &);

signals:
    void cancelled();
    void error(const QString &error);
    void status(const QString &text);
    void progress(int progress);

public slots:
    void cancel();

private slots:
    void noteError(const QString &error);

private:
    friend class tst_TarArchiver;

    // Writes the self-extracting stub at `stubPath` to `fd`, recording the
    // stub's size in its size record.
    bool copySelfExtractingHeader(int fd, const QString &stubPath);
    bool isDanglingSymlink(const QFileInfo &info, const Tar::TarEntryList &entries);

    QString m_errorText;
    // Set by cancel(), which may come from another thread than the one
    // the archiver works on.
    std::atomic<bool> m_cancelled{false};
};
