/*
 * Runs two options screens on one base. The base builds three sliders and, in UpdateState, puts
 * volumes and delay into the options as they move; MenuOptions adds resolution, quality and a
 * go-ahead choice, held in members until its button applies them. Volumes go out through gAudio,
 * and the positions last applied are shared by both screens, so opening one need not set them
 * again. Build has to run before the first UpdateState, which uses the sliders unchecked. Leaving
 * either screen saves the options file.
 */
#include "game/screens/menus/MenuOptions.h"

#include <algorithm>

#include "Core/PButton.h"
#include "Core/PCore.h"
#include "Core/PEvent.h"
#include "Core/PException.h"
#include "Core/PInput.h"
#include "Core/PRenderSystem.h"
#include "Core/PScrollBar.h"
#include "game/app/AppHelpers.h"
#include "game/app/GameApp.h"
#include "game/app/HighScores.h"
#include "game/screens/ScreenHelpers.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/menus/MenuMain.h"

namespace
{
constexpr const char* KEEP_CHANGES_KEY = "KeepChanges";

// Indexed directly by the resolution value, so a new resolution needs its key here in the same
// order, or the clamped index in UpdateState would run past the end.
const char* const RESOLUTION_KEYS[] = {"Resolution.800", "Resolution.1024", "Resolution.1152",
                                       "Resolution.1280"};
const char* const QUALITY_KEYS[] = {"Quality.Lo", "Quality.Hi"};
// Index 0 is "No" and 1 is "Yes"; any nonzero setting is turned into 1 before the lookup.
const char* const GO_AHEAD_KEYS[] = {"No", "Yes"};
const char* const UNWRAPPED_LABELS[] = {"MusicMin", "MusicMax", "SFXMin",
                                        "SFXMax",   "DelayMin", "DelayMax"};

const SliderLayout MAIN_SLIDERS = {PRect(10, 174, 320, 194), PRect(10, 235, 320, 255),
                                   PRect(10, 294, 320, 314), "opcje/suwak.png",
                                   "opcje/suwak_mask.png"};
const SliderLayout GAME_SLIDERS = {PRect(110, 97, 414, 117), PRect(110, 186, 414, 206),
                                   PRect(110, 274, 414, 294), "menu_dod_opcje/suwak.png",
                                   "menu_dod_opcje/suwak_mask.png"};
const PVector2 GAME_POSITION(251, 157);

// The running program's sound system: a slider moved changes the music or effects playing now.
class ProgramAudio final : public OptionsAudio
{
public:
    void SetMusicVolume(int volume) override
    {
        // Without a running application the change is not heard, but ApplyVolume has already
        // stored it in the options.
        if (GameApp* const app = GetApp(); app != nullptr)
        {
            app->GetSoundSystem().SetMusicVolume(VolumeOffset(volume));
        }
    }
    void SetSfxVolume(int volume) override
    {
        if (GameApp* const app = GetApp(); app != nullptr)
        {
            app->GetSoundSystem().SetSfxVolume(VolumeOffset(volume));
        }
    }
    void PlayVolumeSample(int /*volume*/) override
    {
        // The volume can be ignored because SetSfxVolume has already received it by the time a
        // sample is due.
        PlaySample(MenuOptionsBase::VOLUME_SAMPLE, false);
    }
};

ProgramAudio gProgramAudio;
// Not null at any time, as SetAudio turns null into gProgramAudio; callers therefore use it
// unchecked. The object is not owned and must live as long as it is set here.
OptionsAudio* gAudio = &gProgramAudio;

// The slider positions last applied, shared by every options screen of the run.
bool gHaveApplied = false;
// Both values mean nothing until gHaveApplied is true. They hold slider positions, so the left end
// appears as the range's minimum and not as SILENCE.
int32_t gAppliedMusic = 0;
int32_t gAppliedSfx = 0;

// Positions are compared, not volumes: the left end maps to silence, which no position equals,
// and would otherwise be applied again every frame. True when the slider's volume was applied.
bool ApplyVolume(const PScroll& slider, int32_t& applied, int32_t& stored,
                 void (OptionsAudio::*set)(int))
{
    if (slider.GetPos() == applied)
    {
        return false;
    }
    applied = slider.GetPos();
    // For a slider that starts at m, position m is stored as SILENCE and m + 1 as itself. The
    // option and the audio get the same value, while applied keeps the bare position for the next
    // comparison.
    stored = applied == slider.GetRangeMin() ? MenuOptionsBase::SILENCE : applied;
    (gAudio->*set)(stored);
    return true;
}

bool MouseButtonDown()
{
    // A missing core, input or mouse counts as a released button, so a waiting sample is played
    // instead of being held back for good.
    PInput* const input = PCore::singleton != nullptr ? PCore::singleton->GetInput() : nullptr;
    PIMouseDevice* const mouse = input != nullptr ? input->GetMouseDevice() : nullptr;
    return mouse != nullptr && mouse->ButtonDown(0) != 0;
}

void SetLabelKey(PControl& screen, const char* name, const char* key)
{
    PControl* const label = screen.GetDescendant(name);
    if (label != nullptr)
    {
        label->SetTextKey(key);
    }
}

// Writes the options into the player's file; false when it could not be written (a document
// that is not there holds no file to write).
bool SaveOptionsFile()
{
    Doc* const doc = GetDoc();
    return doc == nullptr || doc->SaveHighScores() != 0;
}

// Switches the display to the resolution in the current windowed or full-screen state; a mode the
// device refuses brings the previous one back and answers false.
bool ChangeDisplay(int resolution)
{
    PCore& core = PCore::GetInstance();
    PRenderSystem* const system = core.GetRenderSystem();
    PRenderWindow* const window = core.GetRenderWindow();
    if (system == nullptr || window == nullptr)
    {
        return false;
    }
    // The state and size are read before the switch, because they are what the handler below goes
    // back to.
    const int32_t windowed = window->IsWindowed();
    const uint32_t oldWidth = window->GetWidth();
    const uint32_t oldHeight = window->GetHeight();
    const PRenderSystemMode mode = GameApp::DisplayModeFor(resolution, windowed);
    try
    {
        system->ChangeMode(window, mode.width, mode.height, windowed);
        return true;
    }
    catch (const PException&)
    {
        // This call stands outside the try block: an exception from going back is not caught here
        // and reaches the caller.
        system->ChangeMode(window, oldWidth, oldHeight, windowed);
        return false;
    }
}
} // namespace

