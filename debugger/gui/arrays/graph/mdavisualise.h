#pragma once

// The array viewer's 3-D visualisation window: the graph of a slice with a
// legend row per process (its colour and a check box that shows or hides
// its data), File, View and Viewpoint menus, and Close and Help. The array
// viewer's actor creates it, clears it before a new request and hands it
// each process's raw-data answer (binary doubles); every run of values in
// an answer becomes one surface of the graph.

#include <QColor>
#include <QDialog>
#include <QMap>

#include <map>
#include <memory>

class ArrayResponse;
class Graph3DGL;
class LegendItem;
class QAction;
class QMenu;
class QVBoxLayout;

namespace Ui {
class MDAVisualise;
}

class MDAVisualise : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(MDAVisualise)

public:
    explicit MDAVisualise(QWidget *parent = nullptr, const char *name = nullptr);
    ~MDAVisualise() override;

    // The colour of a rank in the graph: entry (rank + 1) mod 13 of the
    // window's table, so rank 0 has entry 1 and rank 12 entry 0.
    static QColor processColour(int rank);

    // Whether the job's nodes answer in the opposite byte order from this
    // front end's (the system model's VSystem2::needsByteSwap); the values
    // of later answers are swapped before they are drawn. Off at first.
    void setNeedsByteSwap(bool swap) { m_byteSwap = swap; }
    bool needsByteSwap() const { return m_byteSwap; }

    QMap<int, LegendItem *> legendItems() const { return m_legendItems; }
    // The surface ids made from a rank's data, in the order made.
    QList<int> surfaceIds(int rank) const;
    QMenu *viewMenu() const { return m_viewMenu; }
    QMenu *viewpointMenu() const { return m_viewpointMenu; }
    QAction *saveImageAction() const { return m_saveImageAction; }

    // The graph; the actor drives it directly.
    Graph3DGL *plot = nullptr;

signals:
    void launchAssistant(const QString &page);

public slots:
    void addData(const ArrayResponse *response);
    void clicked(int pid, bool c);
    void clear();
    void viewpointMenuAboutToShow();
    void viewMenuAboutToShow();
    void changeViewpoint(QAction *action);
    void helpRequested();

private:
    struct ProcessEntry
    {
        QList<int> surfaceIds;
        QColor colour;
        int pid = 0;
    };

    ProcessEntry &entryFor(int rank);
    void addLegendRow(int rank, const QColor &colour);
    void addRuns(const ArrayResponse &response, ProcessEntry &entry);
    void buildMenus();

    std::unique_ptr<Ui::MDAVisualise> m_ui;
    QVBoxLayout *m_legendLayout = nullptr;
    QMap<int, LegendItem *> m_legendItems;
    std::map<int, std::unique_ptr<ProcessEntry>> m_processes;
    QMenu *m_viewpointMenu = nullptr;
    QMenu *m_viewMenu = nullptr;
    QAction *m_saveImageAction = nullptr;
    int m_nextSurfaceId = 1;
    bool m_byteSwap = false;
};
