-- Loading a saved game from the main menu. The program draws the list of saves (at 8, 142, twelve
-- rows of 28) and its scroll bar itself; the script adds the title and the two buttons beside it.
-- The dark panel under the list, whole on the screen.
AddStatic("MenuLoad", "ListBk", 0, 125, "menu_main/list_bk.png", "")
-- The scroll bar's track, as large as the bar (285, 132)-(303, 477), which lies over it.
AddStatic("MenuLoad", "ScrollBk", 285, 132, "menu_load_game/scroll_bk.png", "")

AddStaticText("MenuLoad", "Title", 8, 92, 308, 124)
SetTextKey("MenuLoad", "Title", "GameLoad")
SetFont("MenuLoad", "Title", "Tahoma", 24, 1, nil)
SetFontColor("MenuLoad", "Title", 0.95, 0.84, 0.48, 1)
SetTextAlign("MenuLoad", "Title", 0, 2)

local buttons = { "GameLoad", "Back" }
for i = 1, 2 do
    local name = buttons[i]
    AddButton("MenuLoad", name, 40, 500 + (i - 1) * 62, "gui/button_00.png", "gui/button_01.png",
              "gui/button_02.png", "gui/button_03.png", "gui/button_mask.png")
    SetTextKey("MenuLoad", name, name)
    SetToolTipText("MenuLoad", name, name .. ".Tip")
    SetFont("MenuLoad", name, "Tahoma", 22, 1, nil)
    SetFontColor("MenuLoad", name, 0.95, 0.84, 0.48, 1)
    SetFontColorDisabled("MenuLoad", name, 0.75, 0.72, 0.68, 1)
    SetTextAlign("MenuLoad", name, 2, 2)
    SetMousePressedSound("MenuLoad", name, "sound/click.wav")
end
