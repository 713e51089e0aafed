// A library without plug-in entries.
extern "C" int TestNoEntryValue()
{
    return 7;
}