void MenuOptionsBase::SetAudio(OptionsAudio* audio)
{
    // Null brings back the program's own sound output.
    gAudio = audio != nullptr ? audio : &gProgramAudio;
}

void MenuOptionsBase::ForgetAppliedVolumes()
{
    // The next UpdateState then takes the volumes in the options as applied already, without
    // sending them to the audio.
    gHaveApplied = false;
}

MenuOptionsBase::MenuOptionsBase(PControl* parent, const char* name, const PVector2& position,
                                 const char* background)
    : PWindow(parent, name, position, background)
{
}

void MenuOptionsBase::Build(const char* script, const SliderLayout& layout)
{
    // The script comes first, since the labels looked up at the end of this method are its
    // controls.
    CreateWnd(script);
    const GameOptions& options = *GetOptions();
    m_music = MakeSlider("MusicScroll", layout.music, GameOptions::MUSIC_VOLUME_MIN,
                         GameOptions::MUSIC_VOLUME_MAX, options.musicVolume, "Music.Tip", layout);
    m_sfx = MakeSlider("SFXScroll", layout.sfx, GameOptions::SFX_VOLUME_MIN,
                       GameOptions::SFX_VOLUME_MAX, options.sfxVolume, "SFX.Tip", layout);
    m_delay = MakeSlider("DelayScroll", layout.delay, GameOptions::AI_DELAY_MIN,
                         GameOptions::AI_DELAY_MAX, options.aiDelay, "Delay.Tip", layout);
    for (const char* name : UNWRAPPED_LABELS)
    {
        PControl* const label = GetDescendant(name);
        if (label != nullptr)
        {
            label->TextWrapped(0);
        }
    }
}

