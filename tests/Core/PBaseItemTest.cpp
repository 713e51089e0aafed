/*
 * Checks items that carry a name and a number, and the manager that owns them. Items made with new
 * are handed to AddItem, and the manager deletes them on Remove, on Destroy or when it is
 * destroyed itself. Each CountedItem raises a counter as it dies, which shows which items went and
 * that none was deleted twice. OpenItemMgr opens up the list order and the number generator, so
 * that tests can compare both directly.
 */
#include "Core/PBaseItem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <vector>

namespace
{
// Two managers would own and delete the same items.
static_assert(!std::is_copy_constructible_v<PItemMgr>);
static_assert(!std::is_copy_assignable_v<PItemMgr>);

// An item that counts how often it was destroyed.
class CountedItem : public PBaseItem
{
public:
    explicit CountedItem(int* destroyed) : m_destroyed(destroyed) {}
    ~CountedItem() override { ++*m_destroyed; }

private:
    // Not owned. Items may share one counter, which then holds their total.
    int* m_destroyed;
};

// Shows the list order and the numbering that derived managers use.
class OpenItemMgr : public PItemMgr
{
public:
    using PItemMgr::GenerateID;

    // The returned pointers are not owned, and those of items removed later go stale.
    std::vector<PBaseItem*> Items()
    {
        std::vector<PBaseItem*> items;
        for (uint32_t i = 0; i < m_items.GetSize(); ++i)
        {
            items.push_back(m_items[i]);
        }
        return items;
    }
};

class PItemMgrTest : public testing::Test
{
protected:
    // The manager owns the new item; the pointer returned is for comparing and must not be deleted
    // by the test.
    CountedItem* Add(const char* name, int* destroyed)
    {
        auto* const item = new CountedItem(destroyed);
        mgr.AddItem(item, name);
        return item;
    }

    // The items a test leaves in the manager are deleted with it after the test: their counters
    // are declared first, so that they outlive it.
    int destroyed = 0;
    // One counter per item, for tests that must tell which item was deleted.
    int destroyedEach[3] = {};
    OpenItemMgr mgr;
};
} // namespace

TEST(PBaseItem, CarriesItsNameAndIdentifier)
{
    const PBaseItem plain;
    // 0 marks an item that no manager has numbered, since AddItem counts from 1.
    EXPECT_EQ(0u, plain.GetID());
    EXPECT_TRUE(plain.GetName().IsEmpty());

    PBaseItem named(7, "sky");
    EXPECT_EQ(7u, named.GetID());
    EXPECT_TRUE(named.GetName() == "sky");
    const PBaseItem copy(named);
    EXPECT_EQ(7u, copy.GetID());
    EXPECT_TRUE(copy.GetName() == "sky");
    // A null name is stored as an empty one.
    named.SetName(nullptr);
    EXPECT_TRUE(named.GetName().IsEmpty());
}

TEST_F(PItemMgrTest, NewManagerFindsNothing)
{
    EXPECT_EQ(0u, mgr.GetCount());
    EXPECT_EQ(0u, mgr.GetLastGeneratedID());
    EXPECT_EQ(nullptr, mgr.FindItem(""));
    EXPECT_EQ(nullptr, mgr.FindItem(0u));
    EXPECT_EQ(nullptr, mgr.FindItem(1u));
}

TEST_F(PItemMgrTest, AddItemNumbersFromOneAndNeverReusesANumber)
{
    CountedItem* const a = new CountedItem(&destroyed);
    CountedItem* const b = new CountedItem(&destroyed);
    CountedItem* const c = new CountedItem(&destroyed);
    EXPECT_EQ(1u, mgr.AddItem(a, "a"));
    EXPECT_EQ(2u, mgr.AddItem(b, "b"));
    EXPECT_EQ(3u, mgr.AddItem(c, "c"));
    EXPECT_EQ(3u, mgr.GetLastGeneratedID());
    EXPECT_EQ(2u, b->GetID());
    EXPECT_TRUE(b->GetName() == "b");
    EXPECT_EQ(b, mgr.FindItem(2u));

    // Deletes b, so its pointer is not used again. Its number 2 stays retired: the next item gets
    // 4 and joins the list after c.
    mgr.Remove(b);
    CountedItem* const d = Add("d", &destroyed);
    EXPECT_EQ(4u, d->GetID());
    EXPECT_EQ((std::vector<PBaseItem*>{a, c, d}), mgr.Items());
    EXPECT_EQ(nullptr, mgr.FindItem(2u));

    // Numbers taken by a derived manager count too.
    EXPECT_EQ(5u, mgr.GenerateID());
    // The call above took 5 without adding an item, so this one gets 6.
    EXPECT_EQ(6u, Add("e", &destroyed)->GetID());
}

