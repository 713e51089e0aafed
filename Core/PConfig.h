// The engine's named options, read from "QelLib.cfg" (or any file or memory block) and asked by
// name with typed getters. Every value is kept as text and converted on each question.
//
// A line is a name, ended by a blank or an equals sign (a tab stays part of it), then a value after
// any mix of blanks, tabs, equals signs and double quotes; a quoted value ends at its closing
// quote. "#" or ";" anywhere ends the line. Lines without a name or a value are ignored.
#pragma once

#include <cstdint>
#include <string>

#include "Core/PArraySTL.h"
#include "Core/PString.h"

class PVFSMgr;

class PConfigOpt
{
public:
    PConfigOpt() = default;
    PConfigOpt(const char* optName, const char* optValue);
    PConfigOpt(const PConfigOpt&) = default;

    void SetValue(const char* optValue);
    PString GetValue() const { return value; }
    // The value as a C long of 32 bits read as unsigned: "-1" gives 4294967295.
    uint32_t GetValueInt() const;
    float GetValueFloat() const;
    // Lower-cases the stored value (for good), then 1 for "1", "on", "yes", "true" or "yeah".
    int GetValueBool();

    PString name;
    PString value;
};

// Owns its options. As long as options are added only through AddOpt, no two share a name.
class PConfig : public PArraySTL<PConfigOpt*>
{
public:
    PConfig() = default;
    ~PConfig();

    void Clear();
    // A new name is appended; an existing one gets the new value in its place when replace is
    // non-zero and is left alone otherwise.
    void AddOpt(const char* name, const char* value, int replace);
    PConfigOpt* GetOpt(const char* name);
    int IsSet(const PString& name);

    // A missing option throws PException "Required option (name) not defined!" when required is
    // non-zero, else gives "null", 0, 0.0 or 0.
    PString GetString(const char* name, int required);
    uint32_t GetInt(const char* name, int required);
    float GetFloat(const char* name, int required);
    int GetBool(const char* name, int required);
    // A count that sizes what the caller allocates: fallback when the option is not set, else its
    // value read as a signed number (as the C library's atol gives it) and held within 0 to most,
    // so that no file can make the caller allocate beyond what it can use.
    uint32_t GetCount(const char* name, uint32_t fallback, uint32_t most);
    // A measure of something drawn (a size or a distance in virtual-screen units): fallback when
    // the option is not set, else its value read as a number and held within 0 to most, so that
    // no file can make one sprite cover the screen. A value that is no number (nan) gives 0.
    float GetMeasure(const char* name, float fallback, float most);

    // Writes every option as a line `name = "value"` (CR LF line ends) in place of the file:
    // the old file stays whole until the new one is complete. 1 on success, 0 when the file could
    // not be written.
    int Store(const char* fileName) const;
    // Throws PException "Error opening file: \"name\"" when the file cannot be opened.
    void LoadFromFile(const char* fileName);
    // Throws PException "Null data buffer" for null data. A carriage return before a line feed is
    // dropped as in a file read from the disk, so a file gives the same options from both.
    void LoadFromBuffer(const uint8_t* data, uint32_t size);
    // Empties the configuration first when clear is non-zero, then reads fileName from the first
    // archive of vfs that holds it, else from the disk.
    void Load(const char* fileName, int clear, PVFSMgr& vfs);
    // The same through the engine core's file system.
    void Load(const char* fileName, int clear);

    // The largest options file of the user's own that is read: the program's own holds a few KB.
    static constexpr uint32_t MAX_USER_FILE_SIZE = 1024 * 1024;
    // Reads the options file the user keeps at path, whole, into text (for LoadFromBuffer), so
    // that it is read once however often the configuration is loaded. Returns an empty reason when
    // text holds the file, or nothing because there is no file; else why the file was left unread:
    // a folder, pipe or device is never opened, and a file larger than MAX_USER_FILE_SIZE is not
    // read (a configuration that size is no configuration, and a sparse one would take minutes).
    static PString ReadUserFile(const char* path, std::string& text);

private:
    struct LoadIndex;

    void ParseLine(const char* line, LoadIndex& index);
};
