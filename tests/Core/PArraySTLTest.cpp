/*
 * Checks a list of pointers and its forward and reverse iterators through their public calls. Most
 * tests build a list with Make, change it, and compare the vector from Contents with the expected
 * order. The nodes belong to the fixture or the test, so these lists hold addresses that must not
 * be deleted. Ownership is tested apart, with Circle objects that raise a counter when destroyed.
 * Flags such as IsEmpty and IsEnd are compared with zero, so any nonzero value passes as true.
 */
#include "Core/PArraySTL.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
// Lists of nodes are compared by address; the value matters only when sorting.
struct Node
{
    int value;
};

// Counts how often its most derived destructor ran.
struct Shape
{
    // Must be virtual, since DeleteAll on a list of Shape pointers has to reach the destructor of
    // Circle.
    virtual ~Shape() = default;
};

struct Circle : Shape
{
    explicit Circle(int* destroyed) : destroyed(destroyed) {}
    ~Circle() override { ++*destroyed; }
    // Points at a counter in the test, which must outlive the circle because the destructor writes
    // through it.
    int* destroyed;
};

using List = PArraySTL<Node*>;

// Copies the pointers in index order, so one comparison checks both the order and the length of
// the list.
std::vector<Node*> Contents(List& list)
{
    std::vector<Node*> items;
    for (uint32_t i = 0; i < list.GetSize(); ++i)
    {
        items.push_back(list[i]);
    }
    return items;
}

List Make(const std::vector<Node*>& items)
{
    List list;
    for (Node* item : items)
    {
        list.Add(item);
    }
    return list;
}

// Equal values give 0 whichever comes first, which keeps this a strict ordering.
int ByValue(Node*& a, Node*& b)
{
    return a->value < b->value ? 1 : 0;
}

class PArraySTLTest : public testing::Test
{
protected:
    // No starting list contains x, so it can serve as the absent pointer or the newcomer.
    Node a{1}, b{2}, c{3}, x{4};
};
} // namespace

TEST_F(PArraySTLTest, NewListIsEmptyAndItsIteratorsStandAtTheEnd)
{
    List list;
    EXPECT_EQ(0u, list.GetSize());
    EXPECT_NE(0, list.IsEmpty());
    EXPECT_EQ(-1, list.Find(&a));
    PArraySTLIterator<Node*> forward(list);
    EXPECT_NE(0, forward.IsEnd());
    // With no elements the first position is also the end, so both flags hold at once.
    EXPECT_NE(0, forward.IsBegin());
    PArraySTLReverseIterator<Node*> reverse(list);
    EXPECT_NE(0, reverse.IsEnd());
    EXPECT_NE(0, reverse.IsBegin());
}

TEST_F(PArraySTLTest, RemoveTakesOutOnlyTheFirstEqualPointer)
{
    struct Case
    {
        std::vector<Node*> before;
        Node* removed;
        std::vector<Node*> after;
    };
    // In the third row a stands at 0 and 2, and only the one at 0 goes. The second and fourth rows
    // remove a pointer that is not in the list, which must change nothing.
    const Case cases[] = {
        {{&a, &b, &c}, &b, {&a, &c}},
        {{&a, &c}, &b, {&a, &c}},
        {{&a, &b, &a}, &a, {&b, &a}},
        {{}, &a, {}},
    };
    for (const Case& test : cases)
    {
        List list = Make(test.before);
        list.Remove(test.removed);
        EXPECT_EQ(test.after, Contents(list));
    }
}

TEST_F(PArraySTLTest, FindGivesTheFirstIndexOfAPointer)
{
    List list = Make({&b, &a, &b});
    EXPECT_EQ(0, list.Find(&b));
    EXPECT_EQ(1, list.Find(&a));
    EXPECT_EQ(-1, list.Find(&x));
    // operator[] hands out the slot itself.
    list[2] = &x;
    // Slot 2 held the second b, so finding x there shows that the write reached the list and not a
    // copy.
    EXPECT_EQ(2, list.Find(&x));
}

