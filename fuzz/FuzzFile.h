// The archive readers open files by name: each fuzz input is written to one scratch file of the
// process first.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

// The scratch file, removed when the fuzzer exits.
class FuzzFile
{
public:
    explicit FuzzFile(const char* suffix)
        : m_path("/tmp/qel_fuzz_" + std::to_string(::getpid()) + suffix)
    {
    }
    ~FuzzFile() { std::remove(m_path.c_str()); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

inline const std::string& FuzzFilePath(const char* suffix)
{
    static const FuzzFile file(suffix);
    return file.Path();
}

inline bool WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        return false;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}
