/*
 * Holds the records that a CategoryRef points into and answers questions about them. The phylum
 * constructor takes over both vectors and fills its pointer lists from them. Key lookups scan the
 * records, while ownsCategory decides by address alone, and assignToGroup relies on it before it
 * writes to a record. The free accessors put a null check in front of one record getter each, so
 * callers need not test a reference first.
 */
#include "profiler/gui/categories/categoryphylum.h"

#include <QMetaType>

#include <functional>

// A flag is true when its bit is set in the mask: 5 (1 + 4) sets countsSleepingSamples and
// helperThreadTime and leaves the rest false. The group stays null until assignToGroup sets it.
Category::Category(const QString &key, const QString &id, const QString &name, const QString &toolTip,
                   const QString &description, int flagMask)
    : mName(name)
    , mToolTip(toolTip)
    , mId(id)
    , mDescription(description)
    , mKey(key)
    , mCountsSleepingSamples(flagMask & CountsSleepingSamples)
    , mIncludesCallees(flagMask & IncludesCallees)
    , mHelperThreadTime(flagMask & HelperThreadTime)
    , mMainThreadActivity(flagMask & MainThreadActivity)
    , mColourFunctionNames(flagMask & ColourFunctionNames)
{
}

CategoryGroup::CategoryGroup(const QString &key, const QString &name, const QString &description)
    : mKey(key)
    , mName(name)
    , mDescription(description)
{
}

bool CategoryGroup::containsMember(CategoryRef category) const
{
    return mMembers.contains(category);
}

void CategoryGroup::appendMember(CategoryRef category)
{
    mMembers.append(category);
}

QString categoryName(CategoryRef category)
{
    return category ? category->name() : QString();
}

QString categoryToolTip(CategoryRef category)
{
    return category ? category->toolTip() : QString();
}

QString categoryId(CategoryRef category)
{
    return category ? category->id() : QString();
}

QString categoryDescription(CategoryRef category)
{
    return category ? category->description() : QString();
}

QString categoryKeyText(CategoryRef category)
{
    return category ? category->key() : QStringLiteral("nullptr");
}

const CategoryGroup *categoryGroup(CategoryRef category)
{
    return category ? category->group() : nullptr;
}

bool categoryCountsSleeping(CategoryRef category)
{
    return category && category->countsSleepingSamples();
}

bool categoryIncludesCallees(CategoryRef category)
{
    return category && category->includesCallees();
}

CategoryPhylum::CategoryPhylum(std::vector<CategoryGroup> groups, std::vector<Category> categories)
    : mGroupRecords(std::move(groups))
    , mCategoryRecords(std::move(categories))
{
    registerCategoryRefMetaType();
    mGroups.reserve(int(mGroupRecords.size()));
    // The loop variable must stay a reference, here and below: the address of a copy would dangle
    // after each round.
    for (const CategoryGroup &group : mGroupRecords)
        mGroups.append(&group);
    mCategories.reserve(int(mCategoryRecords.size()));
    for (const Category &category : mCategoryRecords)
        mCategories.append(&category);
    // The other orders start as the definition order, so a subclass sets only those that differ.
    mScalingOrder = mCategories;
    mGlyphOrder = mCategories;
    mDisplayTable = mCategories;
}

CategoryPhylum::~CategoryPhylum() = default;

CategoryRef CategoryPhylum::findCategory(const QString &key) const
{
    for (const Category &category : mCategoryRecords) {
        if (category.key() == key)
            return &category;
    }
    return nullptr;
}

const CategoryGroup *CategoryPhylum::findGroup(const QString &key) const
{
    for (const CategoryGroup &group : mGroupRecords) {
        if (group.key() == key)
            return &group;
    }
    return nullptr;
}

bool CategoryPhylum::ownsCategory(CategoryRef category) const
{
    if (!category || mCategoryRecords.empty())
        return false;
    const Category *first = mCategoryRecords.data();
    // std::less orders pointers into unrelated arrays too, where the built-in comparison promises
    // no result. The range is half open: with 3 records, offsets 0 to 2 pass and 3 fails.
    return std::less_equal<const Category *>()(first, category)
        && std::less<const Category *>()(category, first + mCategoryRecords.size());
}

void CategoryPhylum::assignToGroup(CategoryRef category, const CategoryGroup *group)
{
    if (!category || !ownsCategory(category) || category->group())
        return;
    // The offset turns the const reference into the writable record.
    Category &record = mCategoryRecords[std::size_t(category - mCategoryRecords.data())];
    record.mGroup = group;
    for (CategoryGroup &own : mGroupRecords) {
        // appendMember does not look for duplicates itself, so the test is made here.
        if (&own == group && !own.containsMember(category))
            own.appendMember(category);
    }
}

void registerCategoryRefMetaType()
{
    // The static initialiser runs once, so every phylum constructor can call this.
    static const int id = qRegisterMetaType<CategoryRef>("CategoryRef");
    Q_UNUSED(id)
}