TEST_F(PArraySTLTest, InsertPlacesTheItemBeforeTheIndex)
{
    struct Case
    {
        std::vector<Node*> before;
        uint32_t index;
        std::vector<Node*> after;
    };
    // An index equal to the size appends: 2 in a list of two, or 0 in an empty one.
    const Case cases[] = {
        {{&a, &b}, 0, {&x, &a, &b}},
        {{&a, &b}, 1, {&a, &x, &b}},
        {{&a, &b}, 2, {&a, &b, &x}},
        {{}, 0, {&x}},
    };
    for (const Case& test : cases)
    {
        List list = Make(test.before);
        list.Insert(&x, test.index);
        EXPECT_EQ(test.after, Contents(list));
    }
}

TEST_F(PArraySTLTest, RemoveAtShiftsLaterElementsForward)
{
    List list = Make({&a, &b, &c});
    list.RemoveAt(0);
    EXPECT_EQ((std::vector<Node*>{&b, &c}), Contents(list));
    // The first removal moved c from index 2 to 1, so this call takes c and leaves b.
    list.RemoveAt(1);
    EXPECT_EQ((std::vector<Node*>{&b}), Contents(list));
}

TEST_F(PArraySTLTest, ClearEmptiesTheListAndKeepsItsStorage)
{
    List list = Make({&a, &b, &c});
    // The address of the first slot, taken while the list has elements. It must be the same after
    // Clear and another Add, so the buffer has to survive being emptied.
    Node** const storage = &list[0];
    list.Clear();
    EXPECT_EQ(0u, list.GetSize());
    EXPECT_NE(0, list.IsEmpty());
    list.Add(&x);
    EXPECT_EQ(storage, &list[0]);
}

TEST_F(PArraySTLTest, ResizeDropsOrAppendsNullsWithoutDestroyingAnything)
{
    List list = Make({&a, &b});
    list.Resize(5);
    EXPECT_EQ((std::vector<Node*>{&a, &b, nullptr, nullptr, nullptr}), Contents(list));
    // Drops b and the three nulls that the growth from 2 to 5 added.
    list.Resize(1);
    EXPECT_EQ((std::vector<Node*>{&a}), Contents(list));
}

TEST_F(PArraySTLTest, OnlyDeleteAllDestroysElements)
{
    int destroyed = 0;
    Circle first(&destroyed), second(&destroyed), third(&destroyed), fourth(&destroyed);
    {
        PArraySTL<Shape*> list;
        list << &first << &second << &third << &fourth;
        // Each call drops circles in its own way: first by index, second by pointer, fourth by
        // shrinking to one element, and third by Clear.
        list.RemoveAt(0);
        list.Remove(&second);
        list.Resize(1);
        list.Clear();
    }
    // Read after the inner scope, so that the list's own destructor is covered too. The circles
    // are still alive here, so any count would come from the list.
    EXPECT_EQ(0, destroyed);
}

TEST_F(PArraySTLTest, DeleteAllRunsTheMostDerivedDestructorAndSkipsNulls)
{
    int destroyed = 0;
    PArraySTL<Shape*> list;
    list.Add(new Circle(&destroyed));
    // Stands between two circles, so a count of 2 shows that deletion went on past the null.
    list.Add(nullptr);
    list.Add(new Circle(&destroyed));
    list.DeleteAll();
    EXPECT_EQ(2, destroyed);
    EXPECT_EQ(0u, list.GetSize());
}

TEST_F(PArraySTLTest, ChainedShiftAppendsInOrderAndYieldsTheList)
{
    List list;
    // The reference has the base type that the chain yields; comparing addresses rules out a copy.
    const PArray<Node*>& result = list << &a << &b;
    EXPECT_EQ(&list, &result);
    EXPECT_EQ((std::vector<Node*>{&a, &b}), Contents(list));
}

TEST_F(PArraySTLTest, ForwardWalkVisitsFirstToLast)
{
    List list = Make({&a, &b, &c});
    std::vector<Node*> seen;
    PArraySTLIterator<Node*> it(list);
    EXPECT_NE(0, it.IsBegin());
    for (; !it.IsEnd(); it.Next())
    {
        seen.push_back(it.Get());
    }
    EXPECT_EQ((std::vector<Node*>{&a, &b, &c}), seen);
    // The end lies one past the last element, so a single step back lands on c.
    it.GoEnd();
    it.Prev();
    EXPECT_EQ(&c, it.Get());
    EXPECT_EQ(0, it.IsBegin());
}

