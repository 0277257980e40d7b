#pragma once

// Category families ("phyla"). A phylum owns a fixed list of Category records,
// optionally grouped into CategoryGroup records, and four orders of them:
// definition order, the order in which glyph scaling hands out time, the
// order in which glyph bars are stacked, and the display table (where null
// entries separate groups of lines). Everything else refers to a category by
// a CategoryRef, the address of its record inside the phylum, and compares,
// orders and hashes it by that address only.

#include <QMetaType>
#include <QString>
#include <QVector>

#include <vector>

class Category;
class CategoryGroup;
class CategoryPhylum;

// A reference to one category of a phylum; null stands for no category (and,
// in a display table, for a separator). Carried in item data as "CategoryRef".
using CategoryRef = const Category *;
using CategoryList = QVector<CategoryRef>;

class Category
{
public:
    // Bits of the flag mask, in this order.
    enum Flag {
        CountsSleepingSamples = 1 << 0,
        IncludesCallees = 1 << 1,
        HelperThreadTime = 1 << 2,
        MainThreadActivity = 1 << 3,
        ColourFunctionNames = 1 << 4,
    };

    Category(const QString &key, const QString &id, const QString &name, const QString &toolTip,
             const QString &description, int flagMask);

    // The tool tip and the description are rich text (texts taken from a
    // profile are escaped in them); name, id and key are plain text.
    const CategoryGroup *group() const { return mGroup; }
    const QString &name() const { return mName; }
    const QString &toolTip() const { return mToolTip; }
    const QString &id() const { return mId; }
    const QString &description() const { return mDescription; }
    const QString &key() const { return mKey; }
    // Sleeping samples in a frame of this category count as its time.
    bool countsSleepingSamples() const { return mCountsSleepingSamples; }
    // A node of this category counts its whole subtree's samples as its own.
    bool includesCallees() const { return mIncludesCallees; }
    // Time of a thread serving a runtime rather than the program.
    bool helperThreadTime() const { return mHelperThreadTime; }
    // Main-thread activity outside OpenMP regions.
    bool mainThreadActivity() const { return mMainThreadActivity; }
    // The stack views paint a frame's function name in the category's colour.
    bool colourFunctionNames() const { return mColourFunctionNames; }

private:
    friend class CategoryPhylum;

    const CategoryGroup *mGroup = nullptr;
    QString mName;
    QString mToolTip;
    QString mId;
    QString mDescription;
    QString mKey;
    bool mCountsSleepingSamples = false;
    bool mIncludesCallees = false;
    bool mHelperThreadTime = false;
    bool mMainThreadActivity = false;
    bool mColourFunctionNames = false;
};

class CategoryGroup
{
public:
    CategoryGroup(const QString &key, const QString &name, const QString &description);

    const QString &key() const { return mKey; }
    const QString &name() const { return mName; }
    const QString &description() const { return mDescription; }
    const CategoryList &members() const { return mMembers; }
    bool containsMember(CategoryRef category) const;
    void appendMember(CategoryRef category);

private:
    CategoryList mMembers;
    QString mKey;
    QString mName;
    QString mDescription;
};

// Null-safe texts of a reference: empty for null.
QString categoryName(CategoryRef category);
QString categoryToolTip(CategoryRef category);
QString categoryId(CategoryRef category);
QString categoryDescription(CategoryRef category);
// The key, or "nullptr" for null (debug output of hit counts).
QString categoryKeyText(CategoryRef category);
// The category's group, or null (also for a null reference).
const CategoryGroup *categoryGroup(CategoryRef category);
// Flag tests that read false for a null reference.
bool categoryCountsSleeping(CategoryRef category);
bool categoryIncludesCallees(CategoryRef category);

class CategoryPhylum
{
public:
    CategoryPhylum(std::vector<CategoryGroup> groups, std::vector<Category> categories);
    virtual ~CategoryPhylum();

    CategoryPhylum(const CategoryPhylum &) = delete;
    CategoryPhylum &operator=(const CategoryPhylum &) = delete;

    const CategoryList &categories() const { return mCategories; }
    const CategoryList &scalingOrder() const { return mScalingOrder; }
    const CategoryList &glyphOrder() const { return mGlyphOrder; }
    const CategoryList &displayTable() const { return mDisplayTable; }
    const QVector<const CategoryGroup *> &groups() const { return mGroups; }

    // First category (or group) of exactly that key, in definition order.
    CategoryRef findCategory(const QString &key) const;
    const CategoryGroup *findGroup(const QString &key) const;
    bool isEmpty() const { return mCategories.isEmpty(); }
    // The category is one of this phylum's records.
    bool ownsCategory(CategoryRef category) const;
    // The place of the category among the records (definition order, which
    // categories() keeps unless a subclass reorders it); -1 when the record
    // is not this phylum's.
    int recordIndex(CategoryRef category) const
    {
        return ownsCategory(category) ? int(category - mCategoryRecords.data()) : -1;
    }

protected:
    // The first group assigned to a category stays its group.
    void assignToGroup(CategoryRef category, const CategoryGroup *group);
    void setCategories(const CategoryList &list) { mCategories = list; }
    void setScalingOrder(const CategoryList &list) { mScalingOrder = list; }
    void setGlyphOrder(const CategoryList &list) { mGlyphOrder = list; }
    void setDisplayTable(const CategoryList &list) { mDisplayTable = list; }

private:
    // Never resized after construction, so references into them stay valid.
    std::vector<CategoryGroup> mGroupRecords;
    std::vector<Category> mCategoryRecords;
    QVector<const CategoryGroup *> mGroups;
    CategoryList mCategories;
    CategoryList mScalingOrder;
    CategoryList mGlyphOrder;
    CategoryList mDisplayTable;
};

Q_DECLARE_METATYPE(CategoryRef)

// Registers CategoryRef with the meta-type system under "CategoryRef"; the
// process-wide phyla call it, so does anything that puts one in a QVariant.
void registerCategoryRefMetaType();
