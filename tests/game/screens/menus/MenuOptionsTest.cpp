/*
 * Checks the two options screens, the main menu's and the in-game one, from slider and arrow moves
 * to what is stored. The sliders write the options and the audio at a state update, while the
 * arrows change a choice that waits for Back. A new resolution goes further: the mode changes
 * first, then a timed question decides whether it is kept. The audio and render system doubles
 * note calls for comparison; they are reached through static and global state, so SetUp installs
 * them and TearDown takes them out.
 */
#include "game/screens/menus/MenuOptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Core/PCore.h"
#include "Core/PException.h"
#include "Core/PScrollBar.h"
#include "game/app/GameApp.h"
#include "game/audio/SoundWorker.h"
#include "openal/AlDevice.h"
#include "support/audio/LoopbackRender.h"
#include "tests/support/game/SaveMenuFixture.h"
#include "tests/support/game/StoredText.h"

namespace
{
// Turns each volume call into a line of text, so one list comparison checks the values, their
// order and that no call was repeated.
class RecordingAudio : public OptionsAudio
{
public:
    void SetMusicVolume(int volume) override { calls.push_back("music " + std::to_string(volume)); }
    void SetSfxVolume(int volume) override { calls.push_back("sfx " + std::to_string(volume)); }
    void PlayVolumeSample(int volume) override
    {
        calls.push_back("sample " + std::to_string(volume));
    }

    std::vector<std::string> calls;
};

// Refuses every mode of one width, as a device refuses a mode it cannot show.
class RefusingRenderSystem : public RecordingRenderSystem
{
public:
    void ChangeMode(PRenderWindow* target, uint32_t width, uint32_t height,
                    int32_t windowed) override
    {
        if (width == refusedWidth)
        {
            // Logged before the throw, because the base class is not reached for a refused mode
            // and the attempt would be absent from the log.
            log.Add("ChangeMode(" + std::to_string(width) + ", " + std::to_string(height) + ", " +
                    std::to_string(windowed) + ")");
            PTHROW("the device refuses this mode");
        }
        RecordingRenderSystem::ChangeMode(target, width, height, windowed);
    }

    // A width of 0 matches no real mode, so nothing is refused until a test sets it.
    uint32_t refusedWidth = 0;
};

class MenuOptionsTest : public SaveMenuFixture
{
protected:
    void SetUp() override
    {
        SaveMenuFixture::SetUp();
        MenuOptionsBase::SetAudio(&audio);
        // The volumes last applied are kept statically; left over from another test they could
        // hide a call that this one expects.
        MenuOptionsBase::ForgetAppliedVolumes();
        // 1024 by 768 in a window is the mode that goes with the starting resolution choice, 1,
        // and the one a declined change must return to.
        rs->window.SetMode(1024, 768, 1);
        PCore::GetInstance().SetRenderWindow(&rs->window);
    }
    void TearDown() override
    {
        MenuOptionsBase::SetAudio(nullptr);
        MenuOptionsBase::ForgetAppliedVolumes();
        // The window belongs to the fixture's render system, so the core lets go of it before the
        // fixture is torn down.
        PCore::GetInstance().SetRenderWindow(nullptr);
        SaveMenuFixture::TearDown();
    }

    // Runs a state update first, because the button switches between Back and Apply with the
    // waiting choices, then joins text and tip so that one comparison covers both.
    std::string BackLabel(MenuOptions& menu)
    {
        menu.UpdateState();
        const PControl* const back = menu.GetDescendant("Back");
        return back->GetText().Str() + " / " + back->GetToolTipText().Str();
    }