TEST_F(PArraySTLTest, ReverseWalkVisitsLastToFirst)
{
    List list = Make({&a, &b, &c});
    std::vector<Node*> seen;
    PArraySTLReverseIterator<Node*> it(list);
    EXPECT_NE(0, it.IsBegin());
    for (; !it.IsEnd(); it.Next())
    {
        seen.push_back(it.Get());
    }
    EXPECT_EQ((std::vector<Node*>{&c, &b, &a}), seen);
    it.GoFirst();
    EXPECT_EQ(&c, it.Get());
    // The reverse walk starts at the last element, so stepping back from it leaves the list, which
    // also counts as the end.
    it.Prev();
    EXPECT_NE(0, it.IsEnd());
}

TEST_F(PArraySTLTest, IteratorOutsideTheListReportsTheEnd)
{
    List list = Make({&a, &b});
    PArraySTLIterator<Node*> forward(list);
    forward.GoEnd();
    forward.Next();
    EXPECT_NE(0, forward.IsEnd());
    forward.GoFirst();
    // Stepping before the first element must report the end as well, not just running past the
    // last one.
    forward.Prev();
    EXPECT_NE(0, forward.IsEnd());

    PArraySTLReverseIterator<Node*> reverse(list);
    reverse.GoEnd();
    reverse.Next();
    EXPECT_NE(0, reverse.IsEnd());

    // Left beyond the end when the list shrinks under it.
    forward.GoFirst();
    forward.Next();
    reverse.GoFirst();
    // Both iterators stand on b at index 1. Removing it leaves one element, so that position no
    // longer exists.
    list.RemoveAt(1);
    EXPECT_NE(0, forward.IsEnd());
    EXPECT_NE(0, reverse.IsEnd());
    forward.GoFirst();
    list.Clear();
    EXPECT_NE(0, forward.IsEnd());
}

TEST_F(PArraySTLTest, SortOrdersByTheLessFunction)
{
    struct Case
    {
        std::vector<int> values;
        std::vector<int> sorted;
    };
    // The longer rows have 16 and 20 values with duplicates. The last one holds 7 twice and no 8,
    // so losing or merging an equal element would show.
    const Case cases[] = {
        {{}, {}},
        {{7}, {7}},
        {{5, 3, 9, 1, 3, 8, 2, 7, 6, 4, 0, 5, 9, 1, 2, 8},
         {0, 1, 1, 2, 2, 3, 3, 4, 5, 5, 6, 7, 8, 8, 9, 9}},
        {{19, 4, 12, 7, 0, 15, 3, 18, 9, 11, 7, 2, 16, 5, 13, 1, 17, 10, 6, 14},
         {0, 1, 2, 3, 4, 5, 6, 7, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
    };
    for (const Case& test : cases)
    {
        std::vector<Node> nodes;
        for (const int value : test.values)
        {
            nodes.push_back(Node{value});
        }
        List list;
        // Addresses are taken only once the vector is full, because push_back may move its nodes.
        for (Node& node : nodes)
        {
            list.Add(&node);
        }
        list.Sort(ByValue);
        // Values are compared instead of pointers, so no order is demanded between nodes of equal
        // value.
        std::vector<int> got;
        for (Node* node : Contents(list))
        {
            got.push_back(node->value);
        }
        EXPECT_EQ(test.sorted, got);
    }
}

TEST_F(PArraySTLTest, CopyHoldsTheSamePointersIndependently)
{
    int destroyed = 0;
    PArraySTL<Shape*> list;
    list << new Circle(&destroyed) << new Circle(&destroyed);
    PArraySTL<Shape*> copy(list);
    ASSERT_EQ(2u, copy.GetSize());
    EXPECT_EQ(list[0], copy[0]);
    EXPECT_EQ(list[1], copy[1]);
    copy.Add(nullptr);
    EXPECT_EQ(2u, list.GetSize());
    // Destroys the circles that both lists point at. The original still counts two entries, but
    // they now dangle, so only its size may be read.
    copy.DeleteAll();
    EXPECT_EQ(2, destroyed);
    EXPECT_EQ(2u, list.GetSize());
}
