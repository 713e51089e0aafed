/*
 * Checks CList and CPtrList, mostly on short lists of characters that Fill builds from text. Walk
 * reads a list in both directions into one string, so a broken link either way shows in the
 * comparison. The other tests cover how long a POSITION stays valid, searching, calls that must
 * throw, and lists of pointers, which do not own what they point to.
 */
#include "mfc/MfcList.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{
// The list's elements from head to tail, then from tail to head, as one text: "abc|cba".
std::string Walk(const CList<char, char>& list)
{
    std::string forward;
    // The loop has no step of its own: GetNext returns the element at pos and moves pos on, to
    // null after the tail.
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;)
    {
        forward += list.GetNext(pos);
    }
    // Walked separately, because an edit that mends the forward links alone would still give a
    // correct first half.
    std::string backward;
    for (POSITION pos = list.GetTailPosition(); pos != nullptr;)
    {
        backward += list.GetPrev(pos);
    }
    return forward + "|" + backward;
}

// Builds a list from the characters of text.
void Fill(CList<char, char>& list, const char* text)
{
    for (; *text != '\0'; ++text)
    {
        list.AddTail(*text);
    }
}
} // namespace

TEST(MfcList, EditsKeepBothDirectionsAndTheCountInStep)
{
    // Each case starts from "abcd" and applies one edit at the node holding `at`.
    const struct
    {
        const char* edit;
        // 0 means no node, which passes a null position. InsertBefore then adds at the head and
        // InsertAfter at the tail.
        char at;
        const char* result;
    } cases[] = {
        {"AddHead", 0, "xabcd|dcbax"},        {"AddTail", 0, "abcdx|xdcba"},
        {"InsertBefore", 'a', "xabcd|dcbax"}, {"InsertBefore", 'c', "abxcd|dcxba"},
        {"InsertAfter", 'd', "abcdx|xdcba"},  {"InsertAfter", 'b', "abxcd|dcxba"},
        {"InsertBefore", 0, "xabcd|dcbax"},   {"InsertAfter", 0, "abcdx|xdcba"},
        {"RemoveAt", 'a', "bcd|dcb"},         {"RemoveAt", 'c', "abd|dba"},
        {"RemoveAt", 'd', "abc|cba"},         {"SetAt", 'b', "axcd|dcxa"},
    };
    for (const auto& c : cases)
    {
        CList<char, char> list;
        Fill(list, "abcd");
        const POSITION pos = c.at != 0 ? list.Find(c.at) : nullptr;
        const std::string edit = c.edit;
        if (edit == "AddHead")
        {
            // The returned position must be that of the new node, so reading it back has to give
            // 'x'.
            EXPECT_EQ('x', list.GetAt(list.AddHead('x')));
        }
        else if (edit == "AddTail")
        {
            EXPECT_EQ('x', list.GetAt(list.AddTail('x')));
        }
        else if (edit == "InsertBefore")
        {
            EXPECT_EQ('x', list.GetAt(list.InsertBefore(pos, 'x')));
        }
        else if (edit == "InsertAfter")
        {
            EXPECT_EQ('x', list.GetAt(list.InsertAfter(pos, 'x')));
        }
        else if (edit == "RemoveAt")
        {
            list.RemoveAt(pos);
        }
        else
        {
            // Takes the SetAt rows; a new kind of edit needs its own branch above or it would run
            // as SetAt.
            list.SetAt(pos, 'x');
        }
        EXPECT_EQ(c.result, Walk(list)) << c.edit << " " << c.at;
        // The text holds every element twice plus the bar: "xabcd|dcbax" has 11 characters, and 11
        // / 2 rounds down to 5.
        EXPECT_EQ(static_cast<int>(std::string(c.result).size() / 2), list.GetCount()) << c.edit;
    }
}

