-- Loading a saved game over the running one: the window is 522 x 454; the program draws the list
-- (at 96, 40, ten rows of 30) and its scroll bar; the script adds the two buttons under it.
-- The scroll bar's track, as large as the bar (444, 39)-(460, 333), which lies over it.
AddStatic("MenuGameLoad", "ScrollBk", 444, 39, "menu_dod_load/scroll_bk.png", "")
local buttons = { "Load", "Back" }
local lefts = { 96, 290 }
for i = 1, 2 do
    local name = buttons[i]
    AddButton("MenuGameLoad", name, lefts[i], 380, "gui/button_small_00.png",
              "gui/button_small_01.png", "gui/button_small_02.png", "gui/button_small_03.png",
              "gui/button_small_mask.png")
    SetTextKey("MenuGameLoad", name, name)
    SetToolTipText("MenuGameLoad", name, name .. ".Tip")
    SetFont("MenuGameLoad", name, "Tahoma", 18, 1, nil)
    SetFontColor("MenuGameLoad", name, 0.95, 0.84, 0.48, 1)
    SetFontColorDisabled("MenuGameLoad", name, 0.75, 0.72, 0.68, 1)
    SetTextAlign("MenuGameLoad", name, 2, 2)
    SetMousePressedSound("MenuGameLoad", name, "sound/panel.wav")
end
