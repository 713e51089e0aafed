/*
 * Keeps one shared list of events, created on first use.
 */
#include "TestLog.h"

std::vector<std::string>& TestLog()
{
    static std::vector<std::string> log;
    return log;
}

extern "C" __attribute__((visibility("default"))) void QelTestRecord(const char* event)
{
    TestLog().emplace_back(event);
}
