#pragma once

// One heap pointer in the address-info tree of the current-memory-usage
// window. Column 0 describes it, column 1 holds a sort text in which text
// order is address order; the pointer itself ("0x" and lower-case
// hexadecimal digits) is what opening its details asks for.

#include <QString>
#include <QTreeWidgetItem>

class PointerItem : public QTreeWidgetItem
{
public:
    PointerItem(QTreeWidgetItem *parent, const QString &description, const QString &sortText,
                const QString &pointerText);
    ~PointerItem() override;

    const QString &pointerText() const { return m_pointerText; }

private:
    QString m_pointerText;
};
