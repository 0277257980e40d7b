/*
 * Chooses how a project files row is drawn and leaves the drawing itself to QStyledItemDelegate,
 * handing it an adjusted copy of the style option where needed.
 */
#include "gui/projectfiles/projectfilesitemdelegate.h"

#include "gui/projectfiles/projectfilesmodel.h"

ProjectFilesItemDelegate::ProjectFilesItemDelegate() : QStyledItemDelegate(nullptr) {}

ProjectFilesItemDelegate::~ProjectFilesItemDelegate() = default;

void ProjectFilesItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    // Tested before the found flag, so top-level rows keep their normal colours whatever their
    // flag says.
    if (!index.parent().isValid()) {
        QStyleOptionViewItem top(option);
        top.textElideMode = Qt::ElideLeft;
        QStyledItemDelegate::paint(painter, top, index);
        return;
    }
    if (index.data(ProjectFilesModel::FoundRole).toBool()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem missing(option);
    missing.palette.setCurrentColorGroup(QPalette::Disabled);
    const QBrush text(option.palette.color(QPalette::Disabled, QPalette::Text));
    const QBrush highlighted(option.palette.color(QPalette::Disabled, QPalette::HighlightedText));
    // The style picks the colour group from the item's state, so the disabled brushes are written
    // into all three groups; setting the current group alone would not hold for an active or
    // selected row.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Disabled, QPalette::Inactive}) {
        missing.palette.setBrush(group, QPalette::Text, text);
        missing.palette.setBrush(group, QPalette::HighlightedText, highlighted);
    }
    QStyledItemDelegate::paint(painter, missing, index);
}

#include "moc_projectfilesitemdelegate.cpp"