TEST_F(PItemMgrTest, RemoveDeletesExactlyTheItemGiven)
{
    CountedItem* const a = Add("a", &destroyedEach[0]);
    CountedItem* const b = Add("b", &destroyedEach[1]);
    CountedItem* const c = Add("c", &destroyedEach[2]);
    // Taking the middle item shows that both neighbours survive and keep their order.
    mgr.Remove(b);
    EXPECT_EQ(0, destroyedEach[0]);
    EXPECT_EQ(1, destroyedEach[1]);
    EXPECT_EQ(0, destroyedEach[2]);
    EXPECT_EQ((std::vector<PBaseItem*>{a, c}), mgr.Items());
    EXPECT_EQ(a, mgr.FindItem("a"));
    EXPECT_EQ(c, mgr.FindItem("c"));
}

TEST_F(PItemMgrTest, RemoveOfAStrangerChangesNothing)
{
    CountedItem* const a = Add("a", &destroyed);
    CountedItem stranger(&destroyed);
    stranger.SetName("a");
    // With the name and number of a, the stranger differs only by address. A manager that matched
    // on either would delete a, and one that deleted the pointer unchecked would free an object on
    // the stack.
    stranger.SetID(a->GetID());
    mgr.Remove(&stranger);
    EXPECT_EQ(0, destroyed);
    EXPECT_EQ((std::vector<PBaseItem*>{a}), mgr.Items());
}

TEST_F(PItemMgrTest, DestroyDeletesEveryItemAndTheNumberingGoesOn)
{
    Add("a", &destroyed);
    Add("b", &destroyed);
    mgr.Destroy();
    EXPECT_EQ(2, destroyed);
    EXPECT_EQ(0u, mgr.GetCount());
    // Destroy empties the list but leaves the last number at 2, so the next item gets 3.
    EXPECT_EQ(2u, mgr.GetLastGeneratedID());
    EXPECT_EQ(3u, Add("c", &destroyed)->GetID());
}

TEST(PItemMgr, DestructionDeletesTheRemainingItems)
{
    int destroyed = 0;
    {
        // The inner scope ends the manager without a call to Destroy, so its destructor alone must
        // delete both items before the counter is read.
        PItemMgr mgr;
        mgr.AddItem(new CountedItem(&destroyed), "a");
        mgr.AddItem(new CountedItem(&destroyed), "b");
    }
    EXPECT_EQ(2, destroyed);
}

TEST_F(PItemMgrTest, FindItemByNameGivesTheFirstExactMatch)
{
    CountedItem* const first = Add("Stone", &destroyed);
    Add("Stone", &destroyed);
    // A null name becomes an empty one, which is why searching for "" finds this item.
    CountedItem* const unnamed = Add(nullptr, &destroyed);
    struct Case
    {
        const char* name;
        PBaseItem* found;
    };
    // Two items are called Stone and the one added first must win. The other rows rule out matches
    // that ignore case or accept a prefix, such as "Ston" or "Stones".
    const Case cases[] = {
        {"Stone", first},  {"stone", nullptr},  {"STONE", nullptr},
        {"Ston", nullptr}, {"Stones", nullptr}, {"", unnamed},
    };
    for (const Case& test : cases)
    {
        EXPECT_EQ(test.found, mgr.FindItem(test.name)) << test.name;
    }
}

TEST(FindItemByName, SearchesAListOfDerivedItemsPastNullEntries)
{
    int destroyed = 0;
    CountedItem wood(&destroyed);
    wood.SetName("wood");
    PArraySTL<CountedItem*> list;
    // The null comes first, so the search must step over it to reach wood. The list never deletes
    // its elements here, which lets wood live on the stack.
    list << nullptr << &wood;
    EXPECT_EQ(&wood, FindItemByName(list, "wood"));
    EXPECT_EQ(nullptr, FindItemByName(list, "ore"));
}
