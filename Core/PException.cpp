/*
 * Stores what the thrower passed so that handlers can read it.
 */
#include "Core/PException.h"

PException::PException(uint32_t code, const char* message, uint32_t line, const char* file)
    : m_code(code), m_message(message), m_line(line), m_file(file)
{
}
