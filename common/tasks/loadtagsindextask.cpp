/*
 * Reads a tags file in two passes, the first to count lines for the percentage, the second to
 * parse them. handleLine turns each line into a file name and, outside quick mode, an IndexEntry,
 * all gathered in one LoadState. doTask sends the entries in chunks as partial results, each with
 * the task's id, and returns the set of files at the end. Cancellation is checked between chunks.
 */
#include "common/tasks/loadtagsindextask.h"

#include "protocol/indexentry.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMultiMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTextStream>
#include <QVariantMap>

// Shares a map with entries keyed by absolute file paths, so it must not look like one.
const char *const LoadTagsIndexTask::PartialIdKey = "####loadTagsIndexTaskId####";
const char *const LoadTagsIndexTask::FilesKey = "filesInTagsIndex";
const char *const LoadTagsIndexTask::IdKey = "loadTagsIndexTaskId";

namespace {

// Kept entries per partial result.
const int chunkSize = 256;
// A pause after each chunk lets the receiving side keep up with them. The
// result goes out at once: it travels behind the chunks, and a result that
// arrives while a chunk is merged waits for it there.
const int chunkPauseMs = 5;

const QLatin1String fileLinePrefix("!_FILE");
const QLatin1String fieldSeparator(";\"\t");
const QLatin1String patternStart("/^");

// What one run has gathered so far.
struct LoadState
{
    QDir base;
    bool quick = false;
    QSet<QString> files;
    QHash<QString, QSet<IndexEntry>> tags; // drops duplicates over the run
    // A multimap, as one file usually has several entries in a chunk.
    QMultiMap<QString, QVariant> chunk;
    int entriesKept = 0;
    int chunkEntries = 0;
};

// Relative paths count from the tags file's directory. Cleaning makes different spellings one key:
// with base /src, ../lib/a.c becomes /lib/a.c.
QString absoluteSourcePath(const QDir &base, const QString &path)
{
    return QDir::cleanPath(base.absoluteFilePath(path));
}

// Takes in one line. Each early return leaves out only what follows it: a line without extension
// fields still adds its file, but no entry.
void handleLine(LoadState &state, const QString &line)
{
    if (line.startsWith(QLatin1Char('!')) && !line.startsWith(fileLinePrefix))
        return;
    const int firstTab = line.indexOf(QLatin1Char('\t'));
    if (firstTab < 0)
        return;

    const int secondTab = line.indexOf(QLatin1Char('\t'), firstTab + 1);
    const QString file = secondTab < 0 ? line.mid(firstTab + 1)
                                       : line.mid(firstTab + 1, secondTab - firstTab - 1);
    const QString path = absoluteSourcePath(state.base, file);
    state.files.insert(path);
    // Quick mode wants file names only, so the chunk stays empty.
    if (state.quick || line.startsWith(fileLinePrefix))
        return;

    const QString name = line.left(firstTab);
    const int separator = line.indexOf(fieldSeparator, firstTab);
    if (separator < 0)
        return;

    int lineNumber = 0;
    QString signature;
    bool enclosedInProgramUnit = false;
    IndexEntry::Type type = IndexEntry::Unknown;
    bool haveKind = false;
    const QStringList fields = line.mid(separator + fieldSeparator.size()).split(QLatin1Char('\t'));
    // A member line with class:Outer is kept under the name Outer::run and dropped under plain
    // run.
    for (const QString &field : fields) {
        // Only the first colon splits, so class:Outer::Inner gives the value Outer::Inner. A field
        // without a colon is its own key and value.
        const int colon = field.indexOf(QLatin1Char(':'));
        const QString key = colon < 0 ? field : field.left(colon);
        const QString value = colon < 0 ? field : field.mid(colon + 1).trimmed();
        if (key == QLatin1String("line")) {
            bool ok = false;
            lineNumber = value.toInt(&ok, 10);
            if (!ok)
                lineNumber = 0;
        } else if (key == QLatin1String("signature")) {
            signature = value;
        } else if (key == QLatin1String("class") || key == QLatin1String("struct")) {
            // Of the plain and the qualified tag of a member, keep the
            // qualified one.
            if (!name.contains(value)
                || !(name.contains(QLatin1String("::")) || name.contains(QLatin1Char('.'))))
                return;
        } else if (key == QLatin1String("program") || key == QLatin1String("module")) {
            if (!value.isEmpty())
                enclosedInProgramUnit = true;
        } else if (key == QLatin1String("kind")) {
            haveKind = true;
            type = IndexEntry::typeFromString(value);
        }
    }
    if (haveKind && type == IndexEntry::Unknown)
        qDebug().noquote() << "Unknown tag from indexer: " + line;

    if (signature == QLatin1String("( )"))
        signature = QStringLiteral("()");

    QString text = name;
    // Name run, signature (int n) and a pattern starting with int run(int n) give the text
    // "run(int n) : int". Functions inside a program or module keep the bare name.
    if (type == IndexEntry::Function && !enclosedInProgramUnit) {
        text += signature.isEmpty() ? QStringLiteral("()") : signature;
        QString pattern;
        const int start = line.indexOf(patternStart, firstTab);
        if (start > 0) {
            const int from = start + patternStart.size();
            pattern = line.mid(from, separator - from);
        }
        const QString returnType = LoadTagsIndexTask::returnTypeFromPattern(pattern, name);
        if (!returnType.isEmpty())
            text += QStringLiteral(" : ") + returnType;
    }

    const IndexEntry entry(name, text, lineNumber, type);
    // Duplicates are dropped before counting, so they neither fill a chunk nor raise the number
    // shown to the user.
    QSet<IndexEntry> &known = state.tags[path];
    if (known.contains(entry))
        return;
    known.insert(entry);
    state.chunk.insert(path, QVariant::fromValue(entry));
    ++state.entriesKept;
    ++state.chunkEntries;
}

} // namespace

