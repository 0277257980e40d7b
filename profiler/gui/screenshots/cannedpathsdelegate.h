#pragma once

// The project files pane's rows as the canned job's machine shows them: a
// folder below the local data root is named as the folder the job's files
// came from there. Set on the pane's tree view for one grab, then the view
// gets its own delegate back.

#include "gui/projectfiles/projectfilesitemdelegate.h"

#include <QString>

class CannedPathsDelegate : public ProjectFilesItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY(CannedPathsDelegate)

public:
    // Texts that are `localFolder`, or begin with it and a "/", begin with
    // `cannedFolder` instead.
    CannedPathsDelegate(const QString &localFolder, const QString &cannedFolder);
    ~CannedPathsDelegate() override;

    QString shownText(const QString &text) const;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QString m_localFolder;
    QString m_cannedFolder;
};
