-- The results over the board: the window is 780 x 470. The program draws the five columns (from
-- 156, 38: 113 wide, 346 high, a seat's name at the top and its figures at 63, 115, 167, 219, 271
-- and 324 below it); the script names the rows on the left, inside the frame, and adds the two
-- buttons underneath. The doubloons and goods rows, and the note on the sum the tied totals are
-- followed by, show only on a tie (the program shows and hides them).
local screen = "MenuFinish"

AddStaticText(screen, "Title", 22, 40, 154, 80)
SetTextKey(screen, "Title", "Results")
SetFont(screen, "Title", "Tahoma", 24, 1, nil)
SetFontColor(screen, "Title", 1, 0.95, 0.68, 1)
SetTextAlign(screen, "Title", 0, 2)

-- Row names, level with the figures of the columns.
local rows = { { "ChipsRow", "Results.Chips", 63 }, { "BuildingsRow", "Results.Buildings", 115 },
               { "BonusRow", "Results.Bonus", 167 }, { "DoubloonsRow", "Results.Doubloons", 219 },
               { "GoodsRow", "Results.Goods", 271 }, { "TotalRow", "Results.Total", 324 } }
for i = 1, 6 do
    local name = rows[i][1]
    local middle = 38 + rows[i][3]
    AddStaticText(screen, name, 22, middle - 16, 154, middle + 16)
    SetTextKey(screen, name, rows[i][2])
    SetFont(screen, name, "Tahoma", 16, 1, nil)
    SetFontColor(screen, name, 0.75, 0.66, 0.35, 1)
    SetTextAlign(screen, name, 0, 2)
end

-- Under the columns, across the table: what the sum after a tied total means.
AddStaticText(screen, "TieBreakNote", 22, 386, 758, 406)
SetTextKey(screen, "TieBreakNote", "Results.TieBreak")
SetFont(screen, "TieBreakNote", "Tahoma", 14, 0, nil)
SetFontColor(screen, "TieBreakNote", 0.75, 0.66, 0.35, 1)
SetTextAlign(screen, "TieBreakNote", 2, 2)

local buttons = { "Back", "Menu" }
local lefts = { 250, 390 }
for i = 1, 2 do
    local name = buttons[i]
    AddButton(screen, name, lefts[i], 410, "gui/button_small_00.png", "gui/button_small_01.png",
              "gui/button_small_02.png", "gui/button_small_03.png", "gui/button_small_mask.png")
    SetTextKey(screen, name, name)
    SetToolTipText(screen, name, "Results." .. name .. ".Tip")
    SetFont(screen, name, "Tahoma", 17, 1, nil)
    SetFontColor(screen, name, 0.95, 0.84, 0.48, 1)
    SetFontColorDisabled(screen, name, 0.75, 0.72, 0.68, 1)
    SetTextAlign(screen, name, 2, 2)
    SetMousePressedSound(screen, name, "sound/panel.wav")
end
