/*
 * Keeps recorded events in one shared list, created on first use.
 */
#include "support/TestLog.h"

std::vector<std::string>& TestLog()
{
    static std::vector<std::string> log;
    return log;
}

void QelTestRecord(const char* event)
{
    TestLog().emplace_back(event);
}
