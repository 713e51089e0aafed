// paqpack ARCHIVE.paq FOLDER: packs every file below FOLDER into a pack archive, each named by its
// path relative to FOLDER ("lua/MenuMain.lua").
#include <cstdio>
#include <string>

#include "paq/PaqWriter.h"

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: paqpack ARCHIVE.paq FOLDER\n");
        return 2;
    }
    paq::PaqWriter writer;
    std::string error;
    if (!paq::AddFolder(writer, argv[2], error) || !writer.WriteFile(argv[1], error))
    {
        std::fprintf(stderr, "paqpack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