    RecordingAudio audio;
};

TEST_F(MenuOptionsTest, TheSlidersStartAtTheOptionsAndChangeNothingUntilMoved)
{
    // Set before the screen is built, since the sliders take their starting positions from the
    // options in the constructor.
    GetOptions()->musicVolume = -300;
    GetOptions()->sfxVolume = 100;
    GetOptions()->aiDelay = 1200;
    auto* const menu = new MenuOptions(root.get());
    EXPECT_EQ(menu->GetMusicSlider()->GetPos(), -300);
    EXPECT_EQ(menu->GetSfxSlider()->GetRangeMax(), 200);
    EXPECT_EQ(menu->GetDelaySlider()->GetPos(), 1200);
    EXPECT_STREQ(menu->GetDelaySlider()->GetToolTipText(), "Delay.Tip");
    EXPECT_EQ(menu->GetMusicSlider()->GetRect().x1, 10.0f);
    menu->UpdateState();
    // Two updates with the sliders at rest: neither the first nor a later one may take the
    // starting position for a move.
    menu->UpdateState();
    EXPECT_TRUE(audio.calls.empty());
    EXPECT_STREQ(menu->GetDescendant("Resolution")->GetText(), "Resolution.1024");
    EXPECT_STREQ(menu->GetDescendant("Quality")->GetText(), "Quality.Hi");
    EXPECT_STREQ(menu->GetDescendant("AI")->GetText(), "Yes");
    EXPECT_EQ(menu->GetDescendant("MusicMin")->GetState() & PCS_TEXT_WRAPPED, 0u);
}

TEST_F(MenuOptionsTest, TheMusicSlidersLeftEndSilencesOnceAndTheFileKeepsTheFloor)
{
    auto* const menu = new MenuGameOptions(root.get());
    menu->GetMusicSlider()->SetPos(-1600);
    for (int frame = 0; frame < 5; ++frame)
    {
        menu->UpdateState();
    }
    // The left end is sent as -5000 and not as -1600, and five updates with the slider at rest
    // send it once.
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"music -5000"}));
    EXPECT_EQ(GetOptions()->musicVolume, -5000);
    // Clamp works on a copy: the live option keeps the silent -5000 while the copy comes back to
    // the slider's own end, -1600.
    GameOptions stored = *GetOptions();
    stored.Clamp();
    EXPECT_EQ(stored.musicVolume, -1600);
    // Leaving the end sends the slider's plain position again.
    menu->GetMusicSlider()->SetPos(-200);
    menu->UpdateState();
    EXPECT_EQ(audio.calls.back(), "music -200");
    EXPECT_EQ(GetOptions()->musicVolume, -200);
}

// Without audio of a test's own the sliders set the running program's music and effects volumes
// at once, the music's left end silent.
TEST_F(MenuOptionsTest, TheSlidersSetTheProgramsMusicAndEffectsVolumesAtOnce)
{
    GameApp program("Selvan test");
    // The loopback device is chosen before Init starts the sound system on it.
    openaltest::UseLoopbackDevice(soundmaker::LOOPBACK_RATE);
    ASSERT_TRUE(program.GetSoundSystem().Init(nullptr));
    // Takes out the recorder that SetUp installed, so the sliders reach the program's own sound
    // system.
    MenuOptionsBase::SetAudio(nullptr);
    auto* const menu = new MenuGameOptions(root.get());
    // One update at the starting positions, so the offsets checked below come from the moves.
    menu->UpdateState();
    const SoundWorker& worker = *program.GetSoundSystem().GetWorker();
    menu->GetMusicSlider()->SetPos(-700);
    menu->GetSfxSlider()->SetPos(-300);
    menu->UpdateState();
    EXPECT_EQ(worker.GetMusicOffset(), -700);
    EXPECT_EQ(worker.GetSfxOffset(), -300);
    menu->GetMusicSlider()->SetPos(GameOptions::MUSIC_VOLUME_MIN);
    menu->UpdateState();
    EXPECT_EQ(worker.GetMusicOffset(), MenuOptionsBase::SILENCE);
    program.GetSoundSystem().Shutdown(0, false);
    openaltest::UseLoopbackDevice(0);
}

TEST_F(MenuOptionsTest, TheEffectsSampleSoundsOnceWhenTheSliderIsLetGo)
{
    auto* const menu = new MenuGameOptions(root.get());
    // The button counts as held during the three moves: each changes the volume at once, but no
    // sample may sound yet.
    Pointer().down[0] = true;
    for (int pos : {100, 0, -100})
    {
        menu->GetSfxSlider()->SetPos(pos);
        menu->UpdateState();
    }
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"sfx 100", "sfx 0", "sfx -100"}));
    Pointer().down[0] = false;
    menu->UpdateState();
    // A second update after the release must not sound the sample again: three volume calls and
    // one sample make the 4 below.
    menu->UpdateState();
    EXPECT_EQ(audio.calls.back(), "sample -100");
    EXPECT_EQ(audio.calls.size(), 4u);
}

