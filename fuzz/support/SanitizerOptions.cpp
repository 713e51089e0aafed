// Address sanitizer settings every fuzz target starts with; ASAN_OPTIONS still overrides them.
//
// The sanitizer holds freed memory back (its quarantine) so that a later use of it is caught. Its
// usual 256 MB suits a long-running program; a fuzz target frees everything an input made, input
// after input, and with 256 MB held back every input's allocations land on memory not touched for
// thousands of inputs: page faults and cache misses took most of each input's time (a tenth of
// the inputs a second for the movie reader). 16 MB holds more than a reader frees for a typical
// input, so a use after free within an input, or of what the inputs just before freed, is still
// caught.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16";
}
