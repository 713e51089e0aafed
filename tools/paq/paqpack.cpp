// paqpack ARCHIVE.paq FOLDER: packs every file below FOLDER into a pack archive, each named by its
// path inside FOLDER ("lua/MenuMain.lua").
#include <cstdio>
#include <cstring>
#include <string>

#include "paq/PaqWriter.h"

namespace
{
// Printed to stdout ahead of HELP when help is asked for, and alone to stderr when the argument
// count is wrong.
constexpr const char* USAGE = "usage: paqpack ARCHIVE.paq FOLDER\n";
constexpr const char* HELP =
    "Packs every file below FOLDER into the pack archive ARCHIVE.paq, each named by its path\n"
    "inside FOLDER with forward slashes (\"lua/MenuMain.lua\"), in byte order of the names.\n"
    "\n"
    "A symbolic link to a file is packed as a copy of that file under the link's own name,\n"
    "also when the file lies outside FOLDER. Refused, with the file and the reason: a broken\n"
    "link, a link to a folder, a pipe, socket or device, a name longer than 255 bytes, two names\n"
    "that differ only in letter case (the engine would serve only one of them), an archive that\n"
    "lies inside FOLDER, and an archive larger than 2147483647 bytes.\n"
    "\n"
    "The archive is written to a temporary file beside it and renamed over ARCHIVE.paq only when\n"
    "it is complete: on any error (exit status 1) a previous archive is left as it was.\n";
} // namespace

// Exit status 0 means packed or help shown, 1 that PackFolder failed and 2 a wrong number of
// arguments, so a script can tell a bad call from a bad folder.
int main(int argc, char** argv)
{
    // Tested before the count check, because a lone --help gives argc 2 and would otherwise end as
    // a usage error with status 2.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
    {
        std::fputs(USAGE, stdout);
        std::fputs(HELP, stdout);
        return 0;
    }
    // argc counts the program's own name, so the archive and the folder make 3.
    if (argc != 3)
    {
        std::fputs(USAGE, stderr);
        return 2;
    }
    std::string error;
    if (!paq::PackFolder(argv[1], argv[2], error))
    {
        // PackFolder has put the reason in error, so only the program's name is added.
        std::fprintf(stderr, "paqpack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
