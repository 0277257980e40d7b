#pragma once

// The item texts of one run of an "array" reply, kept either one by one or
// as the packed text of joined items (separated by "," or, with the
// separator flag, ", "; with the quoted flag every item is in double
// quotes). The item count is worked out on first request and cached; -1
// means not yet.

#include <QString>
#include <QStringList>

class ArrayValues
{
public:
    ArrayValues(bool commaSpace = false, bool quoted = false);
    ArrayValues(const QString &text, bool commaSpace, bool quoted);
    explicit ArrayValues(const QStringList &items, bool commaSpace = false, bool quoted = false);
    // Copies the items, text and flags; the count is worked out anew.
    ArrayValues(const ArrayValues &other);
    ArrayValues &operator=(const ArrayValues &other);

    const QStringList &items() const { return m_items; }
    const QString &text() const { return m_text; }
    bool commaSpace() const { return m_commaSpace; }
    bool quoted() const { return m_quoted; }
    // The items when there are any; else 0 for a null text; else, for a
    // text of quoted values, those values (a separator inside one is part
    // of it); else the separators in the text plus one.
    int count() const;
    // The held text; else the items joined with the separator, each in
    // double quotes (inner ones doubled) when quoted; null without items.
    QString packedText() const;
    // The values one by one: the items when there are any; else, from a
    // text that begins with a double quote, the quoted values (a doubled
    // quote inside stands for one); else the text split at the separator,
    // empty pieces kept. None for a null text. Kept once worked out.
    QStringList values() const;
    // The values from `position` for `length`; the whole list (a copy) when
    // that covers it.
    ArrayValues slice(int position, int length) const;
    // The cached count, -1 while not worked out.
    int cachedCount() const { return m_count; }

private:
    mutable QStringList m_items;
    QString m_text;
    bool m_commaSpace = false;
    bool m_quoted = false;
    mutable int m_count = -1;
};
