/*
 * Builds the allocator's option string from the configuration afresh on each request and hands it,
 * with the suppressions as texts, to VProcess. Sending starts from a configuration change, from
 * new processes or from an added suppression; the first two go through applySettings(), which
 * splits the ranks by the configured subset. Suppressions from files, session documents and the
 * user all enter m_suppressions through appendSuppression(), which keeps duplicates out.
 * m_knownRanks records which ranks numProcsChanged() has already served. The level table feeds
 * both the option string and the names shown to the user.
 */
#include "debugger/gui/memory/memorydebugger.h"

#include "common/envswitches.h"
#include "config/kyrconfig.h"
#include "debugger/gui/memory/pointerdetailsdialog.h"
#include "debugger/model/vprocess.h"
#include "portal/portal.h"

#include <QDomDocument>
#include <QDomElement>
#include <QXmlStreamWriter>
#include <QtGlobal>

namespace {

// One named level: the name as the configuration stores it, the text shown to the user and the
// checks passed on to the allocator.
struct MemoryDebuggingLevel
{
    const char *name;
    const char *displayName;
    const char *checks;
};

// QT_TRANSLATE_NOOP only marks the display names; tr() in levelDisplayName() translates them when
// asked. The context given here must stay the class name, or that lookup finds nothing.
const MemoryDebuggingLevel memoryDebuggingLevels[] = {
    {"none", QT_TRANSLATE_NOOP("MemoryDebugger", "Fast"), "basic"},
    {"runtime", QT_TRANSLATE_NOOP("MemoryDebugger", "Fast / Balanced"), "basic,check-fence,free-protect"},
    {"low", QT_TRANSLATE_NOOP("MemoryDebugger", "Balanced"), "basic,check-fence,free-protect,free-blank,alloc-blank"},
    {"medium", QT_TRANSLATE_NOOP("MemoryDebugger", "Balanced / Thorough"),
     "check-fence,check-heap,realloc-copy,free-protect,free-blank,alloc-blank"},
    {"high", QT_TRANSLATE_NOOP("MemoryDebugger", "Thorough"),
     "check-fence,check-heap,check-blank,check-funcs,realloc-copy,free-protect,free-blank,alloc-blank"},
};

// What follows the prefix is used unchanged as the check list: "custom:basic,free-blank" gives
// "basic,free-blank".
const QLatin1String customLevelPrefix("custom:");

// The table row of a named level, or null (custom levels have none).
const MemoryDebuggingLevel *namedMemoryDebuggingLevel(const QString &level)
{
    // The match is exact and case-sensitive. The pointer returned goes into the static table, so
    // it stays valid and nobody deletes it.
    for (const MemoryDebuggingLevel &row : memoryDebuggingLevels)
        if (level == QLatin1String(row.name))
            return &row;
    return nullptr;
}

void reportUnknownMemoryDebuggingLevel(const QString &level)
{
    qDebug("Unrecognised memory debugging level: %s", level.toLocal8Bit().constData());
}

// Appends an item to an option string, after a comma unless the string is
// still blank.
void addAllocatorOption(QString &options, const QString &item)
{
    // "basic" plus "inter=100" becomes "basic,inter=100"; a blank string plus "inter=100" becomes
    // "inter=100" with no leading comma.
    if (!options.trimmed().isEmpty())
        options += QLatin1Char(',');
    options += item;
}

// A decimal int child text; *ok as QString::toInt.
int suppressionNumber(const QDomElement &element, bool *ok) { return element.text().toInt(ok, 10); }

} // namespace

MemoryDebugger::MemoryDebugger(QWidget *dialogParent)
    : QObject(dialogParent), Saveable(QStringLiteral("MemoryDebugger"), 1, true), m_dialogParent(dialogParent)
{
    setObjectName(QStringLiteral("MemoryDebugger"));
    // Without a portal the file is passed over silently here; loadSuppressionsFile() itself would
    // report it as one that cannot be opened.
    if (Portal *portal = Portal::instance())
        loadSuppressionsFile(QStringLiteral("%1/share/suppressions").arg(portal->installDirectory()));
    // The slot is named by a string, so renaming settingsChanged() still compiles but breaks the
    // connection at run time.
    if (KyrConfig *config = KyrConfig::instance())
        config->connectChanged(ConfigKeys::memoryDebugging, this, SLOT(settingsChanged()));
}

MemoryDebugger::~MemoryDebugger() = default;