TEST_F(MenuOptionsTest, TheDelayStaysBetweenOneAndFiveThousandMilliseconds)
{
    auto* const menu = new MenuGameOptions(root.get());
    // -50 lies below the range and gives 1, 2500 passes unchanged, and 9000 is cut to 5000.
    for (const auto& [pos, delay] : {std::pair{-50, 1}, {2500, 2500}, {9000, 5000}})
    {
        menu->GetDelaySlider()->SetPos(pos);
        menu->UpdateState();
        EXPECT_EQ(GetOptions()->aiDelay, delay) << pos;
    }
}

// Both options screens whole, every control with its text, tip, place and state, and the rendering
// they draw, after each of a row of arrow presses and slider moves, as kept for them.
TEST_F(MenuOptionsTest, BothScreensShowWholeAfterEachChange)
{
    UseNoNamedColours();
    GetOptions()->musicVolume = -300;
    GetOptions()->sfxVolume = 100;
    GetOptions()->aiDelay = 1200;
    std::string shown;
    // Updates the state first so that the controls follow the last change, then empties the logs
    // so that the text holds the drawing of this one Render.
    const auto record = [&](MenuOptionsBase& menu, const std::string& what)
    {
        menu.UpdateState();
        rs->log.Clear();
        rs->sprites.clear();
        rs->texts.clear();
        menu.Render();
        shown += "== " + what + "\n" + ControlTable(menu) + Drawn(*rs);
    };
    auto* const main = new MenuOptions(root.get());
    record(*main, "options");
    // The resolution is stepped twice, which records two different texts for it; the choices add
    // up, as nothing is applied in between.
    for (const char* arrow : {"ResolutionArrow", "ResolutionArrow", "QualityArrow", "AIArrow"})
    {
        Act(arrow);
        record(*main, arrow);
    }
    main->GetMusicSlider()->SetPos(-900);
    main->GetSfxSlider()->SetPos(-1600);
    main->GetDelaySlider()->SetPos(4000);
    record(*main, "sliders moved");
    // The first screen goes before the second is built, so the second stands alone under the root.
    delete main;
    auto* const inGame = new MenuGameOptions(root.get());
    record(*inGame, "in-game options");
    inGame->GetMusicSlider()->SetPos(0);
    inGame->GetDelaySlider()->SetPos(100);
    record(*inGame, "sliders moved");
    ExpectStoredText("menu_options_changes", shown);
}

// Any one option changed alone makes the button apply; brought round to its stored value again,
// the button only leads back.
TEST_F(MenuOptionsTest, ChangingAnyOneOptionShowsApplyAndUndoingItShowsBackAgain)
{
    const struct
    {
        const char* arrow;
        const char* label;
        const char* changed; // the label's text after one step
        // Two values need 2 steps. Resolution has four: from 1 it goes to 2, 3, 0 and back to 1,
        // which makes 4.
        int steps;           // round to the stored value again
    } cases[] = {
        {"AIArrow", "AI", "No", 2},
        {"QualityArrow", "Quality", "Quality.Lo", 2},
        {"ResolutionArrow", "Resolution", "Resolution.1152", 4},
    };
    auto* const menu = new MenuOptions(root.get());
    for (const auto& c : cases)
    {
        // One menu serves all cases, so this also checks that the case before was fully undone.
        EXPECT_EQ(BackLabel(*menu), "Back / Back.Tip") << c.arrow;
        Act(c.arrow);
        EXPECT_EQ(BackLabel(*menu), "Apply / Apply.Tip") << c.arrow;
        EXPECT_STREQ(menu->GetDescendant(c.label)->GetText(), c.changed) << c.arrow;
        // Starts at 1 because the first step was taken above.
        for (int step = 1; step < c.steps; ++step)
        {
            Act(c.arrow);
        }
        EXPECT_EQ(BackLabel(*menu), "Back / Back.Tip") << c.arrow;
    }
}

