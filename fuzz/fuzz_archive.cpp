// The loading archive over any bytes: the first byte of the input picks the order of the reads,
// the second the buffer size, the rest is the data read from. Every value read is stored again
// and must load back unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mfc/MfcArchive.h"
#include "mfc/MfcException.h"
#include "mfc/MfcMemFile.h"

namespace
{
constexpr int KINDS = 9;
constexpr int MAX_STEPS = 64;

// Reads (or stores) one value of the kind for step; a stored value comes from values[index] and
// a loaded one is appended to values, as its bytes.
void Transfer(CArchive& archive, int kind, std::vector<std::string>& values, size_t index)
{
    const auto number = [&](auto value)
    {
        if (archive.IsStoring())
        {
            std::memcpy(&value, values[index].data(), sizeof value);
            archive << value;
            return;
        }
        archive >> value;
        values.emplace_back(reinterpret_cast<const char*>(&value), sizeof value);
    };
    switch (kind)
    {
    case 0:
        number(BYTE());
        break;
    case 1:
        number(WORD());
        break;
    case 2:
        number(LONG());
        break;
    case 3:
        number(DWORD());
        break;
    case 4:
        number(float());
        break;
    case 5:
        number(double());
        break;
    case 6:
    {
        CString text;
        if (archive.IsStoring())
        {
            archive << CString(values[index].data(), static_cast<int>(values[index].size()));
            break;
        }
        archive >> text;
        values.emplace_back(static_cast<const char*>(text), static_cast<size_t>(text.GetLength()));
        break;
    }
    case 7:
    {
        char raw[7];
        if (archive.IsStoring())
        {
            archive.Write(values[index].data(), static_cast<UINT>(values[index].size()));
            break;
        }
        values.emplace_back(raw, archive.Read(raw, sizeof raw));
        break;
    }
    default:
        // Hands unread buffered bytes back to the file; the next read continues at the same byte.
        archive.Flush();
        if (!archive.IsStoring())
        {
            values.emplace_back();
        }
        break;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
    {
        return 0;
    }
    const uint8_t plan = data[0];
    const int bufferSize = data[1] < 128 ? data[1] % 17 + 1 : 4096;
    std::vector<std::string> values;
    std::vector<int> kinds;
    CMemFile in;
    in.Attach(data + 2, static_cast<UINT>(size - 2));
    try
    {
        CArchive archive(&in, CArchive::load, bufferSize);
        for (int step = 0; step < MAX_STEPS; ++step)
        {
            const int kind = (plan + step * 5) % KINDS;
            Transfer(archive, kind, values, 0);
            kinds.push_back(kind);
        }
    }
    catch (const CException&)
    {
    }

    // What was read stores and loads back unchanged.
    CMemFile copy;
    CArchive out(&copy, CArchive::store, bufferSize);
    for (size_t i = 0; i < kinds.size(); ++i)
    {
        Transfer(out, kinds[i], values, i);
    }
    out.Close();
    copy.SeekToBegin();
    std::vector<std::string> again;
    CArchive back(&copy, CArchive::load, bufferSize);
    for (const int kind : kinds)
    {
        Transfer(back, kind, again, 0);
    }
    if (again != values)
    {
        std::abort();
    }
    return 0;
}
