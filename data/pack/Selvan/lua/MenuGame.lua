-- The in-game menu: the window is 522 x 454, its background shared with the saved-game lists. The
-- four choices stand in a column inside the inset panel (89..469, 33..348); "Back" sits under the
-- panel, where the saved-game lists keep their buttons, so the window has no empty strip. The
-- program looks the buttons up by these names; the texts and tool tips are language keys.
local screen = "MenuGame"
local buttons = { "GameLoad", "GameSave", "Options", "GameEnd", "Back" }
local tips = { "GameLoad.Tip", "GameSave.Tip", "Options.Tip", "GameEnd.Tip", "BackToGame.Tip" }
local tops = { 61, 133, 205, 277, 375 }
for i = 1, 5 do
    local name = buttons[i]
    AddButton(screen, name, 151, tops[i], "gui/button_00.png", "gui/button_01.png",
              "gui/button_02.png", "gui/button_03.png", "gui/button_mask.png")
    SetTextKey(screen, name, name)
    SetToolTipText(screen, name, tips[i])
    SetFont(screen, name, "Tahoma", 22, 1, nil)
    SetFontColor(screen, name, 0.95, 0.84, 0.48, 1)
    SetFontColorDisabled(screen, name, 0.75, 0.72, 0.68, 1)
    SetTextAlign(screen, name, 2, 2)
    SetMousePressedSound(screen, name, "sound/panel.wav")
end
