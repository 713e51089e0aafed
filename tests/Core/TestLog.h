// The events that test plug-ins and test applications record, in order.
#pragma once

#include <string>
#include <vector>

std::vector<std::string>& TestLog();
