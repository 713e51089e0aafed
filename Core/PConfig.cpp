/*
 * Keeps a list of names with text values, fills it from files or memory and converts a value each
 * time it is asked for. Load picks an archive or the disk; both ways feed single lines to
 * ParseLine, which replaces or appends options through an index that lives for one load. The typed
 * getters go through GetOpt, which searches from the front, so their cost grows with the list.
 * ReadUserFile stands apart: it touches no option and hands back text or a reason.
 */
#include "Core/PConfig.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "Core/PCore.h"
#include "Core/PCoreHelpers.h"
#include "Core/PException.h"
#include "Core/PTextLines.h"
#include "Core/PVFS.h"
#include "crt/PFileName.h"
#include "crt/PStdlib.h"

namespace
{
[[noreturn]] void ThrowRequired(const char* name)
{
    PString message;
    message.Format("Required option (%s) not defined!", name);
    PTHROW(message);
}

PString TooLarge(uint32_t most)
{
    PString reason;
    reason.Format("it holds more than %u bytes", most);
    return reason;
}
} // namespace

PConfigOpt::PConfigOpt(const char* optName, const char* optValue) : name(optName), value(optValue)
{
}

void PConfigOpt::SetValue(const char* optValue)
{
    value = optValue;
}

uint32_t PConfigOpt::GetValueInt() const
{
    return static_cast<uint32_t>(crt::Atol(value));
}

float PConfigOpt::GetValueFloat() const
{
    return static_cast<float>(std::atof(value));
}

int PConfigOpt::GetValueBool()
{
    // This changes the stored text, so GetString and Store give the lower-cased value from here
    // on.
    value.ToLower();
    for (const char* truth : {"1", "on", "yes", "true", "yeah"})
    {
        if (value == truth)
        {
            return 1;
        }
    }
    return 0;
}

PConfig::~PConfig()
{
    DeleteAll();
}

void PConfig::Clear()
{
    DeleteAll();
}

void PConfig::AddOpt(const char* name, const char* value, int replace)
{
    PConfigOpt* existing = GetOpt(name);
    if (existing == nullptr)
    {
        Add(new PConfigOpt(name, value));
        return;
    }
    if (replace != 0)
    {
        existing->SetValue(value);
    }
}

PConfigOpt* PConfig::GetOpt(const char* name)
{
    for (uint32_t i = 0; i < GetSize(); ++i)
    {
        PConfigOpt* option = (*this)[i];
        if (option->name == name)
        {
            return option;
        }
    }
    return nullptr;
}

int PConfig::IsSet(const PString& name)
{
    return GetOpt(name) != nullptr ? 1 : 0;
}

PString PConfig::GetString(const char* name, int required)
{
    const PConfigOpt* option = GetOpt(name);
    if (option != nullptr)
    {
        return option->GetValue();
    }
    if (required != 0)
    {
        ThrowRequired(name);
    }
    // The same text could be a real value; IsSet tells a missing option from one that holds
    // "null".
    return PString("null");
}

uint32_t PConfig::GetInt(const char* name, int required)
{
    const PConfigOpt* option = GetOpt(name);
    if (option != nullptr)
    {
        return option->GetValueInt();
    }
    if (required != 0)
    {
        ThrowRequired(name);
    }
    return 0;
}

float PConfig::GetFloat(const char* name, int required)
{
    const PConfigOpt* option = GetOpt(name);
    if (option != nullptr)
    {
        return option->GetValueFloat();
    }
    if (required != 0)
    {
        ThrowRequired(name);
    }
    return 0.0f;
}

int PConfig::GetBool(const char* name, int required)
{
    PConfigOpt* option = GetOpt(name);
    if (option != nullptr)
    {
        return option->GetValueBool();
    }
    if (required != 0)
    {
        ThrowRequired(name);
    }
    return 0;
}

uint32_t PConfig::GetCount(const char* name, uint32_t fallback, uint32_t most)
{
    if (IsSet(name) == 0)
    {
        return fallback;
    }
    // The cast brings the sign back: "-1" arrives as 4294967295, becomes -1 again and gives 0.
    // With most at 100, "250" gives 100.
    const auto count = static_cast<int32_t>(GetInt(name, 0));
    return count <= 0 ? 0 : std::min(static_cast<uint32_t>(count), most);
}

float PConfig::GetMeasure(const char* name, float fallback, float most)
{
    if (IsSet(name) == 0)
    {
        return fallback;
    }
    const float measure = GetFloat(name, 0);
    // Written so that nan, which compares false with everything, lands on 0.
    return measure > 0.0f ? std::min(measure, most) : 0.0f;
}

int PConfig::Store(const char* fileName) const
{
    std::string text;
    for (uint32_t i = 0; i < GetSize(); ++i)
    {
        const PConfigOpt& option = *(*this)[i];
        text += option.name.Str();
        text += " = \"";
        text += option.value.Str();
        text += "\"\r\n";
    }
    // The text is complete before the disk is touched, so the file is replaced in one call.
    return crt::ReplaceFile(fileName, text.data(), text.size()) ? 1 : 0;
}