PScroll* MenuOptionsBase::MakeSlider(const char* name, const PRect& rect, int32_t min, int32_t max,
                                     int32_t pos, const char* tip, const SliderLayout& layout)
{
    auto* const slider = new PScroll(this, name, rect, PScroll::HORIZONTAL);
    slider->SetScroller(new PButton(slider, "thumb", PVector2::ZERO, layout.thumb, layout.thumb,
                                    layout.thumb, nullptr, layout.thumbMask));
    // The range is set before the position, so that the position meets the slider's real limits
    // and not its initial ones.
    slider->SetRange(min, max);
    slider->SetPos(pos);
    slider->SetToolTipText(tip);
    return slider;
}

void MenuOptionsBase::UpdateState()
{
    PWindow::UpdateState();
    GameOptions& options = *GetOptions();
    // On the first pass of a run the stored volumes count as applied, so merely opening the screen
    // sets no volume and plays no sample. The clamp is needed because a stored SILENCE is not a
    // slider position and would differ from the slider for no reason.
    if (!gHaveApplied)
    {
        gAppliedMusic =
            std::clamp(options.musicVolume, m_music->GetRangeMin(), m_music->GetRangeMax());
        gAppliedSfx = std::clamp(options.sfxVolume, m_sfx->GetRangeMin(), m_sfx->GetRangeMax());
        gHaveApplied = true;
    }
    // The delay needs no memory of what was applied: copying it every frame has no audible effect,
    // unlike a volume.
    options.aiDelay =
        std::clamp(m_delay->GetPos(), GameOptions::AI_DELAY_MIN, GameOptions::AI_DELAY_MAX);

    ApplyVolume(*m_music, gAppliedMusic, options.musicVolume, &OptionsAudio::SetMusicVolume);
    // Only the effects slider asks for a sample; a change of the music volume can be heard in the
    // music itself.
    if (ApplyVolume(*m_sfx, gAppliedSfx, options.sfxVolume, &OptionsAudio::SetSfxVolume))
    {
        m_samplePending = 1;
    }
    // Dragging changes the volume frame by frame, but the sample waits for the release: a drag
    // through 30 positions plays one sample, not 30. A move made without the button held is
    // sampled in the same frame.
    if (m_samplePending != 0 && !MouseButtonDown())
    {
        m_samplePending = 0;
        gAudio->PlayVolumeSample(options.sfxVolume);
    }
}

// Works on copies of three options, so the arrows alone change nothing in the game. The sliders of
// the base do not wait like this.
MenuOptions::MenuOptions(PControl* parent)
    : MenuOptionsBase(parent, NAME, PVector2::ZERO, BACKGROUND),
      m_resolution(GetOptions()->resolution), m_quality(GetOptions()->quality),
      m_requireGo(GetOptions()->requireGo)
{
    Build(SCRIPT, MAIN_SLIDERS);
}

// Compares just the three held choices; volumes and delay are left out because they are in the
// options already.
bool MenuOptions::Differs() const
{
    const GameOptions& options = *GetOptions();
    return m_resolution != options.resolution || m_quality != options.quality ||
           m_requireGo != options.requireGo;
}

void MenuOptions::UpdateState()
{
    MenuOptionsBase::UpdateState();
    // The clamp protects the array index from a stored value outside the known range; the member
    // itself keeps its value.
    SetLabelKey(*this, "Resolution",
                RESOLUTION_KEYS[std::clamp(m_resolution, GameOptions::RESOLUTION_MIN,
                                           GameOptions::RESOLUTION_MAX)]);
    SetLabelKey(
        *this, "Quality",
        QUALITY_KEYS[std::clamp(m_quality, GameOptions::QUALITY_MIN, GameOptions::QUALITY_MAX)]);
    SetLabelKey(*this, "AI", GO_AHEAD_KEYS[m_requireGo != 0 ? 1 : 0]);
    PControl* const back = GetDescendant(screens::BACK_BUTTON);
    if (back != nullptr)
    {
        const bool differs = Differs();
        // Only the wording changes. The same button runs Apply in both cases, and Apply decides
        // whether the screen closes.
        back->SetTextKey(differs ? "Apply" : "Back");
        back->SetToolTipText(differs ? "Apply.Tip" : "Back.Tip");
    }
}

