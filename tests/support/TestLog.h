// The events that test plug-ins and test applications record, in order. The plug-ins record
// through QelTestRecord; the tests read and clear TestLog.
#pragma once

#include <string>
#include <vector>

std::vector<std::string>& TestLog();

extern "C" void QelTestRecord(const char* event);