TEST_F(MenuOptionsTest, ApplyingQualityAndGoAheadStoresThemAndReturnsWithoutAQuestion)
{
    new MenuOptions(root.get());
    Act("QualityArrow");
    Act("AIArrow");
    EXPECT_EQ(Act("Back"), 1);
    EXPECT_EQ(GetOptions()->quality, 0);
    EXPECT_EQ(GetOptions()->requireGo, 0);
    // Neither option touches the display mode, so there is nothing to confirm and Back leaves at
    // once.
    EXPECT_EQ(Box("ApplyDlg"), nullptr);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{"MenuMain"}));
    // The options are stored in the same file as the high scores.
    EXPECT_TRUE(std::filesystem::is_regular_file(user / Doc::HIGH_SCORE_FILE));
}

TEST_F(MenuOptionsTest, ANewResolutionIsKeptOnlyWhenConfirmed)
{
    auto* const menu = new MenuOptions(root.get());
    Act("ResolutionArrow");
    // One step from the starting choice 1.
    EXPECT_EQ(menu->GetChosenResolution(), 2);
    rs->log.Clear();
    EXPECT_EQ(Act("Back"), 1);
    // The mode is changed before the question appears, so the player judges the new picture; the
    // last value, 1, keeps the window windowed.
    EXPECT_EQ(rs->log.Named("ChangeMode"), (std::vector<std::string>{"ChangeMode(1152, 864, 1)"}));
    auto* const question = dynamic_cast<PMessageBoxWithTimer*>(Box("ApplyDlg"));
    ASSERT_NE(question, nullptr);
    // The full time is still left, since no frame has counted any of it yet.
    EXPECT_FLOAT_EQ(question->GetRemainingTime(), MenuOptions::CONFIRM_MS);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{"MenuOptions"}));
    Answer("ApplyDlg", "Yes");
    EXPECT_EQ(GetOptions()->resolution, 2);
    // The answer stores the choice and leaves the screen open. Nothing is waiting any more, so the
    // next Back really leaves.
    EXPECT_EQ(BackLabel(*menu), "Back / Back.Tip");
    EXPECT_EQ(Act("Back"), 1);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{"MenuMain"}));
}

TEST_F(MenuOptionsTest, AnUnconfirmedResolutionIsTakenBackAndTheScreenStays)
{
    auto* const menu = new MenuOptions(root.get());
    Act("ResolutionArrow");
    Act("ResolutionArrow");
    Act("ResolutionArrow");
    // Three steps from 1 go 2, 3 and round to 0.
    EXPECT_EQ(menu->GetChosenResolution(), 0);
    Act("Back");
    auto* const question = dynamic_cast<PMessageBoxWithTimer*>(Box("ApplyDlg"));
    ASSERT_NE(question, nullptr);
    // Forgets the change to the tried mode, so the log below holds just the way back.
    rs->log.Clear();
    rs->texts.clear();
    // The box answers "No" by itself when its time has run out, counted from the first frame
    // that begins after it was drawn.
    question->Render();
    std::vector<std::string> drawn;
    for (const RecordedText& text : rs->texts)
    {
        drawn.push_back(text.text);
    }
    EXPECT_EQ(drawn, (std::vector<std::string>{"KeepChanges", "8.0 s"}))
        << "the question, then its countdown";
    question->OnLoop(MenuOptions::CONFIRM_MS);
    // This call alone passes more than the whole time allowed, so the time runs out even if the
    // first call after the drawing is not counted.
    question->OnLoop(MenuOptions::CONFIRM_MS + 1.0f);
    Frame();
    EXPECT_EQ(Box("ApplyDlg"), nullptr);
    EXPECT_EQ(rs->log.Named("ChangeMode"), (std::vector<std::string>{"ChangeMode(1024, 768, 1)"}));
    EXPECT_EQ(GetOptions()->resolution, 1);
    // The arrow's choice goes back along with the mode; otherwise the button would still offer
    // Apply.
    EXPECT_EQ(menu->GetChosenResolution(), 1);
    EXPECT_EQ(BackLabel(*menu), "Back / Back.Tip");
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{"MenuOptions"}));
}

