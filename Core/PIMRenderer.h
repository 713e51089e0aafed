#pragma once

class PIMRenderer
{
public:
    virtual ~PIMRenderer() = default;
};
