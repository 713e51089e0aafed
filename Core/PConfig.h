#pragma once

class PConfig
{
public:
    virtual ~PConfig() = default;
};