QString MemoryDebugger::checksForLevel(const QString &level)
{
    if (const MemoryDebuggingLevel *row = namedMemoryDebuggingLevel(level))
        return QLatin1String(row->checks);
    if (level.startsWith(customLevelPrefix))
        return level.mid(customLevelPrefix.size());
    // A bare "custom" without the colon ends up here too: it is neither in the table nor does it
    // carry the prefix.
    reportUnknownMemoryDebuggingLevel(level);
    return QString();
}

QString MemoryDebugger::levelDisplayName(const QString &level)
{
    if (const MemoryDebuggingLevel *row = namedMemoryDebuggingLevel(level))
        return tr(row->displayName);
    if (level.startsWith(customLevelPrefix))
        return tr("Custom");
    reportUnknownMemoryDebuggingLevel(level);
    return QString();
}

// Appends the items in a fixed order after the level's checks. Level "runtime", interval 100, no
// guard pages, backtraces on, threshold off and no debug log give
// "basic,check-fence,free-protect,inter=100,stack-depth=50,cumulative-totals,threshold=-1".
QString MemoryDebugger::allocatorOptions() const
{
    const KyrConfig *config = KyrConfig::instance();
    if (!config)
        return QString();
    QString options = checksForLevel(config->memoryDebuggingSetting());
    // A negative interval means that none is set; 0 is still passed on.
    if (config->memoryDebuggingInterval() >= 0)
        addAllocatorOption(options, QStringLiteral("inter=%1").arg(config->memoryDebuggingInterval()));
    if (!config->memoryDebuggingGuardPageOptions().isEmpty())
        addAllocatorOption(options, config->memoryDebuggingGuardPageOptions());
    const bool backtraces = config->memoryDebuggingBacktracesEnabled();
    // A custom check list may bring its own stack-depth item, which then stands instead of the
    // default of 50.
    if (backtraces && !options.contains(QLatin1String("stack-depth=")))
        addAllocatorOption(options, QStringLiteral("stack-depth=50"));
    if (backtraces)
        addAllocatorOption(options, QStringLiteral("cumulative-totals"));
    if (envSwitchEnabled("DMALLOC_DEBUG_LOG"))
        addAllocatorOption(options, QStringLiteral("debug=0x2000000"));
    // The threshold is written in every case, with -1 when it is switched off.
    addAllocatorOption(options, QStringLiteral("threshold=%1")
                                    .arg(config->memoryDebuggingThresholdEnabled() ? config->memoryDebuggingThreshold()
                                                                                   : -1));
    return options;
}

void MemoryDebugger::applySettings(const ProcessRankSet &ranks)
{
    // Without a configuration all ranks count as the subset, so no rank falls into the second
    // call. With ranks 0 to 7 and a subset of 0 to 3, ranks 0 to 3 get the option string and 4 to
    // 7 a null one; both groups get the same suppressions.
    const KyrConfig *config = KyrConfig::instance();
    const ProcessRankSet subset = config ? config->memoryDebuggingSubset() : KyrConfig::allRanks();
    const QStringList texts = suppressionsToTexts(m_suppressions);
    // The system model drops a request whose rank set is empty.
    VProcess::setMemoryDebuggingSettings(ranks.intersected(subset), allocatorOptions(), texts);
    VProcess::setMemoryDebuggingSettings(ranks.subtracted(subset), QString(), texts);
}

void MemoryDebugger::settingsChanged() { applySettings(VProcess::allProcesses()); }

void MemoryDebugger::numProcsChanged()
{
    // With 0 to 3 known and 0 to 7 present, only 4 to 7 are sent the settings and then join the
    // known ranks. Ranks are not taken out of m_knownRanks again.
    const ProcessRankSet added = VProcess::allProcesses().subtracted(m_knownRanks);
    applySettings(added);
    m_knownRanks.unite(added);
}

bool MemoryDebugger::appendSuppression(const Suppression &suppression)
{
    if (m_suppressions.contains(suppression))
        return false;
    m_suppressions.append(suppression);
    return true;
}

void MemoryDebugger::addSuppression(const Suppression &suppression)
{
    // A duplicate leaves the list as it was and so asks for no save, but the whole list is sent to
    // the processes either way.
    if (appendSuppression(suppression))
        emit saveSessionRequested();
    VProcess::setMemoryDebuggingSettings(VProcess::allProcesses(), QString(), suppressionsToTexts(m_suppressions));
}

