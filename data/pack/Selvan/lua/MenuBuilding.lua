-- Buying a building: the window fills the screen. The program draws the grid of the board's
-- buildings on the parchment (from 90, 97: four columns of 157, six rows of 108); the script puts
-- the buyer's counters and the two buttons in the column to the right of it.
local screen = "MenuBuilding"

local function Text(name, key, x1, y1, x2, y2, size, align)
    AddStaticText(screen, name, x1, y1, x2, y2)
    if key ~= nil then
        SetTextKey(screen, name, key)
    end
    SetFont(screen, name, "Tahoma", size, 1, nil)
    SetFontColor(screen, name, 0.96, 0.91, 0.76, 1)
    SetTextAlign(screen, name, align, 2)
end

Text("Title", "BuildingMenu", 752, 96, 1012, 130, 26, 2)

-- Label and value on one line each; the program fills the values.
local rows = { { "DoubloonsLabel", "Doubloons", "Doubloons" },
               { "QuarriesLabel", "Quarries", "Quarries" },
               { "Forest", "Forests", "Forests" } }
for i = 1, 3 do
    local top = 160 + (i - 1) * 40
    Text(rows[i][1], rows[i][2], 760, top, 940, top + 30, 18, 0)
    Text(rows[i][3], nil, 940, top, 1004, top + 30, 20, 1)
end
Text("Privilege", nil, 760, 280, 1004, 310, 18, 0)

local buttons = { "OK", "Cancel" }
for i = 1, 2 do
    local name = buttons[i]
    AddButton(screen, name, 812, 600 + (i - 1) * 56, "gui/button_small_00.png",
              "gui/button_small_01.png", "gui/button_small_02.png", "gui/button_small_03.png",
              "gui/button_small_mask.png")
    SetTextKey(screen, name, name)
    SetToolTipText(screen, name, "BuildingMenu." .. name .. ".Tip")
    SetFont(screen, name, "Tahoma", 18, 1, nil)
    SetFontColor(screen, name, 0.95, 0.84, 0.48, 1)
    SetFontColorDisabled(screen, name, 0.75, 0.72, 0.68, 1)
    SetTextAlign(screen, name, 2, 2)
    SetMousePressedSound(screen, name, "sound/panel.wav")
end
