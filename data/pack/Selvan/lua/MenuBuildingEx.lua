-- Choosing the buildings before the game: the window fills the screen. The program draws the grid
-- of every building that may be chosen on the parchment (from 80, 53: four columns of 150, eight
-- rows of 88); the script puts the hint, the chat of a network game and the two buttons in the
-- column to the right of it.
local screen = "MenuBuildingEx"

AddStaticText(screen, "Title", 704, 52, 1016, 86)
SetTextKey(screen, "Title", "Choose")
SetFont(screen, "Title", "Tahoma", 26, 1, nil)
SetFontColor(screen, "Title", 0.96, 0.91, 0.76, 1)
SetTextAlign(screen, "Title", 2, 2)

AddStaticText(screen, "Hint", 712, 100, 1008, 220)
SetFont(screen, "Hint", "Tahoma", 18, 1, nil)
SetFontColor(screen, "Hint", 0.96, 0.91, 0.76, 1)
SetTextAlign(screen, "Hint", 0, 0)

-- The chat lines of a network game, the line being typed and its button.
AddStaticText(screen, "Dump", 712, 240, 1008, 520)
SetFont(screen, "Dump", "Tahoma", 13, 0, nil)
SetFontColor(screen, "Dump", 0.93, 0.88, 0.72, 1)
SetTextAlign(screen, "Dump", 0, 1)

AddEditbox(screen, "Chat", 712, 530, "gui/edit_bk.png", "gui/edit_bk_mask.png")
SetFont(screen, "Chat", "Tahoma", 16, 0, nil)
SetFontColor(screen, "Chat", 0.23, 0.14, 0.06, 1)
SetTextAlign(screen, "Chat", 0, 2)
SetTextOffset(screen, "Chat", 8, 0)
SetKeyPressedSound(screen, "Chat", "sound/click.wav")

local buttons = { "ChatButton", "OK", "Cancel" }
local tops = { 580, 650, 706 }
for i = 1, 3 do
    local name = buttons[i]
    AddButton(screen, name, 790, tops[i], "gui/button_small_00.png", "gui/button_small_01.png",
              "gui/button_small_02.png", "gui/button_small_03.png", "gui/button_small_mask.png")
    SetTextKey(screen, name, name)
    SetToolTipText(screen, name, name == "ChatButton" and "ChatButton.Tip"
                                 or "BuildingDraft." .. name .. ".Tip")
    SetFont(screen, name, "Tahoma", 18, 1, nil)
    SetFontColor(screen, name, 0.95, 0.84, 0.48, 1)
    SetFontColorDisabled(screen, name, 0.75, 0.72, 0.68, 1)
    SetTextAlign(screen, name, 2, 2)
    SetMousePressedSound(screen, name, "sound/panel.wav")
end
