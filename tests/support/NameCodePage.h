// The code page the program's file names are in, for one test; names are taken as they stand
// again after it.
#pragma once

#include <cstdint>

#include "crt/PFileName.h"

class NameCodePage
{
public:
    explicit NameCodePage(uint32_t codePage) { crt::SetNameCodePage(codePage); }
    ~NameCodePage() { crt::SetNameCodePage(0); }
    NameCodePage(const NameCodePage&) = delete;
    NameCodePage& operator=(const NameCodePage&) = delete;
};