LoadTagsIndexTask::LoadTagsIndexTask() = default;

// Takes what stands before the name in the source line and strips qualifiers and keywords from it.
// An empty result means no return type was found.
QString LoadTagsIndexTask::returnTypeFromPattern(const QString &pattern, const QString &tagName)
{
    if (pattern.isEmpty())
        return QString();
    // A name such as sub would first be found inside the keyword subroutine, giving a wrong split,
    // so such names get no type.
    for (const char *word : {"elemental", "function", "subroutine"}) {
        if (QString::fromLatin1(word).contains(tagName, Qt::CaseInsensitive))
            return QString();
    }

    int match = pattern.indexOf(tagName);
    if (match < 0) {
        // The source line may hold just the last part of a qualified tag, so Outer::run is also
        // looked up as run.
        const int qualifier = tagName.lastIndexOf(QLatin1String("::"));
        if (qualifier >= 0)
            match = pattern.indexOf(tagName.mid(qualifier + 2));
    }
    if (match < 0)
        return QString();

    int end = match;
    if (match >= 3 && pattern.midRef(match - 2, 2) == QLatin1String("::")) {
        // Walk back over the qualifier ("Outer<T>::"), template arguments
        // included, to the white space before it.
        int depth = 0;
        // For int Outer<T>::run the walk starts at the closing bracket and stops at the space
        // after int. White space inside template arguments does not stop it, as depth is then
        // above zero.
        end = match - 3;
        while (end > 0) {
            const QChar c = pattern.at(end);
            if (c == QLatin1Char('>'))
                ++depth;
            else if (c == QLatin1Char('<'))
                --depth;
            else if (c.isSpace() && depth < 1)
                break;
            --end;
        }
    }

    static const QRegularExpression programUnitWords(
        QStringLiteral("\\b(elemental|function|subroutine|program)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // With these removed, static inline int becomes int.
    static const QRegularExpression decorations(QStringLiteral(
        "\\b(.*\\{|template\\s+<.*>|__attribute__\\s*\\(\\(.*\\)\\)|static|inline|"
        "extern(\\s+\"C\")?|public:|protected:|private:)\\s*($|\\b)"));
    QString result = pattern.left(end);
    result.remove(programUnitWords);
    result.remove(decorations);
    return result.simplified();
}

void LoadTagsIndexTask::pause(int milliseconds)
{
    QMutexLocker locker(&mPauseMutex);
    mPause.wait(&mPauseMutex, (unsigned long)milliseconds);
}

QVariant LoadTagsIndexTask::doTask()
{
    emit statusTextUpdate(mQuick ? tr("Loading file list...") : tr("Loading index..."));

    LoadState state;
    state.base = QFileInfo(mTagsFilename).absoluteDir();
    state.quick = mQuick;

    const QString openError = tr("Could not open the source file index:\n%1").arg(mTagsFilename);
    QFile file(mTagsFilename);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        abortTask(openError, QString());
    // Starting at one avoids a division by zero for an empty file and keeps the percentage below
    // 100: after all 999 lines of a file it is 99900 / 1000 = 99.
    int lineCount = 1;
    {
        QTextStream counter(&file);
        while (!counter.atEnd()) {
            counter.readLine();
            ++lineCount;
        }
    }
    file.close();
    // Opened again so that the second pass starts from the beginning.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        abortTask(openError, QString());

    QTextStream stream(&file);
    int linesRead = 0;
    bool atEnd = false;
    while (!atEnd) {
        state.chunk.clear();
        state.chunkEntries = 0;
        // Counts kept entries, not lines. In quick mode none are kept, so the whole file is read
        // in one round.
        while (state.chunkEntries < chunkSize) {
            if (stream.atEnd()) {
                atEnd = true;
                break;
            }
            const QString line = stream.readLine();
            ++linesRead;
            handleLine(state, line);
        }

        // The chunk in hand is dropped, and the result carries the id but no file list.
        if (isCancelled()) {
            file.close();
            return QVariantMap{{QLatin1String(IdKey), mId}};
        }

        // Added even to an empty chunk, so the receiver can tell which task it came from.
        state.chunk.insert(QLatin1String(PartialIdKey), mId);
        emit partialResult(QVariant::fromValue(QVariantMap(state.chunk)));
        // The 64-bit product matters above about 21 million lines, where a 32-bit one would
        // overflow.
        emit progressUpdate(int(qint64(linesRead) * 100 / lineCount),
                            tr("Loaded %1 entries").arg(state.entriesKept), QString());
        pause(chunkPauseMs);
    }
    file.close();

    // The files come from a set, so their order is unspecified.
    const QVariantMap result{
        {QLatin1String(FilesKey), QStringList(state.files.values())},
        {QLatin1String(IdKey), mId},
    };
    return result;
}

#include "moc_loadtagsindextask.cpp"