PointerDetailsDialog *MemoryDebugger::showAllocationStack(const QString &pointer)
{
    const KyrConfig *config = KyrConfig::instance();
    // The environment switch overrides the configuration, and having no configuration counts as
    // off. Callers must be ready for null.
    if (envSwitchEnabled("DISABLE_MEMORY_DEBUGGING") || !config || !config->isMemoryDebuggingOn())
        return nullptr;
    // m_dialogParent is a QPointer: if the parent widget has been deleted meanwhile, the dialog
    // simply opens without one.
    auto *dialog = new PointerDetailsDialog(m_dialogParent.data());
    // The dialog's requests are passed on as this object's own signals, so listeners connect once
    // here and not to each dialog.
    connect(dialog, &PointerDetailsDialog::launchAssistant, this, &MemoryDebugger::launchAssistant);
    connect(dialog, &PointerDetailsDialog::sendExpressionToCPC, this, &MemoryDebugger::sendExpressionToCPC);
    connect(dialog, &PointerDetailsDialog::sendExpressionToCTC, this, &MemoryDebugger::sendExpressionToCTC);
    PointerDetailsDialog::requestDetails(dialog, pointer, -6);
    // The dialog deletes itself when closed, so a caller that keeps the returned pointer must
    // guard it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

void MemoryDebugger::loadSuppressionsFile(const QString &path)
{
    Portal *portal = Portal::instance();
    QString text;
    // readTextFile() reports success with 0. Opening, parsing and validating each have their own
    // message, and the first two failures end the load before any entry is added.
    if (!portal || portal->readTextFile(path, text) != 0) {
        qCritical().noquote() << tr("Can't open suppressions file: %0").replace(QLatin1String("%0"), path);
        return;
    }
    QDomDocument document(QStringLiteral("suppressions"));
    if (!document.setContent(text)) {
        qCritical().noquote() << tr("Error parsing suppressions file: %0").replace(QLatin1String("%0"), path);
        return;
    }
    if (!load(document.documentElement(), false))
        qCritical().noquote() << tr("Error validating suppressions file: %0").replace(QLatin1String("%0"), path);
}

bool MemoryDebugger::load(const QDomElement &element, bool)
{
    bool valid = true;
    const QString entryName = QStringLiteral("suppression");
    // Elements of other names between the entries are skipped, and an element without entries
    // counts as valid.
    for (QDomElement entry = element.firstChildElement(entryName); !entry.isNull();
         entry = entry.nextSiblingElement(entryName)) {
        const QDomElement frameElement = entry.firstChildElement(QStringLiteral("frame"));
        if (frameElement.isNull()) {
            // An entry without a frame or position is dropped, but the loop goes on so that one
            // bad entry does not cost those after it.
            valid = false;
            continue;
        }
        bool ok = false;
        const int frame = suppressionNumber(frameElement, &ok);
        valid = valid && ok;
        const QDomElement positionElement = entry.firstChildElement(QStringLiteral("position"));
        if (positionElement.isNull()) {
            valid = false;
            continue;
        }
        const QString function = positionElement.firstChildElement(QStringLiteral("function")).text();
        const QDomElement fileElement = positionElement.firstChildElement(QStringLiteral("file"));
        const QString file = fileElement.text();
        int line = 0;
        if (!fileElement.isNull()) {
            // The line is looked for only among the siblings after the file, which is the order
            // save() writes. A named file needs a line above 0; an empty file element may go
            // without one.
            const QDomElement lineElement = fileElement.nextSiblingElement(QStringLiteral("line"));
            if (lineElement.isNull()) {
                valid = valid && file.isEmpty();
            } else {
                line = suppressionNumber(lineElement, &ok);
                valid = valid && ok && line > 0;
            }
        }
        if (function.isEmpty() && file.isEmpty())
            valid = false;
        appendSuppression(Suppression(frame, Position(function, file, line, -1, 0)));
    }
    return valid;
}

void MemoryDebugger::save(QXmlStreamWriter &writer, bool)
{
    // Writes straight into the element the caller has open, in the shape load() reads. Entries
    // from the installation's file are written too; when a session is loaded again,
    // appendSuppression() drops them as duplicates.
    for (const Suppression &suppression : qAsConst(m_suppressions)) {
        const Position &position = suppression.position();
        writer.writeStartElement(QStringLiteral("suppression"));
        writer.writeTextElement(QStringLiteral("frame"), QString::number(suppression.frame()));
        writer.writeStartElement(QStringLiteral("position"));
        if (!position.function.isEmpty())
            writer.writeTextElement(QStringLiteral("function"), position.function);
        // The line belongs to the file and is left out with it; load() then takes it as 0.
        if (!position.file.isEmpty()) {
            writer.writeTextElement(QStringLiteral("file"), position.file.filePath());
            writer.writeTextElement(QStringLiteral("line"), QString::number(position.line));
        }
        // Closes the position first, then the suppression around it.
        writer.writeEndElement();
        writer.writeEndElement();
    }
}
