#pragma once

// The HTML logs: an XHTML page built as a DOM tree, with the element and
// table builders that every renderer of the logbook uses. On its own an
// HtmlLog is a scratch document (a null title gives a body-only one); the
// whole-logbook page that is written to a file is CompleteHtmlLog.
//
// Outside text (names from the debugged program, messages, file names)
// only ever enters the page as DOM text nodes or attribute values, so the
// serialiser escapes it.

#include "gui/offlinelog.h"

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Elements travel inside QVariants into HtmlLog::appendValue.
Q_DECLARE_METATYPE(QDomElement)

class LogData;
class LogLeaks;
class LogMessage;
class LogOutput;
class LogRawOutput;
class ProjectFilesIndex;
class TracepointResponse;
class TracepointValues;
struct BacktraceAllocation;
struct RankAllocation;
class QPixmap;
class VariableOfflineMap;

class HtmlLog : public FileOfflineLog
{
    Q_OBJECT
    Q_DISABLE_COPY(HtmlLog)

public:
    // The first line number of a source preview when none is shown.
    static constexpr uint NoLineNumbers = ~0u;
    // Flags of createToggle.
    enum ToggleFlag { ToggleBreakBefore = 1, ToggleStartExpanded = 2 };

    HtmlLog(QObject *parent, const QString &title, const QString &heading, bool withLeaks);
    ~HtmlLog() override;

    // The page with its scripts and style sheets inlined.
    QString contentsText() const override;
    static QString styleSheet();

    // "<own file without suffix>-<section>.<suffix>".
    virtual QString sectionFileName(const QString &sectionId) const;

    // The expandable variables of one stack frame, for the last column of
    // a stack table: an empty text when there are none.
    QVariant stackRowDetails(const QString &rankAndThread, const QVariantMap &variables, int row) const override;
    // The stack table with a Source column of previews around each frame's
    // line; empty when the log has no project files index.
    QVariantList addSourceColumn(const QVariantList &stack, bool mark);

    const QDomDocument &document() const { return m_document; }
    QDomElement htmlElement() const { return m_htmlElement; }
    QDomElement bodyElement() const { return m_bodyElement; }
    QDomElement messagesElement() const { return m_messagesElement; }
    QDomElement tracepointsElement() const { return m_tracepointsElement; }
    QDomElement outputElement() const { return m_outputElement; }
    QDomElement leakReportElement() const { return m_leakReportElement; }
    bool withLeaks() const { return m_withLeaks; }
    quint32 &messageCount() { return m_messageCount; }
    quint32 &tracepointCount() { return m_tracepointCount; }
    int &stackCounter() { return m_stackCounter; }
    int &localsCounter() { return m_localsCounter; }

    // Element helpers; "create" returns the node unattached.
    QDomElement createElement(const QString &tagName);
    QDomElement createTextElement(const QString &tagName, const QString &text);
    QDomText createText(const QString &text);
    void appendChild(QDomNode parent, const QDomNode &child);
    void appendToBody(const QDomNode &node);
    QDomElement createAnchor(const QString &name);
    QDomElement createLink(const QString &target);
    QDomElement createBreak();
    QDomElement createClearDiv();
    QDomElement createScript();
    void appendWithNonBreakingSpaces(QDomNode parent, const QString &text);
    QDomElement createImage(const QPixmap &pixmap, const QString &alternativeText);
    // The logbook XML as a comment of the html element.
    void appendLogbookXml(const QString &text);

    // Cells, tables, rows, toggles and values.
    QDomElement createCell(const QDomNode &node);
    void appendLines(QDomElement parent, const QString &text);
    void appendValue(QDomElement parent, const QVariant &value);
    QDomElement createSourcePreview(const QString &source, uint firstLine, bool fortran);
    QDomElement createTable(bool numbered, const QVariantList &headers, const QString &cssClass, const QString &id);
    QDomElement createTopLevelTable(const QStringList &headers, const QString &id);
    QDomElement addNumberedRow(QDomElement tbody, quint32 &counter, bool numbered);
    QDomElement createToggle(const QDomNode &title, const QDomNode &content, int flags);
    QDomElement createTextToggle(const QString &title, const QDomNode &content, int flags);
    QDomElement createNestedTable(const QVariantList &rows, const QString &id);
    QDomElement createStackTable(const QVariantList &rows, const QString &id);

    // The Additional Information row of the data collected with a stop:
    // stacks, current stack, locals and evaluations, each in a block.
    void renderCollectedData(const QMap<int, const LogData *> &collected);
    // Rows after the table's body for the evaluated expressions ("$" keys).
    void appendExpressionRows(QDomElement table, const QVariantMap &variables);
    QList<QDomElement> expressionChildRows(const QString &tableId, const VariableOfflineMap &entry);

