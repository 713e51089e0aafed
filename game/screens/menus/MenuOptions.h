// The options screens: three sliders (music volume, effects volume, delay of computer moves) whose
// changes take effect at once, on the main menu's screen also the resolution (kept only once the
// player confirms it in time), the detail quality and the go-ahead after computer moves.
#pragma once

#include <cstdint>

#include "Core/PWindow.h"

class PScroll;

// Where the sliders' changes are heard: the program's audio system. Without one the volumes are
// only stored in the options and the test sample goes through the program's sample player.
class OptionsAudio
{
public:
    virtual void SetMusicVolume(int volume) = 0;
    virtual void SetSfxVolume(int volume) = 0;
    // Plays the test sample at the effects volume.
    virtual void PlayVolumeSample(int volume) = 0;

protected:
    ~OptionsAudio() = default;
};

// The pictures and rectangles of one screen's sliders.
struct SliderLayout
{
    PRect music;
    PRect sfx;
    PRect delay;
    const char* thumb;
    const char* thumbMask;
};

class MenuOptionsBase : public PWindow
{
public:
    // Applies a slider's change once: the delay into the options, a volume to the audio system
    // and the options; the test sample plays when the effects slider is let go.
    void UpdateState() override;

    PScroll* GetMusicSlider() const { return m_music; }
    PScroll* GetSfxSlider() const { return m_sfx; }
    PScroll* GetDelaySlider() const { return m_delay; }

    // The audio the sliders set; null puts the running program's sound system back.
    static void SetAudio(OptionsAudio* audio);
    // The slider positions last applied are taken from the options again at the next update.
    static void ForgetAppliedVolumes();

    // The music at the slider's left end is silent, below any volume the options hold.
    static constexpr int32_t SILENCE = -5000;
    static constexpr const char* VOLUME_SAMPLE = "sound/volume.wav";
    // The note shown when leaving could not write the options into the player's file; the screen
    // is left all the same, the choices holding for this run.
    static constexpr const char* SAVE_FAILED_KEY = "OptionsSaveError";

protected:
    MenuOptionsBase(PControl* parent, const char* name, const PVector2& position,
                    const char* background);
    // Runs the script, then makes the sliders at their options' values.
    void Build(const char* script, const SliderLayout& layout);

private:
    PScroll* MakeSlider(const char* name, const PRect& rect, int32_t min, int32_t max, int32_t pos,
                        const char* tip, const SliderLayout& layout);

    PScroll* m_music = nullptr; // children
    PScroll* m_sfx = nullptr;
    PScroll* m_delay = nullptr;
    int m_samplePending = 0;
};

class MenuOptions : public MenuOptionsBase
{
public:
    explicit MenuOptions(PControl* parent);

    // Shows the chosen values; "Back" reads "Apply" while any differs from the options.
    void UpdateState() override;
    int ActionPerformed(PActionEvent* event) override;

    int GetChosenResolution() const { return m_resolution; }

    static constexpr const char* NAME = "MenuOptions";
    static constexpr const char* BACKGROUND = "menu_main/menu_glowne_tlo.png";
    static constexpr const char* SCRIPT = "lua/MenuOptions.lua";
    static constexpr float CONFIRM_MS = 8000.0f;
    static constexpr const char* CONFIRM_DIALOG = "ApplyDlg";
    static constexpr const char* MODE_REFUSED_KEY = "ModeRefused";

private:
    bool Differs() const;
    // Applies the choices and leaves, or switches the display and asks to keep it.
    void Apply();
    void AnswerConfirmation(bool keep);

    int32_t m_resolution;
    int32_t m_quality;
    int32_t m_requireGo;
};

class MenuGameOptions : public MenuOptionsBase
{
public:
    explicit MenuGameOptions(PControl* parent);

    // "Back" writes the options file and returns to the in-game menu.
    int ActionPerformed(PActionEvent* event) override;

    static constexpr const char* NAME = "MenuGameOptions";
    static constexpr const char* BACKGROUND = "menu_dod_wybor/menu_dod_tlo.png";
    static constexpr const char* SCRIPT = "lua/MenuGameOptions.lua";
};