int MenuOptions::ActionPerformed(PActionEvent* event)
{
    if (MenuOptionsBase::ActionPerformed(event) != 0)
    {
        return 1;
    }
    const PString source = event->GetSrcName();
    if (source == "ResolutionArrow")
    {
        // At the maximum, or above it, the next step is the minimum; otherwise it is one higher.
        m_resolution = m_resolution >= GameOptions::RESOLUTION_MAX ? GameOptions::RESOLUTION_MIN
                                                                   : m_resolution + 1;
        return 1;
    }
    if (source == "QualityArrow")
    {
        m_quality = m_quality != 0 ? 0 : 1;
        return 1;
    }
    if (source == "AIArrow")
    {
        m_requireGo = m_requireGo != 0 ? 0 : 1;
        return 1;
    }
    if (source == screens::BACK_BUTTON)
    {
        Apply();
        return 1;
    }
    if (source == CONFIRM_DIALOG)
    {
        // Any answer other than YES counts as a refusal and brings the old resolution back.
        AnswerConfirmation(event->GetActionString() == screens::YES);
        return 1;
    }
    return 0;
}

// Applies the held choices and closes the screen, in one press or two. A changed resolution keeps
// the screen open for the question; once it is confirmed, the copy matches the options, the button
// reads "Back" again, and the next press gets through to the saving.
void MenuOptions::Apply()
{
    GameOptions& options = *GetOptions();
    // Handled before the resolution, so a new quality stays even when the display mode is refused
    // afterwards.
    if (m_quality != options.quality)
    {
        GameApp* const app = GetApp();
        if (app != nullptr)
        {
            app->SetDetailLevel(m_quality);
        }
        else
        {
            options.quality = m_quality;
        }
    }
    if (m_resolution != options.resolution)
    {
        if (!ChangeDisplay(m_resolution))
        {
            // The copy goes back to the resolution still in force; otherwise the label would show
            // the refused one and the next press would try it again.
            m_resolution = options.resolution;
            ShowMessageBox(MODE_REFUSED_KEY, MODE_REFUSED_KEY, false, true, 0);
            return;
        }
        // Without a question to answer, nobody could confirm the new mode: it is taken back.
        if (ShowMessageBox(CONFIRM_DIALOG, KEEP_CHANGES_KEY, true, false,
                           static_cast<uint32_t>(CONFIRM_MS)) == nullptr)
        {
            AnswerConfirmation(false);
        }
        // The screen has to stay for the answer, so the go-ahead choice is not stored and no file
        // is written on this press.
        return;
    }
    options.requireGo = m_requireGo;
    // The file is written while the arguments are evaluated, before the screen is replaced, so a
    // failure can still be reported as a note with the main menu.
    ReplaceScreenWithNote(this, OpenNew<MenuMain>, SaveOptionsFile() ? nullptr : SAVE_FAILED_KEY);
}

void MenuOptions::AnswerConfirmation(bool keep)
{
    GameOptions& options = *GetOptions();
    if (keep)
    {
        // Storing the value is what makes the mode permanent: until now the options held the old
        // one, ready for the way back. The file follows when the screen is left.
        options.resolution = m_resolution;
        return;
    }
    // Suppose the options hold 1 and the display was switched to 3: the copy returns to 1 first,
    // then the display follows it, so label, option and display agree.
    m_resolution = options.resolution;
    ChangeDisplay(m_resolution);
}

// Holds no choices of its own: everything it offers is a base slider, so its button has only the
// file to save.
MenuGameOptions::MenuGameOptions(PControl* parent)
    : MenuOptionsBase(parent, NAME, GAME_POSITION, BACKGROUND)
{
    Build(SCRIPT, GAME_SLIDERS);
}

int MenuGameOptions::ActionPerformed(PActionEvent* event)
{
    if (MenuOptionsBase::ActionPerformed(event) != 0)
    {
        return 1;
    }
    if (event->GetSrcName() != screens::BACK_BUTTON)
    {
        return 0;
    }
    // The lambda captures nothing and works from the parent alone, so it does not depend on this
    // screen still existing when it runs.
    ReplaceScreenWithNote(
        this, [](PControl* parent) { OpenScreen(GetScreenLinks().inGameMenu, parent, 0); },
        SaveOptionsFile() ? nullptr : SAVE_FAILED_KEY);
    return 1;
}
