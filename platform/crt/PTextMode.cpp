#include "crt/PTextMode.h"

#include <cstring>

#include "crt/PFileName.h"

namespace crt
{
bool WriteText(FILE* file, const char* text, size_t length)
{
    size_t start = 0;
    for (size_t i = 0; i < length; ++i)
    {
        if (text[i] != '\n')
        {
            continue;
        }
        if (std::fwrite(text + start, 1, i - start, file) != i - start ||
            std::fwrite("\r\n", 1, 2, file) != 2)
        {
            return false;
        }
        start = i + 1;
    }
    return std::fwrite(text + start, 1, length - start, file) == length - start;
}

bool WriteText(FILE* file, const char* text)
{
    return WriteText(file, text, std::strlen(text));
}

bool AppendText(const char* path, const char* text)
{
    // An existing file is found whatever the case of its name; a folder or a pipe never opens
    // (opening a pipe for writing would wait for a reader).
    FILE* file = OpenFile(path, "ab");
    if (file == nullptr)
    {
        return false;
    }
    const bool written = WriteText(file, text);
    return std::fclose(file) == 0 && written;
}

size_t DropCarriageReturns(char* buffer, size_t length)
{
    size_t out = 0;
    for (size_t i = 0; i < length; ++i)
    {
        if (buffer[i] == '\r' && i + 1 < length && buffer[i + 1] == '\n')
        {
            continue;
        }
        buffer[out++] = buffer[i];
    }
    return out;
}
} // namespace crt
