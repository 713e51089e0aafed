-- Saving the running game: the window is 522 x 454; the program draws the list (at 96, 40, eight
-- rows of 29) and its scroll bar; the script adds the name field under it and three buttons.
-- The scroll bar's track, as large as the bar (444, 35)-(460, 268), which lies over it.
AddStatic("MenuGameSave", "ScrollBk", 444, 35, "menu_dod_save/scroll_bk.png", "")
AddStaticText("MenuGameSave", "NameLabel", 96, 282, 430, 306)
SetTextKey("MenuGameSave", "NameLabel", "SaveName")
SetFont("MenuGameSave", "NameLabel", "Tahoma", 16, 1, nil)
SetFontColor("MenuGameSave", "NameLabel", 0.96, 0.91, 0.76, 1)
SetTextAlign("MenuGameSave", "NameLabel", 0, 2)

AddEditbox("MenuGameSave", "Name", 96, 310, "gui/edit_bk.png", "gui/edit_bk_mask.png")
SetFont("MenuGameSave", "Name", "Tahoma", 18, 0, nil)
SetFontColor("MenuGameSave", "Name", 0.23, 0.14, 0.06, 1)
SetTextAlign("MenuGameSave", "Name", 0, 2)
SetTextOffset("MenuGameSave", "Name", 8, 0)
SetKeyPressedSound("MenuGameSave", "Name", "sound/click.wav")

local buttons = { "Save", "Delete", "Back" }
local lefts = { 31, 191, 351 }
for i = 1, 3 do
    local name = buttons[i]
    AddButton("MenuGameSave", name, lefts[i], 390, "gui/button_small_00.png",
              "gui/button_small_01.png", "gui/button_small_02.png", "gui/button_small_03.png",
              "gui/button_small_mask.png")
    SetTextKey("MenuGameSave", name, name)
    SetToolTipText("MenuGameSave", name, name .. ".Tip")
    SetFont("MenuGameSave", name, "Tahoma", 18, 1, nil)
    SetFontColor("MenuGameSave", name, 0.95, 0.84, 0.48, 1)
    SetFontColorDisabled("MenuGameSave", name, 0.75, 0.72, 0.68, 1)
    SetTextAlign("MenuGameSave", name, 2, 2)
    SetMousePressedSound("MenuGameSave", name, "sound/panel.wav")
end
