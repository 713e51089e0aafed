// A library without plug-in entries of its own that links the input test plug-in: the entries
// the loader finds through it belong to the other library and must not start anything.
extern "C" int TestLinksInputValue()
{
    return 11;
}
