// A tiny library for the library-loading tests. Its counter lives as long as the library stays
// loaded, so a test can tell a reload from a kept library.
namespace
{
int gCalls = 0;
} // namespace

extern "C" int TestModuleNextCall()
{
    return ++gCalls;
}
