/*
 * Runs a Lua layout script that builds a screen of controls under PWSScript::mWnd. Execute fetches
 * the bytes, ExecuteBuffer resets the run's counters and compiles them, and Run makes the
 * protected call. Calls from the script enter through Guarded, read their arguments with Args, and
 * have their C++ exceptions turned into Lua errors. The allocator's user pointer is the PWSScript
 * itself, which is how the static callbacks and bound functions reach its counters. A failure
 * inside the script is first recorded as a kept exception or an over-limit flag and is thrown only
 * after lua_pcall has returned.
 */
#include "Core/PLuaBinding.h"

// The Lua headers declare C functions; without C linkage the calls below would not link against a
// Lua library built as C.
extern "C"
{
#include <lauxlib.h>
#include <lua.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "Core/PButton.h"
#include "Core/PClipper.h"
#include "Core/PControl.h"
#include "Core/PCore.h"
#include "Core/PEdit.h"
#include "Core/PException.h"
#include "Core/PMath.h"
#include "Core/PStatic.h"
#include "Core/PVFS.h"
#include "Core/PWindow.h"
#include "crt/PFileName.h"

// One pointer shared by all interpreters. While it is null, Args::Parent throws instead of letting
// a function make or look up a control.
PControl* PWSScript::mWnd = nullptr;

namespace
{
// The count hook runs after this many instructions.
constexpr int HOOK_STEP = 1000;

// The screen bounds. A real screen script makes a few hundred controls in some ten thousand
// instructions and well under a megabyte; its names are short words and file names.
constexpr size_t SCREEN_MEMORY_BYTES = 16 * 1024 * 1024;
// Counts growth only and is never lowered by a free, so a script that keeps building and dropping
// long strings reaches it even if it holds little at once.
constexpr size_t SCREEN_ALLOCATED_BYTES = 64 * 1024 * 1024;
// Tested once per HOOK_STEP and only when exceeded: a run is stopped at the hook that brings the
// count to 10001000, not at 10000000.
constexpr uint32_t SCREEN_INSTRUCTIONS = 10000000;
constexpr uint32_t SCREEN_CONTROLS = 2000;
// In bytes, not characters; a name of 256 bytes passes and one of 257 is refused.
constexpr uint32_t SCREEN_NAME_LENGTH = 256;
// A running total over names and texts together, so replacing one control's text again and again
// uses it up too.
constexpr size_t SCREEN_TEXT_BYTES = 1024 * 1024;

// Works only for a state made by the PWSScript constructor, which hands its own address to
// lua_newstate as the allocator's user pointer.
PWSScript& ScriptOf(lua_State* state)
{
    void* script = nullptr;
    lua_getallocf(state, &script);
    return *static_cast<PWSScript*>(script);
}

// The message is built before the throw. A format with a single %s leaves the second argument
// unused, hence its empty default.
[[noreturn]] void Throw(const char* format, const char* first, const char* second = "")
{
    PString message;
    message.Format(format, first, second);
    PTHROW(message);
}

// "Lua: <function> func: <what>".
[[noreturn]] void ThrowBound(const char* function, const std::string& what)
{
    Throw("Lua: %s func: %s", function, what.c_str());
}

// The arguments of one registered function, read after the count has been checked.
class Args
{
public:
    // Passing the same count twice makes the test below accept exactly that one.
    Args(lua_State* state, const char* function, int count) : Args(state, function, count, count) {}
    // Either count is accepted.
    Args(lua_State* state, const char* function, int count, int otherCount)
        : m_state(state), m_function(function), m_count(lua_gettop(state))
    {
        // With the counts 4 and 6, a call with 5 arguments throws here, before a value is read.
        if (m_count != count && m_count != otherCount)
        {
            Throw("Lua: %s func invalid number of arguments", function);
        }
    }

    int Count() const { return m_count; }
    // Argument i, counted from 1.
    const char* Str(int i) const { return PWSScript::GetString(m_state, i); }
    // Argument i as a name or a text that the engine keeps, within the script's bounds.
    const char* Name(int i) const
    {
        // Each call charges the text again, so a function should ask for an argument's name once.
        // If the argument is a number, the first Str turns the stack slot itself into a string,
        // and the second Str returns that string. The pointer holds while the value stays on the
        // Lua stack.
        ScriptOf(m_state).ChargeName(m_function, Str(i));
        return Str(i);
    }
    const char* Text(int i) const
    {
        // No length limit applies to a single text; it only adds to the run's total.
        ScriptOf(m_state).ChargeText(m_function, Str(i));
        return Str(i);
    }
    float Num(int i) const { return PWSScript::GetNumber(m_state, i); }
    int Bool(int i) const { return PWSScript::GetBool(m_state, i); }
    // The value passes through float first, so whole numbers above 16777216 may change: 16777217
    // arrives as 16777216.
    int32_t Int(int i) const { return PTruncToInt32(Num(i)); }
    PVector2 Vec(int i) const { return PVector2(Num(i), Num(i + 1)); }
    // Takes four arguments in a row, so Rect(3) reads 3 to 6 and needs a count of at least 6.
    PRect Rect(int i) const { return PRect(Num(i), Num(i + 1), Num(i + 2), Num(i + 3)); }
    // Scripts give red, green, blue, alpha, in the order of the PRGBA constructor.
    PRGBA Colour(int i) const { return PRGBA(Num(i), Num(i + 1), Num(i + 2), Num(i + 3)); }

    // The control the functions work in.
    PControl* Parent() const
    {
        if (PWSScript::mWnd == nullptr)
        {
            Throw("Lua: %s func has no control to work in", m_function);
        }
        return PWSScript::mWnd;
    }
    // The control a new control goes under, once the script may make one more.
    PControl* NewParent() const
    {
        // The parent is fetched first, so a call without a working control is not counted. The
        // count goes up before the control is constructed.
        PControl* const parent = Parent();
        ScriptOf(m_state).CountControl(m_function);
        return parent;
    }
    // The child of the working control named by argument i; a name that no child has is an error
    // naming it.
    PControl& Control(int i) const
    {
        // Str answers null for an empty string and for a value that is neither string nor number;
        // both are looked up as an empty name.
        const char* name = Str(i);
        PControl* const control = Parent()->GetDescendant(name != nullptr ? name : "");
        if (control == nullptr)
        {
            Throw("Lua: %s func: no control named \"%s\"", m_function, name != nullptr ? name : "");
        }
        return *control;
    }

private:
    lua_State* m_state;
    const char* m_function;
    int m_count;
};

// The registered functions. Controls made here belong to their parent's child list.

void Alert(lua_State* state)
{
    // Uses the top of the stack, so it serves a script's own call as well as PWSScript::Alert,
    // which passes one message. A value that is no string or number gives an empty message.
    const char* message = lua_gettop(state) > 0 ? lua_tostring(state, -1) : nullptr;
    PTHROW(message != nullptr ? message : "");
}

void Test(lua_State* state)
{
    // Reads its values as the first scripts did and keeps none of them.
    const int top = lua_gettop(state);
    // Indices count from the top, so the last three arguments are taken as string, number and
    // boolean. The test of top keeps a negative index from reaching below the first argument.
    if (top >= 3 && lua_isstring(state, -3) != 0)
    {
        static_cast<void>(PWSScript::GetString(state, -3));
    }
    if (top >= 2 && lua_isnumber(state, -2) != 0)
    {
        static_cast<void>(PTruncToInt32(PWSScript::GetNumber(state, -2)));
    }
    if (top >= 1 && lua_isboolean(state, -1))
    {
        static_cast<void>(PWSScript::GetBool(state, -1));
    }
}

void AddWindow(lua_State* state)
{
    const Args a(state, "AddWindow", 4, 6);
    // Four arguments are a name, a position in 2 and 3, and a name in 4. With six, a rectangle
    // fills 2 to 5 and the last name moves to 6.
    if (a.Count() == 4)
    {
        // The arguments may be evaluated in any order, so when several bounds are passed at once,
        // which one is reported is not fixed. Each of them throws before the constructor runs.
        new PWindow(a.NewParent(), a.Name(1), a.Vec(2), a.Name(4));
        return;
    }
    new PWindow(a.NewParent(), a.Name(1), a.Rect(2), a.Name(6));
}

void AddStatic(lua_State* state)
{
    // Argument 1 must be present for the count but is not read; the control's name is argument 2.
    // The registered functions from here to TextScroll share this layout.
    const Args a(state, "AddStatic", 6);
    new PStatic(a.NewParent(), a.Name(2), a.Vec(3), a.Name(5), a.Name(6));
}

void AddStaticText(lua_State* state)
{
    const Args a(state, "AddStaticText", 6);
    // The rectangle uses up arguments 3 to 6, so no names are left to pass and both pointers are
    // null.
    new PStatic(a.NewParent(), a.Name(2), a.Rect(3), nullptr, nullptr);
}

void SetText(lua_State* state)
{
    const Args a(state, "SetText", 3);
    // Text rather than Name: a shown text may be longer than the name limit, while the key in
    // SetTextKey may not.
    a.Control(2).SetText(a.Text(3));
}

void SetTextKey(lua_State* state)
{
    const Args a(state, "SetTextKey", 3);
    a.Control(2).SetTextKey(a.Name(3));
}

void SetColor(lua_State* state)
{
    const Args a(state, "SetColor", 6);
    a.Control(2).SetColor(a.Colour(3));
}

void SetFont(lua_State* state)
{
    const Args a(state, "SetFont", 6);
    // Bool follows Lua truth, in which the number 0 is true: a script has to pass false or nil to
    // leave a style off. The arguments true, false give PFONT_BOLD alone.
    const uint32_t flags = (a.Bool(5) != 0 ? uint32_t{PFONT_BOLD} : 0u) |
                           (a.Bool(6) != 0 ? uint32_t{PFONT_ITALIC} : 0u);
    a.Control(2).SetFontDesc(PFontDesc(a.Name(3), static_cast<uint32_t>(a.Int(4)), flags));
}

void SetTextAlign(lua_State* state)
{
    const Args a(state, "SetTextAlign", 4);
    a.Control(2).SetTextAlign(static_cast<PFONT_HALIGN>(a.Int(3)),
                              static_cast<PFONT_VALIGN>(a.Int(4)));
}

void SetTextOffset(lua_State* state)
{
    const Args a(state, "SetTextOffset", 4);
    a.Control(2).SetTextOffset(a.Vec(3));
}

void SetFontColor(lua_State* state)
{
    const Args a(state, "SetFontColor", 6);
    a.Control(2).SetFontColor(a.Colour(3));
}

void SetFontColorDisabled(lua_State* state)
{
    const Args a(state, "SetFontColorDisabled", 6);
    a.Control(2).SetFontColorDisabled(a.Colour(3));
}

void SetFrameColor(lua_State* state)
{
    const Args a(state, "SetFrameColor", 6);
    a.Control(2).SetFrameColor(a.Colour(3));
}

void SetActionString(lua_State* state)
{
    const Args a(state, "SetActionString", 3);
    a.Control(2).SetActionString(PString(a.Name(3)));
}

void AddEdit(lua_State* state)
{
    const Args a(state, "AddEdit", 6);
    // A rectangle and no further names; AddEditbox takes a position and two names in the same six
    // arguments.
    new PEdit(a.NewParent(), a.Name(2), a.Rect(3));
}

void AddEditbox(lua_State* state)
{
    const Args a(state, "AddEditbox", 6);
    new PEdit(a.NewParent(), a.Name(2), a.Vec(3), a.Name(5), a.Name(6));
}

void AddButton(lua_State* state)
{
    const Args a(state, "AddButton", 9);
    // Position in 3 and 4, then five names in 5 to 9. With the control's own name that makes six
    // charges against the text total.
    new PButton(a.NewParent(), a.Name(2), a.Vec(3), a.Name(5), a.Name(6), a.Name(7), a.Name(8),
                a.Name(9));
}

void AddCheckbox(lua_State* state)
{
    const Args a(state, "AddCheckbox", 9);
    // Same argument layout as AddButton; only the class created differs.
    new PCheckBox(a.NewParent(), a.Name(2), a.Vec(3), a.Name(5), a.Name(6), a.Name(7), a.Name(8),
                  a.Name(9));
}

void SetToolTipText(lua_State* state)
{
    const Args a(state, "SetToolTipText", 3);
    a.Control(2).SetToolTipText(a.Name(3));
}

void SetToolTipTitle(lua_State* state)
{
    const Args a(state, "SetToolTipTitle", 3);
    a.Control(2).SetToolTipTitle(a.Name(3));
}

void SetMousePressedSound(lua_State* state)
{
    const Args a(state, "SetMousePressedSound", 3);
    a.Control(2).SetMousePressedSound(a.Name(3));
}

void SetKeyPressedSound(lua_State* state)
{
    const Args a(state, "SetKeyPressedSound", 3);
    a.Control(2).SetKeyPressedSound(a.Name(3));
}

void AddClipper(lua_State* state)
{
    const Args a(state, "AddClipper", 6);
    new PClipper(a.NewParent(), a.Name(2), a.Rect(3));
}

void Framed(lua_State* state)
{
    const Args a(state, "Framed", 3);
    // Lua truth again: the number 0 switches the frame on.
    a.Control(2).Framed(a.Bool(3));
}

void TextScroll(lua_State* state)
{
    const Args a(state, "TextScroll", 3);
    a.Control(2).TextScroll(a.Bool(3));
}

using Binding = void (*)(lua_State*);

// Runs a registered function; a failure is kept by the script and leaves as a Lua error, so that
// no C++ exception unwinds through the interpreter. No object with a destructor may be alive
// here when lua_error jumps out.
template <Binding function> int Guarded(lua_State* state)
{
    // A plain reference and a literal pointer are all that live across lua_error, which may leave
    // by longjmp and skip destructors.
    PWSScript& script = ScriptOf(state);
    const char* failure = nullptr;
    // From here until the call is over the allocator refuses nothing on account of the bounds, so
    // they cannot raise a Lua error while the function holds C++ objects.
    script.SetInCall(true);
    try
    {
        function(state);
    }
    catch (const PException& e)
    {
        // Lua sees only a short fixed text; the real exception waits in the script object for
        // ThrowKept. The script cannot catch the error, as no pcall is registered for it.
        script.KeepException(e);
        failure = "engine exception";
    }
    catch (const std::exception& e)
    {
        // Other standard exceptions, such as bad_alloc from a new, are wrapped so that callers of
        // Execute meet one type.
        script.KeepException(PException(0, e.what(), __LINE__, __FILE__));
        failure = "engine exception";
    }
    // Cleared on both paths and before lua_pushstring, whose allocation is again subject to the
    // bounds.
    script.SetInCall(false);
    if (failure == nullptr)
    {
        return 0;
    }
    lua_pushstring(state, failure);
    // lua_error does not return; the return statement only satisfies the function's type.
    return lua_error(state);
}

// The constructor registers each row as a global. A new function needs a row here, wrapped in
// Guarded, or its exceptions would unwind through Lua.
const struct
{
    const char* name;
    lua_CFunction function;
} FUNCTIONS[] = {
    {"_ALERT", Guarded<Alert>},
    {"PTest", Guarded<Test>},
    {"AddWindow", Guarded<AddWindow>},
    {"AddStatic", Guarded<AddStatic>},
    {"AddStaticText", Guarded<AddStaticText>},
    {"SetText", Guarded<SetText>},
    {"SetTextKey", Guarded<SetTextKey>},
    {"SetColor", Guarded<SetColor>},
    {"SetFont", Guarded<SetFont>},
    {"SetTextAlign", Guarded<SetTextAlign>},
    {"SetTextOffset", Guarded<SetTextOffset>},
    {"SetFontColor", Guarded<SetFontColor>},
    {"SetFontColorDisabled", Guarded<SetFontColorDisabled>},
    {"SetFrameColor", Guarded<SetFrameColor>},
    {"SetActionString", Guarded<SetActionString>},
    {"AddEdit", Guarded<AddEdit>},
    {"AddEditbox", Guarded<AddEditbox>},
    {"AddButton", Guarded<AddButton>},
    {"AddCheckbox", Guarded<AddCheckbox>},
    {"SetToolTipText", Guarded<SetToolTipText>},
    {"SetToolTipTitle", Guarded<SetToolTipTitle>},
    {"SetMousePressedSound", Guarded<SetMousePressedSound>},
    {"SetKeyPressedSound", Guarded<SetKeyPressedSound>},
    {"AddClipper", Guarded<AddClipper>},
    {"Framed", Guarded<Framed>},
    {"TextScroll", Guarded<TextScroll>},
};

// The whole file, or false when it cannot be opened as a file.
bool ReadDiskFile(const char* path, std::string& bytes)
{
    FILE* const file = crt::OpenFile(path, "rb");
    if (file == nullptr)
    {
        return false;
    }
    char chunk[4096];
    size_t read = 0;
    // A short read does not end the loop, only an empty one: 5000 bytes arrive as 4096, then 904,
    // then 0.
    while ((read = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
    {
        bytes.append(chunk, read);
    }
    // Has to be asked before fclose ends the stream. After a read error the result is false
    // although bytes may already hold a part of the file.
    const bool complete = std::ferror(file) == 0;
    std::fclose(file);
    return complete;
}
} // namespace

PWSScriptLimits PWSScriptLimits::Screen()
{
    PWSScriptLimits limits;
    limits.memoryBytes = SCREEN_MEMORY_BYTES;
    limits.allocatedBytes = SCREEN_ALLOCATED_BYTES;
    limits.instructions = SCREEN_INSTRUCTIONS;
    limits.controls = SCREEN_CONTROLS;
    limits.nameLength = SCREEN_NAME_LENGTH;
    limits.textBytes = SCREEN_TEXT_BYTES;
    return limits;
}

PWSScript::PWSScript() : PWSScript(PWSScriptLimits::Screen()) {}

PWSScript::PWSScript(const PWSScriptLimits& limits) : m_limits(limits)
{
    // Allocate is called back during this line, before the constructor has finished. That works
    // because the members are already initialised and m_enforce is still false.
    m_state = lua_newstate(Allocate, this);
    if (m_state == nullptr)
    {
        // The destructor does not run after this throw, so lua_close never gets the null state.
        PTHROW("Lua: Couldn't create the interpreter");
    }
    if (m_limits.instructions != 0)
    {
        lua_sethook(m_state, CountHook, LUA_MASKCOUNT, HOOK_STEP);
    }
    for (const auto& f : FUNCTIONS)
    {
        // These are ordinary globals, so a script may replace them, _ALERT included;
        // PWSScript::Alert allows for that.
        lua_register(m_state, f.name, f.function);
    }
}

PWSScript::~PWSScript()
{
    // Closing frees every block through Allocate, which still updates m_usedBytes, so it has to
    // happen while the members are alive.
    lua_close(m_state);
}

const char* PWSScript::GetString(lua_State* state, int index)
{
    const int type = lua_type(state, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
    {
        return nullptr;
    }
    // A number is converted in place on the stack: 12 becomes the string "12" for later readers
    // too.
    const char* text = lua_tostring(state, index);
    return text != nullptr && text[0] != '\0' ? text : nullptr;
}

float PWSScript::GetNumber(lua_State* state, int index)
{
    // lua_isnumber also accepts a string that reads as a number, so "3.5" gives 3.5.
    return lua_isnumber(state, index) != 0 ? static_cast<float>(lua_tonumber(state, index)) : 0.0f;
}

int PWSScript::GetBool(lua_State* state, int index)
{
    return lua_toboolean(state, index) != 0;
}

void PWSScript::KeepException(const PException& exception)
{
    // Copies, because the caught exception ends with its handler. A later failure replaces an
    // earlier one.
    m_kept = std::make_unique<PException>(exception);
}

void PWSScript::CountControl(const char* function)
{
    // Tested before counting: with a limit of 2000 the 2000th control passes at 1999 and the next
    // one throws.
    if (m_limits.controls != 0 && m_controlsMade >= m_limits.controls)
    {
        ThrowBound(function, "a screen script may make at most " +
                                 std::to_string(m_limits.controls) + " controls");
    }
    ++m_controlsMade;
}

void PWSScript::ChargeName(const char* function, const char* name)
{
    const size_t length = name != nullptr ? std::strlen(name) : 0;
    if (m_limits.nameLength != 0 && length > m_limits.nameLength)
    {
        ThrowBound(function,
                   "a name may hold at most " + std::to_string(m_limits.nameLength) + " bytes");
    }
    // A name within its own limit still counts towards the total of all texts.
    ChargeText(function, name);
}

void PWSScript::ChargeText(const char* function, const char* text)
{
    // Added before the test, so a refused text stays charged; a total of exactly the limit is
    // accepted.
    m_textBytes += text != nullptr ? std::strlen(text) : 0;
    if (m_limits.textBytes != 0 && m_textBytes > m_limits.textBytes)
    {
        ThrowBound(function, "a screen script may hand at most " +
                                 std::to_string(m_limits.textBytes) +
                                 " bytes of names and texts to its controls");
    }
}

void* PWSScript::Allocate(void* self, void* block, size_t oldSize, size_t newSize)
{
    PWSScript* const script = static_cast<PWSScript*>(self);
    // Lua's way to free a block; the allocator must answer null.
    if (newSize == 0)
    {
        std::free(block);
        script->m_usedBytes -= oldSize;
        return nullptr;
    }
    // Only growth may fail: the interpreter counts on every shrinking to succeed.
    if (script->m_enforce && !script->m_inCall && newSize > oldSize)
    {
        const PWSScriptLimits& limits = script->m_limits;
        // Takes the old block out and puts the new one in: with 16777000 bytes used, growing 100
        // to 400 would give 16777300, over 16777216, and is refused. Both flags are assigned
        // afresh at each checked growth, so a later success clears an earlier refusal.
        script->m_overMemory =
            limits.memoryBytes != 0 && script->m_usedBytes - oldSize + newSize > limits.memoryBytes;
        // Charges the whole new size, not the difference, since a realloc may copy the whole
        // block: growing 100 to 400 adds 400.
        script->m_overAllocation = limits.allocatedBytes != 0 &&
                                   script->m_allocatedBytes + newSize > limits.allocatedBytes;
        if (script->m_overMemory || script->m_overAllocation)
        {
            // Null makes the interpreter raise its memory error, which ends in the protected load
            // or call with the flag still set.
            return nullptr;
        }
    }
    void* const grown = std::realloc(block, newSize);
    if (grown != nullptr)
    {
        // Counted only on success; after a failed realloc the old block is still valid and still
        // in use.
        script->m_usedBytes = script->m_usedBytes - oldSize + newSize;
        script->m_allocatedBytes += newSize > oldSize ? newSize : 0;
    }
    return grown;
}

void PWSScript::CountHook(lua_State* state, lua_Debug* /*debug*/)
{
    PWSScript& script = ScriptOf(state);
    script.m_instructionsRun += HOOK_STEP;
    if (script.m_instructionsRun > script.m_limits.instructions)
    {
        // Set before luaL_error, which jumps out and does not come back. ThrowIfOverLimit reads
        // the flag and words the final message.
        script.m_overInstructions = true;
        luaL_error(state, "script ran too long");
    }
}

void PWSScript::Execute(const char* file)
{
    const char* const name = file != nullptr ? file : "";
    PVFSMgr* const vfs = PCore::GetInstance().GetVFSMgr();
    if (vfs != nullptr && vfs->Find(name) != nullptr)
    {
        uint8_t* buffer = nullptr;
        uint32_t size = 0;
        vfs->Load(name, &buffer, &size);
        // Owns the buffer at once, so it is freed even when ExecuteBuffer throws.
        const std::unique_ptr<uint8_t[]> block(buffer);
        if (block == nullptr)
        {
            Throw("VFS error: Couldn't load LUA script file \"%s\"", name);
        }
        ExecuteBuffer(reinterpret_cast<const char*>(block.get()), size, name);
        return;
    }
    std::string bytes;
    if (!ReadDiskFile(name, bytes))
    {
        // Alert expects its message on top of the stack. It does not return, so a partly read file
        // is never run.
        lua_pushfstring(m_state, "cannot open %s", name);
        Alert(name);
    }
    ExecuteBuffer(bytes.data(), bytes.size(), name);
}

void PWSScript::ExecuteBuffer(const char* data, size_t size, const char* name)
{
    // Counters and flags belong to one run. m_usedBytes is left alone because it follows the
    // interpreter's live memory, which carries over to the next run.
    m_kept.reset();
    m_instructionsRun = 0;
    m_controlsMade = 0;
    m_textBytes = 0;
    m_overInstructions = false;
    m_overMemory = false;
    m_overAllocation = false;
    m_allocatedBytes = 0;
    lua_settop(m_state, 0);
    // Precompiled chunks are refused: the interpreter does not check their code, and a damaged
    // one can make it read or write anywhere.
    if (size > 0 && data[0] == LUA_SIGNATURE[0])
    {
        lua_pushfstring(m_state, "%s: precompiled chunks are not accepted", name);
        Alert(name);
    }
    // The leading @ tells Lua that the chunk name is a file name, so its messages begin with the
    // name and the line.
    const std::string chunkName = std::string("@") + name;
    // Switched on before compiling so that the parser's memory counts as well. luaL_loadbuffer
    // reports a refused allocation as a status, and Run switches the bounds off again.
    m_enforce = true;
    const int loaded = luaL_loadbuffer(m_state, data, size, chunkName.c_str());
    Run(loaded, name);
}

void PWSScript::Run(int loadStatus, const char* name)
{
    // A failed load skips the call. Either way an error leaves its message on top of the stack,
    // where Alert expects it.
    const int status = loadStatus == 0 ? lua_pcall(m_state, 0, 0, 0) : loadStatus;
    // Off before further Lua calls are made outside a protected call, where a refused allocation
    // would reach Lua's panic function and end the program.
    m_enforce = false;
    if (status == 0)
    {
        lua_settop(m_state, 0);
        return;
    }
    // Asked first, because Lua's own message is then only the fixed text from Guarded. Bounds come
    // next, and ordinary script errors go to _ALERT last.
    if (m_kept != nullptr)
    {
        ThrowKept();
    }
    ThrowIfOverLimit(name);
    Alert(name);
}

void PWSScript::ThrowIfOverLimit(const char* name)
{
    PString message;
    // The first flag that is set names the bound, so memory held wins when both memory flags are
    // set. With none set the stack is left untouched for Alert.
    if (m_overInstructions)
    {
        message.Format("Lua: script \"%s\" ran more than %u instructions", name,
                       static_cast<unsigned>(m_limits.instructions));
    }
    else if (m_overMemory)
    {
        message.Format("Lua: script \"%s\" needs more than %zu bytes of memory", name,
                       m_limits.memoryBytes);
    }
    else if (m_overAllocation)
    {
        message.Format("Lua: script \"%s\" allocates more than %zu bytes in all", name,
                       m_limits.allocatedBytes);
    }
    else
    {
        return;
    }
    lua_settop(m_state, 0);
    PTHROW(message);
}

void PWSScript::Alert(const char* name)
{
    // As the first interpreter did: the error message goes to the script's _ALERT, whose
    // registered form throws it.
    lua_getglobal(m_state, "_ALERT");
    if (lua_isfunction(m_state, -1))
    {
        // The stack holds message, then function; lua_pcall wants the function below its argument,
        // so the two change places.
        lua_insert(m_state, -2);
        // What the failed chunk left is garbage now; freeing it gives the alert room to run.
        lua_gc(m_state, LUA_GCCOLLECT, 0);
        // The handler may be the script's own, so it runs under the same bounds and on what is
        // left of the same counters.
        m_enforce = true;
        // The status is ignored: the registered _ALERT always fails, and its exception is found in
        // m_kept. If a replacement returns normally or raises a plain Lua error, the general
        // message below is thrown.
        lua_pcall(m_state, 1, 0, 0);
        m_enforce = false;
        if (m_kept != nullptr)
        {
            ThrowKept();
        }
    }
    lua_settop(m_state, 0);
    Throw("Error while executin' Lua scrpit file \"%s\"", name);
}

void PWSScript::ThrowKept()
{
    lua_settop(m_state, 0);
    // Copied out before reset destroys the original, so the object is left with nothing kept when
    // the exception leaves.
    const PException kept = *m_kept;
    m_kept.reset();
    throw kept;
}

void PControl::CreateWnd(const char* file)
{
    // Must be set before Execute, since the bound functions find their parent only through it. The
    // interpreter is closed on return, while the controls stay with their parent.
    PWSScript::mWnd = this;
    PWSScript script(PWSScriptLimits::Screen());
    script.Execute(file);
}
