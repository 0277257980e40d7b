#pragma once

// The thread bar: the threads of the current process as one fixed row of
// boxes, coloured by state (paused, playing, finished) like the process
// boxes of the group bar, from which the user picks the current thread. Its
// menu offers the session's thread filter and the view modes; each box
// explains its thread in a tool tip. The bar's view mode is kept in session
// files under "threads". GUI thread only.

#include "config/saveable.h"
#include "debugger/gui/processes/plistview.h"
#include "debugger/model/vprocess.h"

#include <QMenu>

class ThreadGroupWidget : public PListView, public Saveable
{
    Q_OBJECT

public:
    explicit ThreadGroupWidget(QWidget *parent = nullptr);
    ~ThreadGroupWidget() override;

    QString getStateName(int state) const override;
    void setView(GroupDisplayView view) override;
    QString getItemToolTip(int item) const override;

    bool load(const QDomElement &element, bool partial) override;
    void save(QXmlStreamWriter &writer, bool partial) override;

    QMenu *contextMenu() { return &m_menu; }
    bool usesProcessRankInLabel() const { return m_useProcessRankInLabel; }

    // The label of a thread's box: "K" and the display id for a GPU thread.
    static QString itemLabel(int displayId, bool gpu);

signals:
    void threadClicked(ThreadIndex tid);
    void sizesChanged();

public slots:
    void populateWithCurrentThreads();
    void relabelMainRow();
    void useProcessRankInLabel(bool on);
    void processFinished();
    void processStopped();
    void processPlayed();
    void reset();
    void setSizes(bool refresh) override;

protected slots:
    virtual void singleItemSelected(const QString &g, int threadDisplayId);
    void contextMenuEvent(QContextMenuEvent *e) override;
    void displayMenu(PListRow *g, int i, const QPoint &p) override;

private slots:
    void showAllThreads();
    void hideOpenMpControlThreads();
    void hideSystemThreads();
    void nomenclatureChanged();

private:
    void populateFromThreadList(VProcess *process);
    void populateFromThreadTable(VProcess *process);
    QString gpuToolTip(const ThreadResponse *thread) const;
    QString threadToolTip(const VProcess *process, ThreadIndex index, const ThreadResponse *thread) const;
    PListRow *mainRow() const { return rows.isEmpty() ? nullptr : rows.first(); }

    QMenu m_menu{this};
    int m_lastHeight = -1;
    bool m_useProcessRankInLabel = false;
};
