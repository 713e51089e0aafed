// A library without plug-in entries of its own that links the input test plug-in: the entries
// the loader finds through it belong to the other library and must not start anything. The
// library it links must be the test plug-in beside it, not the real input plug-in of the same
// name one folder up; it checks that when it is loaded, and reports to the loading test program.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

extern "C" void PStartPlugin();

extern "C" int TestLinksInputValue()
{
    return 11;
}

namespace
{
std::string FolderOf(void* address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr)
    {
        return "(unknown)";
    }
    const std::string path = info.dli_fname;
    return path.substr(0, path.rfind('/'));
}

const bool gDependencyChecked = []
{
    EXPECT_EQ(FolderOf(reinterpret_cast<void*>(&TestLinksInputValue)),
              FolderOf(reinterpret_cast<void*>(&PStartPlugin)))
        << "the linked input plug-in is not the test one beside this library";
    return true;
}();
} // namespace