TEST_F(MenuOptionsTest, AModeTheDeviceRefusesBringsThePreviousOneBackWithANote)
{
    RefusingRenderSystem device;
    device.refusedWidth = 1280;
    // Full screen here, so the 0 in both logged calls shows that this setting is kept in the
    // attempt and on the way back.
    device.window.SetMode(1024, 768, 0);
    PCore::GetInstance().SetRenderSystem(&device);
    PCore::GetInstance().SetRenderWindow(&device.window);
    auto* const menu = new MenuOptions(root.get());
    Act("ResolutionArrow");
    // Two steps from 1 reach choice 3, the 1280 by 1024 mode that the device refuses.
    Act("ResolutionArrow");
    const int answer = Act("Back");
    // The fixture's render system is put back before the checks, because the device is a local
    // object that ends with this test.
    PCore::GetInstance().SetRenderSystem(rs.get());
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(device.log.Named("ChangeMode"),
              (std::vector<std::string>{"ChangeMode(1280, 1024, 0)", "ChangeMode(1024, 768, 0)"}));
    EXPECT_NE(Box("ModeRefused"), nullptr);
    // A mode that never came up leaves nothing to keep, so the note stands in place of the
    // question.
    EXPECT_EQ(Box("ApplyDlg"), nullptr);
    EXPECT_EQ(menu->GetChosenResolution(), 1);
    EXPECT_EQ(GetOptions()->resolution, 1);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{"MenuOptions"}));
}

TEST_F(MenuOptionsTest, TheInGameOptionsWriteTheFileAndReturnToTheInGameMenu)
{
    // Back opens the in-game menu through this link, so it is set before the action.
    GetScreenLinks().inGameMenu = StandInGameMenu;
    auto* const menu = new MenuGameOptions(root.get());
    EXPECT_EQ(menu->GetRect().x1, 251.0f);
    EXPECT_EQ(menu->GetMusicSlider()->GetRect().x1, 110.0f);
    menu->GetDelaySlider()->SetPos(4000);
    menu->UpdateState();
    EXPECT_EQ(Act("Back"), 1);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{"MenuGame"}));
    // The live options are reset to their defaults before the file is loaded, so the 4000 found
    // afterwards can only have come from the file.
    HighScoreTable read;
    *GetOptions() = GameOptions();
    EXPECT_EQ(read.Load((user / Doc::HIGH_SCORE_FILE).c_str()), HighScoresRead);
    EXPECT_EQ(GetOptions()->aiDelay, 4000);
}
TEST_F(MenuOptionsTest, LeavingWithAFileThatCannotBeWrittenSaysSo)
{
    // A folder where the file belongs: nothing can write the file there, not even the superuser.
    std::filesystem::create_directories(user / Doc::HIGH_SCORE_FILE);
    GetScreenLinks().inGameMenu = StandInGameMenu;
    struct Case
    {
        // A plain function pointer, which the lambdas below convert to because they capture
        // nothing.
        PWindow* (*open)(PControl* parent);
        const char* then;
    };
    const Case cases[] = {
        {[](PControl* parent) -> PWindow* { return new MenuOptions(parent); }, "MenuMain"},
        {[](PControl* parent) -> PWindow* { return new MenuGameOptions(parent); }, "MenuGame"},
    };
    for (const Case& c : cases)
    {
        // Deleting a window takes it out of the list, so the first entry is a new one each time
        // and the loop ends with an empty root.
        while (root->GetDescendantCount() > 0)
        {
            delete root->GetDescendants()[0];
        }
        c.open(root.get());
        // One changed choice, so that Back has something to apply.
        Act("AIArrow");
        EXPECT_EQ(Act("Back"), 1);
        // The failed write does not hold the player back: the next screen opens and the note is
        // shown besides.
        EXPECT_EQ(RootWindows(), (std::vector<std::string>{c.then}));
        PControl* const note = Box(MenuOptionsBase::SAVE_FAILED_KEY);
        ASSERT_NE(note, nullptr) << c.then;
        EXPECT_STREQ(note->GetDescendant("Text")->GetText(),
                     PString(MenuOptionsBase::SAVE_FAILED_KEY));
        EXPECT_EQ(note->GetDescendant("Yes"), nullptr) << "a note, answered by \"OK\"";
        delete note;
    }
}
} // namespace