TEST(MfcList, PositionsSurviveEditsElsewhere)
{
    CList<char, char> list;
    // Kept while neighbours are added on both sides and one is removed: the list goes from b to
    // ab, abc, abxc and finally bxc. Positions must therefore stay tied to their nodes and not to
    // an index.
    const POSITION b = list.AddTail('b');
    list.AddHead('a');
    const POSITION c = list.AddTail('c');
    list.InsertAfter(b, 'x');
    list.RemoveAt(list.Find('a'));
    EXPECT_EQ('b', list.GetAt(b));
    EXPECT_EQ('c', list.GetAt(c));
    // A copy, since GetNext changes the variable it is given and b should keep its place.
    POSITION pos = b;
    EXPECT_EQ('b', list.GetNext(pos));
    EXPECT_EQ('x', list.GetNext(pos));
    // Stepping along the list arrives at the very position that AddTail returned earlier.
    EXPECT_EQ(c, pos);
    EXPECT_EQ('c', list.GetNext(pos));
    EXPECT_EQ(nullptr, pos);
}

TEST(MfcList, HeadTailFindAndIndex)
{
    CList<char, char> list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(nullptr, list.GetHeadPosition());
    EXPECT_EQ(nullptr, list.GetTailPosition());
    Fill(list, "abab");
    EXPECT_FALSE(list.IsEmpty());
    EXPECT_EQ('a', list.GetHead());
    EXPECT_EQ('b', list.GetTail());

    const POSITION firstB = list.Find('b');
    // The search starts after the given position, not at it; otherwise it would find firstB again.
    // In "abab" the two are at indices 1 and 3.
    const POSITION secondB = list.Find('b', firstB);
    EXPECT_EQ(list.FindIndex(1), firstB);
    EXPECT_EQ(list.FindIndex(3), secondB);
    EXPECT_EQ(nullptr, list.Find('b', secondB));
    EXPECT_EQ(nullptr, list.Find('z'));
    EXPECT_EQ(list.GetHeadPosition(), list.FindIndex(0));
    // An index outside 0 to 3 gives null and does not throw, unlike an index outside a CArray.
    EXPECT_EQ(nullptr, list.FindIndex(4));
    EXPECT_EQ(nullptr, list.FindIndex(-1));

    // Removing the head and tail of "abab" returns their values and leaves "ba".
    EXPECT_EQ('a', list.RemoveHead());
    EXPECT_EQ('b', list.RemoveTail());
    EXPECT_EQ("ba|ab", Walk(list));
    list.RemoveAll();
    EXPECT_EQ(0, list.GetCount());
    EXPECT_EQ("|", Walk(list));
    // RemoveAll must also reset both ends, or this new node would be linked to one that is gone.
    list.AddTail('z');
    EXPECT_EQ("z|z", Walk(list));
}

TEST(MfcList, MisuseThatCanBeSeenThrows)
{
    CList<char, char> list;
    // GetNext moves the position it is given, so it needs a variable and cannot take a literal
    // nullptr.
    POSITION none = nullptr;
    EXPECT_THROW(list.GetHead(), std::out_of_range);
    EXPECT_THROW(list.GetTail(), std::out_of_range);
    EXPECT_THROW(list.RemoveHead(), std::out_of_range);
    EXPECT_THROW(list.RemoveTail(), std::out_of_range);
    EXPECT_THROW(list.GetNext(none), std::out_of_range);
    EXPECT_THROW(list.GetAt(nullptr), std::out_of_range);
    EXPECT_THROW(list.RemoveAt(nullptr), std::out_of_range);
    // The failed removals must not have taken the count below zero.
    EXPECT_EQ(0, list.GetCount());
}

TEST(MfcList, PointerListsNeitherCopyNorDeleteTheirElements)
{
    // These live on the stack, so a list that deleted its elements would break here.
    int values[3] = {1, 2, 3};
    CPtrList list;
    for (int& value : values)
    {
        list.AddTail(&value);
    }
    // Find compares addresses, not the numbers they point to.
    EXPECT_EQ(&values[1], list.GetAt(list.Find(&values[1])));
    // The list hands back an untyped pointer, so the caller has to know the real type and cast to
    // it.
    int* const removed = static_cast<int*>(list.RemoveHead());
    EXPECT_EQ(&values[0], removed);
    list.RemoveAll();
    EXPECT_EQ(1, *removed);

    // A list of objects compares them with ==.
    CList<std::string> names;
    names.AddTail("Anna");
    names.AddTail("Ben");
    // The literal becomes a new std::string, so the match rests on equal content and not on being
    // the same object.
    EXPECT_EQ(names.GetTailPosition(), names.Find("Ben"));
}
