#pragma once

// The graph of the message-queue window. Display mode 0 draws one node per
// shown rank, clockwise on a circle, with one curved arrow per queue entry;
// mode 1 gives every rank of the job an angle, draws the process groups as
// ring segments outside a circle and runs the arrows inside it. Everything
// is laid out in a logical square of 1000 by 1000 units around (500, 500),
// which viewTransform maps onto the widget. Setters merge into one
// recomputation per pass of the event loop.

#include "common/processset.h"
#include "debugger/gui/messagequeues/messagequeuetypes.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QPolygon>
#include <QSet>
#include <QString>
#include <QTransform>
#include <QWidget>

class QPainter;
class QPainterPath;
class VProcessGroup;

class MessageQueueWidget : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(MessageQueueWidget)

public:
    // One ring segment of a process group: ranks [start, end).
    struct GroupArc
    {
        int start = 0;
        int end = 0;
        QColor colour;
        int depth = 1;
        int groupIndex = -1;
    };

    // More displayed ranks than this show a notice instead of the nodes.
    static constexpr int MaxIndividualProcesses = 40;

    explicit MessageQueueWidget(QWidget *parent = nullptr);

    void setMessages(const MessageList &messages);
    void setCommunicators(const QMap<QString, ProcessRankSet> &commRanks);
    void setCurrentGroup(const VProcessGroup *group);
    void setDisplayMode(int mode);
    void setOnlyRanksWithMessages(bool on);
    void setNodeSize(int size);
    void setQueueVisibility(QueueVisibility *visibility) { m_queueVisibility = visibility; }

    QImage diagramKeyImage() const;

    // The state the drawing reads.
    const MessageList &messages() const { return m_messages; }
    int displayMode() const { return m_displayMode; }
    int nodeSize() const { return m_nodeSize; }
    ProcessRankSet displayedRanks() const { return m_displayedRanks; }
    int displayedCount() const { return m_displayedCount; }
    bool localRanks() const { return m_localRanks; }
    QString currentCommunicator() const { return m_currentCommunicator; }
    QMap<QString, ProcessRankSet> commRanks() const { return m_commRanks; }
    QList<QPoint> nodePositions() const { return m_nodePositions; }
    QList<int> groupLabelRanks() const { return m_groupLabelRanks; }
    QList<GroupArc> groupArcs() const { return m_groupArcs; }
    int maxDepth() const { return m_maxDepth; }
    int innerRadius() const { return m_innerRadius; }
    int ringWidth() const { return m_ringWidth; }
    int labelSize() const { return m_labelSize; }
    QTransform viewTransform() const { return m_viewTransform; }
    QSet<int> selectedProcesses() const { return m_selectedProcesses; }
    QSet<int> selectedGroups() const { return m_selectedGroups; }
    bool updatePending() const { return m_updatePending; }

    // Where things lie in the logical square.
    QPoint nodePosition(int index, double scale) const;
    QPoint rankPosition(int rank) const;
    // The group index under a widget point (mode 1), -1 for none.
    int groupAt(const QPoint &widgetPoint) const;
    // The step between the rank labels of the group ring for N processes.
    static int tickStep(int processCount);
    // An entry the graph does not draw: hidden, or a rank not displayed.
    bool isHidden(const QueueMessage &message) const;
    bool isOffGraph(const QueueMessage &message) const;

signals:
    void procSelectionChanged(const QSet<int> &ranks, bool localRanks);
    void groupSelectionChanged(const QSet<int> &groups);

public slots:
    void clear();
    void setLocalRanks(bool on);
    void setCommunicator(const QString &comm);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void doUpdate();

private:
    void scheduleUpdate();
    void computeDisplayedRanks();
    void layOutProcesses();
    void layOutGroups();
    int processCount() const;
    QPoint toLogical(const QPoint &widgetPoint) const;

    // One queue entry's curve: two quadratic halves through the bend's middle.
    struct QueueArrow
    {
        QPointF start;
        QPointF end;
        QPointF middle;
        QPointF control1;
        QPointF control2;
        const QPolygon *middleMarker = nullptr;
        bool head = false;
    };

    // Drawing (the painter in logical units unless said otherwise).
    QueueArrow queueArrow(const QueueMessage &message, double curvature, bool onCircle) const;
    void drawQueueArrow(QPainter &painter, int type, const QueueArrow &arrow, bool onCircle) const;
    void drawTooManyNotice(QPainter &painter) const;
    void drawQueueEntries(QPainter &painter, double curvature, bool onCircle) const;
    void drawProcessNodes(QPainter &painter) const;
    void drawGroupRing(QPainter &painter) const;
    void drawSegment(QPainter &painter, const GroupArc &arc, int levelWidth, float halfRankAngle,
                     bool highlighted) const;
    static void drawMarker(QPainter &painter, const QPolygon &marker, const QPointF &point,
                           const QPainterPath &along);
    QPair<QPen, QPen> pensOf(int type) const;

    void processPress(QMouseEvent *event);
    void groupPress(QMouseEvent *event);

    MessageList m_messages;
    int m_nodeSize = 50;
    QTransform m_viewTransform;
    QueueVisibility *m_queueVisibility = nullptr;
    QMap<int, QPair<QPen, QPen>> m_pens;
    QPolygon m_rectangleMarker;
    QPolygon m_triangleMarker;
    int m_displayMode = 0;
    ProcessRankSet m_currentGroupRanks;
    ProcessRankSet m_displayedRanks;
    QColor m_currentGroupColour;
    bool m_updatePending = false;
    QString m_currentCommunicator;
    QMap<QString, ProcessRankSet> m_commRanks;
    bool m_localRanks = false;
    int m_displayedCount = -1;
    bool m_showOnlyRanksWithMessages = false;
    QList<QPoint> m_nodePositions;
    QSet<int> m_selectedProcesses;
    QList<int> m_groupLabelRanks;
    QList<GroupArc> m_groupArcs;
    int m_maxDepth = 1;
    int m_innerRadius = 400;
    int m_ringWidth = 70;
    int m_labelSize = 0;
    float m_side = 1000.0f;
    QSet<int> m_selectedGroups;
};