PString PConfig::ReadUserFile(const char* path, std::string& text)
{
    text.clear();
    const std::string resolved = crt::ResolveFileName(path);
    // Tested before the open, because opening a pipe can block until something opens its other
    // end.
    if (crt::IsSpecialFile(resolved))
    {
        return PString("it is not a regular file (a folder, a pipe or a device)");
    }
    std::error_code error;
    // Only a definite "not there" counts as no file. When the check itself fails, control goes on
    // to file_size, whose own error then decides.
    if (!std::filesystem::exists(resolved, error) && !error)
    {
        return PString();
    }
    const uintmax_t size = std::filesystem::file_size(resolved, error);
    if (error)
    {
        return PString("it cannot be read");
    }
    // Turns away a file already known to be too large before the buffer is allocated.
    if (size > MAX_USER_FILE_SIZE)
    {
        return TooLarge(MAX_USER_FILE_SIZE);
    }
    const std::unique_ptr<FILE, int (*)(FILE*)> file(crt::OpenFile(resolved.c_str(), "rb"),
                                                     std::fclose);
    if (file == nullptr)
    {
        return PString("it cannot be opened");
    }
    // One byte past the limit tells a file that grew since its size was asked.
    text.resize(MAX_USER_FILE_SIZE + 1);
    const size_t got = std::fread(text.data(), 1, text.size(), file.get());
    // A short read is normal at the end of the file, so the count alone cannot show a failure;
    // ferror can.
    const bool failed = std::ferror(file.get()) != 0;
    // Cuts off the zero bytes that the first resize added, and after a failed read leaves no
    // partial text behind.
    text.resize(failed ? 0 : got);
    if (failed)
    {
        return PString("it cannot be read");
    }
    if (got > MAX_USER_FILE_SIZE)
    {
        text.clear();
        return TooLarge(MAX_USER_FILE_SIZE);
    }
    return PString();
}

// The first option of each name while one load runs. Nothing else reaches the list during a load,
// so the index built at its start stays exact, and a file of many names reads in linear time
// where AddOpt's search from the front would take quadratic time.
struct PConfig::LoadIndex
{
    explicit LoadIndex(PConfig& config)
    {
        for (uint32_t i = 0; i < config.GetSize(); ++i)
        {
            // emplace keeps the entry already there, so for a repeated name the index points to
            // the first option, the same one GetOpt finds.
            first.emplace(config[i]->name.Str(), config[i]);
        }
    }

    std::unordered_map<std::string, PConfigOpt*> first;
};

// Walks once through the line with one pointer: blanks, name, separators, value. The line size =
// "10 20" # note gives the name size and the value 10 20.
void PConfig::ParseLine(const char* line, LoadIndex& index)
{
    // The comment is cut off first, so each loop below needs only end as its bound and a "#"
    // inside quotes also ends the value.
    const char* end = line + std::strcspn(line, "#;");
    const char* at = line;
    while (at < end && pcore::IsBlank(*at))
    {
        ++at;
    }
    const char* nameStart = at;
    while (at < end && *at != ' ' && *at != '=')
    {
        ++at;
    }
    const std::string name(nameStart, at);
    while (at < end && (pcore::IsBlank(*at) || *at == '=' || *at == '"'))
    {
        ++at;
    }
    const char* valueStart = at;
    // Blanks do not stop a value, so an unquoted one keeps those at its end: a = b ;x gives "b"
    // followed by one blank.
    while (at < end && *at != '"')
    {
        ++at;
    }
    const std::string value(valueStart, at);
    // A value written as "" lands here too, because the separator loop takes both quotes; an
    // earlier value of that name then stays as it was.
    if (name.empty() || value.empty())
    {
        return;
    }
    // AddOpt with the replace flag, through the index.
    const auto found = index.first.find(name);
    if (found != index.first.end())
    {
        found->second->SetValue(value.c_str());
        return;
    }
    auto* option = new PConfigOpt(name.c_str(), value.c_str());
    Add(option);
    // The list owns the option and the index only points to it. Without this entry, a later line
    // with the same name would append a second option.
    index.first.emplace(name, option);
}

void PConfig::LoadFromFile(const char* fileName)
{
    LoadIndex index(*this);
    PTextLines::ReadFile(fileName, [this, &index](const char* line) { ParseLine(line, index); });
}

void PConfig::LoadFromBuffer(const uint8_t* data, uint32_t size)
{
    if (data == nullptr)
    {
        PTHROW("Null data buffer");
    }
    LoadIndex index(*this);
    PTextLines::ReadBuffer(data, size, true,
                           [this, &index](const char* line) { ParseLine(line, index); });
}

void PConfig::Load(const char* fileName, int clear, PVFSMgr& vfs)
{
    // Clearing comes before the file is looked for, so when it cannot be opened the exception
    // leaves an empty configuration.
    if (clear != 0)
    {
        Clear();
    }
    // The archive decides here: once the name is found there, a failed load throws and the disk is
    // not tried.
    if (vfs.Find(fileName) == nullptr)
    {
        LoadFromFile(fileName);
        return;
    }
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    vfs.Load(fileName, &buffer, &size);
    // Takes over the block that the file system returned, so it is released with delete[] on each
    // way out, also when parsing throws.
    const std::unique_ptr<uint8_t[]> block(buffer);
    if (block == nullptr)
    {
        PString message;
        message.Format("VFS error: Couldn't load configuration \"%s\"", fileName);
        PTHROW(message);
    }
    LoadFromBuffer(block.get(), size);
}

void PConfig::Load(const char* fileName, int clear)
{
    // Only this overload reaches for the engine core; the other works with whichever file system
    // the caller passes.
    Load(fileName, clear, *PCore::GetInstance().GetVFSMgr());
}