    // Rows of the messages and tracepoints tables and lines of the output
    // section.
    void renderMessage(const LogMessage &message);
    void renderOutput(const LogOutput &output);
    void renderRawOutput(const LogRawOutput &output);
    // Returns the new row of the tracepoints table.
    QDomElement renderTracepointHit(const TracepointResponse &hit);
    // Replaces the cells after the number of a row of renderTracepointHit
    // by those of the hit (the hit took in more processes).
    void refillTracepointRow(QDomElement row, const TracepointResponse &hit);

    // The display lists of a hit's values (one list per variable, in the
    // hit's order). The
    // tracepoint log installs its own builder, with sparklines; without it
    // each list is the name with a colon and the value text.
    using TracepointValueList = QVariantList (*)(const TracepointValues &values, int flags);
    static void setTracepointValueList(TracepointValueList function);
    static QVariantList tracepointValueList(const TracepointValues &values, int flags);

    // The memory-leak report: a bar per rank of coloured segments, one per
    // allocating function, a legend, the call paths behind each segment
    // and the data as CSV.
    void renderLeakReport(const LogLeaks &leaks);
    void appendLeakReportHeading(int processCount, int rankLimit, int locationLimit);
    void appendAcrossSpacer(QDomNode parent);
    void appendLegendRow(QDomElement legendBody, const QDomNode &label, int segment, int segmentCount);
    // callPaths, location and container may be null (the Other segment).
    void appendLeakSegment(QDomElement bar, int segmentCount, float fraction, quint64 size, int segment, int rank,
                           int processCount, int traceLimit, const QVector<BacktraceAllocation> *callPaths,
                           const QString *location, QDomElement *container);
    void appendCsvExport(const QString &csvText);

    // Navigation bars and the sections of the complete page.
    void appendNavigationBar(const QString &id, bool fileLinks);
    void addMessagesSection();
    void addTracepointsSection();
    void addOutputSection();
    void addLeaksSection();

protected:
    QDomDocument m_document;
    QDomElement m_htmlElement;
    QDomElement m_bodyElement;
    QDomElement m_messagesElement;
    quint32 m_messageCount = 0;
    QDomElement m_tracepointsElement;
    quint32 m_tracepointCount = 0;
    QDomElement m_outputElement;
    QDomElement m_leakReportElement;
    bool m_withLeaks = false;
    int m_stackCounter = 0;
    int m_localsCounter = 0;

private:
    void appendLeakCallPaths(QDomElement container, int rank, int segment, int processCount, int traceLimit,
                             const QVector<BacktraceAllocation> &callPaths, const QString &location);
    void appendLeakColourRules(int locationCount);
    void buildSkeleton(const QString &title, const QString &heading);
    QDomElement createNestedTable(const QVariantList &rows, const QString &id, bool stackRows);
};

// The public and system identifiers of the pages' document type.
extern const char htmlLogPublicId[];
extern const char htmlLogSystemId[];

// Sets the attribute to its current value followed by the suffix.
void appendAttribute(QDomElement element, const QString &name, const QString &suffix);
// The logbook XML as it is kept in a page's comment, and back. Reading
// back also takes the pages written before "&hyphen;" in a text was
// escaped.
QString escapeLogbookXml(const QString &text);
void unescapeLogbookXml(QString &text);
bool isHtmlSuffix(const QString &suffix);

// Rows for HtmlLog::createNestedTable of a variables map (name to a flags
// text followed by the value's display items).
QVariantList variableRows(const QVariantMap &variables);
QVariantList toVariantList(const QStringList &texts);

// The leak report's helpers. The tolerance is KYR_LEAK_REPORT_MIN_SEGMENT
// (a percentage) as a fraction, 0.01 when unset or not a number.
double leakReportMinSegment();
QString leakLocationLimitNote(int locationLimit);
quint64 largestRankTotal(const QVector<RankAllocation> &ranks);
// Moves every location smaller than the threshold into the rank's others.
void foldSmallLocations(RankAllocation &rank, quint64 threshold);
// Page-script calls chained onto an element's event attributes. The HTML
// goes into the call as a JavaScript string literal (javaScriptString).
void setTooltipHandlers(QDomElement element, const QString &tooltipId, const QString &html);
void setSegmentHoverHandlers(QDomElement element, int segment, int segmentCount);
// The text as the body of a single- or double-quoted JavaScript string:
// backslashes, quotes and line ends escaped, "<" as \x3c.
QString javaScriptString(const QString &text);
