// The screen-script binding: one Lua interpreter that runs one layout script. The script builds a
// screen by calling the 26 functions registered here; no standard library is opened, so it can use
// the language itself and these functions, nothing else.
//
// No C++ exception crosses a Lua frame: a registered function that fails keeps its PException,
// raises a Lua error instead, and Execute throws the kept exception once the protected call has
// returned. A script's own errors go to its _ALERT function, which throws Lua's message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct lua_State;
class PControl;
class PException;

// Bounds on one script run; 0 leaves a bound off. A run that passes one ends with a PException
// that names the bound.
struct PWSScriptLimits
{
    // Memory of the interpreter: what it holds at once, and what it allocates over the whole run.
    // The second bounds the work of instructions that each copy a long string, which the count
    // of instructions does not see.
    size_t memoryBytes = 0;
    size_t allocatedBytes = 0;
    uint32_t instructions = 0;
    // What the script makes the engine keep outside the interpreter: the controls it creates, the
    // length of each name (of a control, an image, a sound, a language key, a font or an action)
    // and the bytes of all names and texts it hands over.
    uint32_t controls = 0;
    uint32_t nameLength = 0;
    size_t textBytes = 0;

    // The bounds every screen script runs with: generous for a real screen, which makes a few
    // hundred controls in some ten thousand instructions.
    static PWSScriptLimits Screen();
};

class PWSScript
{
public:
    // With the screen bounds.
    PWSScript();
    explicit PWSScript(const PWSScriptLimits& limits);
    ~PWSScript();
    PWSScript(const PWSScript&) = delete;
    PWSScript& operator=(const PWSScript&) = delete;

    // Runs the script file, from the virtual file system when it holds the name, else from the
    // disk. Every failure throws PException.
    void Execute(const char* file);
    // Runs a script held in memory; name stands for the file in messages.
    void ExecuteBuffer(const char* data, size_t size, const char* name);

    // Argument readers; index counts from the top of the stack when negative.
    // The text of a string or number; null when empty, missing or of another type.
    static const char* GetString(lua_State* state, int index);
    // The number, or 0 when the value is not one.
    static float GetNumber(lua_State* state, int index);
    // Lua truth: 0 for nil and false, 1 for every other value.
    static int GetBool(lua_State* state, int index);

    // The control under which the functions create controls and look them up. CreateWnd sets it;
    // it stays set afterwards.
    static PControl* mWnd;

    // Called by the registered functions: the exception is thrown by Execute after the script
    // has stopped.
    void KeepException(const PException& exception);
    // While a registered function runs, the memory bound is not enforced: the function's own
    // allocations are small, and a Lua memory error inside it would skip C++ destructors.
    void SetInCall(bool inCall) { m_inCall = inCall; }
    // Called by the registered functions before the engine keeps what the script gave: a control
    // more, and a name or a text. Each throws PException naming function when a bound is passed.
    void CountControl(const char* function);
    void ChargeName(const char* function, const char* name);
    void ChargeText(const char* function, const char* text);

private:
    static void* Allocate(void* self, void* block, size_t oldSize, size_t newSize);
    static void CountHook(lua_State* state, struct lua_Debug* debug);
    // Runs the loaded chunk on top of the stack, or reports the load's error.
    void Run(int loadStatus, const char* name);
    // Throws the error of a run that passed its instruction or a memory bound.
    void ThrowIfOverLimit(const char* name);
    // Hands the error message on top of the stack to the script's _ALERT, then throws.
    [[noreturn]] void Alert(const char* name);
    [[noreturn]] void ThrowKept();

    lua_State* m_state = nullptr;
    PWSScriptLimits m_limits;
    size_t m_usedBytes = 0;
    size_t m_allocatedBytes = 0;
    uint32_t m_instructionsRun = 0;
    uint32_t m_controlsMade = 0;
    size_t m_textBytes = 0;
    bool m_enforce = false;
    bool m_inCall = false;
    // Set when the run was stopped by the instruction or a memory bound.
    bool m_overInstructions = false;
    bool m_overMemory = false;
    bool m_overAllocation = false;
    std::unique_ptr<PException> m_kept;
};
