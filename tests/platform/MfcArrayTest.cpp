/*
 * Checks CArray with tables of cases and with direct calls. Fill loads an array from text and Text
 * turns it back into a string, so the result of an edit compares as one value. Each edit runs on a
 * fresh array, while the calls that must throw share a single array, so a rejected call that
 * changed its size would show at once.
 */
#include "mfc/MfcArray.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{
std::string Text(const CArray<char, char>& array)
{
    // GetData is null for an array that has never held an element, so the empty text is built
    // without using the pointer.
    return array.GetSize() == 0 ? std::string() : std::string(array.GetData(), array.GetSize());
}

void Fill(CArray<char, char>& array, const char* text)
{
    for (; *text != '\0'; ++text)
    {
        array.Add(*text);
    }
}
} // namespace

TEST(MfcArray, EditsOfEveryKind)
{
    // Each case starts from "abcd"; '\0' stands for a value-initialised element.
    const struct
    {
        const char* edit;
        int index;
        // Used by InsertAt and RemoveAt; the other edits ignore it. For SetSize the index column
        // is the new size.
        int count;
        // A std::string, because a result may contain '\0' and then needs its length given.
        // InsertAt at 6 first fills places 4 and 5 with '\0' and then puts x at 6, which makes 7
        // elements.
        std::string result;
    } cases[] = {
        {"SetSize", 2, 0, "ab"},
        {"SetSize", 6, 0, std::string("abcd\0\0", 6)},
        {"SetSize", 0, 0, ""},
        {"InsertAt", 0, 1, "xabcd"},
        {"InsertAt", 2, 2, "abxxcd"},
        {"InsertAt", 4, 1, "abcdx"},
        {"InsertAt", 6, 1, std::string("abcd\0\0x", 7)},
        {"RemoveAt", 0, 1, "bcd"},
        {"RemoveAt", 1, 2, "ad"},
        {"RemoveAt", 3, 1, "abc"},
        {"RemoveAt", 0, 4, ""},
        {"SetAtGrow", 1, 0, "axcd"},
        {"SetAtGrow", 5, 0, std::string("abcd\0x", 6)},
        {"SetAt", 3, 0, "abcx"},
    };
    for (const auto& c : cases)
    {
        CArray<char, char> array;
        Fill(array, "abcd");
        const std::string edit = c.edit;
        if (edit == "SetSize")
        {
            array.SetSize(c.index);
        }
        else if (edit == "InsertAt")
        {
            array.InsertAt(c.index, 'x', c.count);
        }
        else if (edit == "RemoveAt")
        {
            array.RemoveAt(c.index, c.count);
        }
        else if (edit == "SetAtGrow")
        {
            array.SetAtGrow(c.index, 'x');
        }
        else
        {
            // Takes the SetAt rows, and would take any unknown edit name too, so a new kind of
            // edit needs its own branch above.
            array.SetAt(c.index, 'x');
        }
        EXPECT_EQ(c.result, Text(array)) << c.edit << " " << c.index;
        EXPECT_EQ(static_cast<int>(c.result.size()), array.GetSize()) << c.edit;
        EXPECT_EQ(array.GetSize() - 1, array.GetUpperBound()) << c.edit;
    }
}

TEST(MfcArray, AccessAddAppendAndCopy)
{
    CArray<int, int> array;
    EXPECT_EQ(nullptr, array.GetData());
    EXPECT_EQ(-1, array.GetUpperBound());
    // Add returns the index of the new element, not the new size.
    EXPECT_EQ(0, array.Add(7));
    EXPECT_EQ(1, array.Add(8));
    // Both forms of access give references into the array: 7 becomes 17 and 8 becomes 9, read back
    // below through a const view.
    array[0] += 10;
    array.ElementAt(1) = 9;
    const CArray<int, int>& view = array;
    EXPECT_EQ(17, view[0]);
    EXPECT_EQ(9, view.GetAt(1));

    CArray<int, int> other;
    other.Add(1);
    // Append returns the index of the first element it added, which is the old size, 2.
    EXPECT_EQ(2, array.Append(other));
    EXPECT_EQ(3, array.GetSize());
    EXPECT_EQ(1, array[2]);

    // Copy replaces the single element of other. Emptying the source afterwards shows that other
    // has elements of its own.
    other.Copy(array);
    array.RemoveAll();
    EXPECT_EQ(0, array.GetSize());
    ASSERT_EQ(3, other.GetSize());
    EXPECT_EQ(17, other[0]);
    // A self-copy must not clear the elements before it has read them.
    other.Copy(other);
    EXPECT_EQ(3, other.GetSize());

    // Adding an element of the array itself while it grows.
    CArray<std::string> names;
    names.Add("Anna");
    for (int i = 0; i < 20; ++i)
    {
        // The argument refers into the array's own storage. If growth released that storage before
        // the new element was copied, the name would be lost. One element and 20 more put the last
        // at index 20.
        names.Add(names[0]);
    }
    EXPECT_EQ("Anna", names[20]);
    // The source element is itself moved by the insertion, so its value has to be kept first. The
    // count goes from 21 to 24.
    names.InsertAt(0, names[20], 3);
    EXPECT_EQ("Anna", names[0]);
    EXPECT_EQ(24, names.GetSize());
}

TEST(MfcArray, IndicesAndSizesOutsideTheArrayThrow)
{
    CArray<int, int> array;
    array.SetSize(3);
    EXPECT_EQ(0, array[2]);
    const struct
    {
        const char* what;
        // Lambdas that capture nothing convert to this plain function pointer, so the array is
        // passed in as an argument.
        void (*action)(CArray<int, int>&);
    } cases[] = {
        {"GetAt 3", [](CArray<int, int>& a) { static_cast<void>(a.GetAt(3)); }},
        {"operator[] -1", [](CArray<int, int>& a) { a[-1] = 0; }},
        {"SetAt 3", [](CArray<int, int>& a) { a.SetAt(3, 1); }},
        {"ElementAt 5", [](CArray<int, int>& a) { a.ElementAt(5) = 1; }},
        {"SetSize -1", [](CArray<int, int>& a) { a.SetSize(-1); }},
        {"SetAtGrow -1", [](CArray<int, int>& a) { a.SetAtGrow(-1, 1); }},
        {"InsertAt -1", [](CArray<int, int>& a) { a.InsertAt(-1, 1); }},
        {"InsertAt count -1", [](CArray<int, int>& a) { a.InsertAt(0, 1, -1); }},
        {"RemoveAt 2,2", [](CArray<int, int>& a) { a.RemoveAt(2, 2); }},
        {"RemoveAt 4", [](CArray<int, int>& a) { a.RemoveAt(4); }},
        {"RemoveAt -1", [](CArray<int, int>& a) { a.RemoveAt(-1); }},
    };
    for (const auto& c : cases)
    {
        // RemoveAt 2,2 starts inside the array but would need 2 + 2 = 4 elements where there are
        // 3; it must throw and not remove just the last one.
        EXPECT_THROW(c.action(array), std::out_of_range) << c.what;
        EXPECT_EQ(3, array.GetSize()) << c.what;
    }
}
