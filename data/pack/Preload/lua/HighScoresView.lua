-- The high scores: the program draws the list on the dark panel on the left (rows of
-- 275 x 29 from (0, 139)); beside the panel, below the game's name (which reaches y 176), the
-- title and the buttons that choose the list. The program sets the texts of "Expansion" and
-- "PlayerQty" from the list shown; each arrow steps the field beside it. The edition's field
-- names the list shown, so its arrow, which shows the other list, says that it switches.
-- The dark panel under the list, whole on the screen.
AddStatic("HighScoresView", "ListBk", 0, 125, "menu_main/list_bk.png", "")

AddStaticText("HighScoresView", "Title", 340, 188, 700, 226)
SetTextKey("HighScoresView", "Title", "Hiscores")
SetFont("HighScoresView", "Title", "Tahoma", 30, 1, nil)
SetFontColor("HighScoresView", "Title", 0.95, 0.84, 0.48, 1)
SetTextAlign("HighScoresView", "Title", 0, 2)

local fields = { "Expansion", "PlayerQty" }
local tips = { "Standard.Tip", "PlayerQty.Tip" }
local arrowTips = { "HighScoresEdition.Tip", "PlayerQty.Tip" }
for i = 1, 2 do
    local name = fields[i]
    local top = 236 + (i - 1) * 60
    AddButton("HighScoresView", name, 340, top, "gui/button_00.png", "gui/button_01.png",
              "gui/button_02.png", "gui/button_03.png", "gui/button_mask.png")
    SetToolTipText("HighScoresView", name, tips[i])
    SetFont("HighScoresView", name, "Tahoma", 20, 1, nil)
    SetFontColor("HighScoresView", name, 0.95, 0.84, 0.48, 1)
    SetTextAlign("HighScoresView", name, 2, 2)
    SetMousePressedSound("HighScoresView", name, "sound/click.wav")

    local arrow = name .. "Arrow"
    AddButton("HighScoresView", arrow, 568, top + 7, "gui/arrow_00.png", "gui/arrow_01.png",
              "gui/arrow_02.png", "gui/arrow_03.png", "gui/arrow_mask.png")
    SetToolTipText("HighScoresView", arrow, arrowTips[i])
    SetMousePressedSound("HighScoresView", arrow, "sound/click.wav")
end

AddButton("HighScoresView", "Back", 340, 376, "gui/button_00.png", "gui/button_01.png",
          "gui/button_02.png", "gui/button_03.png", "gui/button_mask.png")
SetTextKey("HighScoresView", "Back", "Back")
SetToolTipText("HighScoresView", "Back", "Back.Tip")
SetFont("HighScoresView", "Back", "Tahoma", 22, 1, nil)
SetFontColor("HighScoresView", "Back", 0.95, 0.84, 0.48, 1)
SetTextAlign("HighScoresView", "Back", 2, 2)
SetMousePressedSound("HighScoresView", "Back", "sound/click.wav")
