#include "debugger/gui/memory/pointeritem.h"

PointerItem::PointerItem(QTreeWidgetItem *parent, const QString &description, const QString &sortText,
                         const QString &pointerText)
    : QTreeWidgetItem(parent, QStringList{description, sortText})
    , m_pointerText(pointerText)
{
}

PointerItem::~PointerItem() = default;
