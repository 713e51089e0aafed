-- The main menu: a column of seven wide buttons under the game's name, which the background
-- carries. The program looks the buttons up by these names; the texts and tool tips are language
-- keys of the same names.
-- Scripts run without the standard library: a numeric loop over the names.
local buttons = { "GameNew", "GameLoad", "Options", "Tutorials", "Hiscores", "Credits", "Exit" }
local top = 268
local step = 62
for i = 1, 7 do
    local name = buttons[i]
    AddButton("MenuMain", name, 402, top + (i - 1) * step, "gui/button_00.png",
              "gui/button_01.png", "gui/button_02.png", "gui/button_03.png",
              "gui/button_mask.png")
    SetTextKey("MenuMain", name, name)
    SetToolTipText("MenuMain", name, name .. ".Tip")
    SetFont("MenuMain", name, "Tahoma", 22, 1, nil)
    SetFontColor("MenuMain", name, 0.95, 0.84, 0.48, 1)
    SetFontColorDisabled("MenuMain", name, 0.75, 0.72, 0.68, 1)
    SetTextAlign("MenuMain", name, 2, 2)
    SetMousePressedSound("MenuMain", name, "sound/click.wav")
end
