// The one exception type of the system, thrown by value and caught by reference to this type,
// across the engine library, the plug-ins and the program.
#pragma once

#include <cstdint>

#include "Core/PString.h"

class PException
{
public:
    PException(uint32_t code, const char* message, uint32_t line, const char* file);

    uint32_t GetCode() const { return m_code; }
    const PString& GetMessage() const { return m_message; }
    uint32_t GetLine() const { return m_line; }
    const PString& GetFile() const { return m_file; }

private:
    uint32_t m_code;
    PString m_message;
    uint32_t m_line;
    PString m_file;
};

// Throws a PException with code 0 and the throw site's line and source file.
#define PTHROW(message) throw PException(0, (message), __LINE__, __FILE__)
