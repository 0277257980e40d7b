#pragma once

// Keeps a tree view looking the same while its model is rebuilt: before the
// refresh it records which items are expanded, which is current and where
// the view is scrolled; after it, it restores them. Items are known by the
// path of their column-0 display texts ("//a/b"; a sibling repeating an
// earlier path gets "x" appended), since indexes do not survive a rebuild.

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QAbstractItemModel;
class QModelIndex;
class QTreeView;

class OpenMemory : public QObject
{
    Q_OBJECT

public:
    OpenMemory(QTreeView *view, QObject *parent = nullptr);

    // Connects the model's signals (SIGNAL() signatures; the interim one may
    // be null) to the save, restore and interim restore slots.
    void track(QAbstractItemModel *model, const char *saveSignal, const char *restoreSignal,
               const char *interimRestoreSignal);

    bool isSaved() const { return m_saved; }
    // The rows whose state is recorded: none once the state is restored.
    int recordedRows() const { return m_expandedByPath.size(); }
    QString currentPath() const { return m_currentPath; }
    // Forgets what was recorded, and the next save records nothing: the
    // model is about to be reset to a tree without rows, where the state of
    // the rows open now has nowhere to go back to (recording it walks every
    // open row, which for a tree opened whole is every row).
    void forgetBeforeEmptyReset();

public slots:
    // The first of nested saves wins.
    void saveDisplayState();
    // Restores and ends the saved state; nothing while nothing is saved.
    void restoreDisplayState();
    // Restores what was recorded last and keeps the saved state.
    void interimRestoreDisplayState();

private:
    enum class WalkMode { Save, Restore };
    // The paths a walk has given out, and for each text path the count of
    // "x" suffixes from which the next free one is searched.
    struct Seen
    {
        QSet<QString> paths;
        QHash<QString, int> suffixes;
    };
    void restore();
    void walk(const QModelIndex &index, const QString &parentPath, Seen &seen, WalkMode mode);

    QPointer<QTreeView> m_view;
    QPointer<QAbstractItemModel> m_model;
    QMap<QString, bool> m_expandedByPath;
    QString m_currentPath;
    int m_horizontalScroll = 0;
    int m_verticalScroll = 0;
    bool m_saved = false;
    bool m_skipNextSave = false;
};
