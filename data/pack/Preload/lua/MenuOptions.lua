-- The options of the main menu. The program makes the three sliders (x 10 to 320, at y 174, 235
-- and 294); the script adds their headings and end labels, the resolution, detail and go-ahead
-- rows with their arrow buttons, and "Back", which the program relabels "Apply" while a choice
-- differs from the stored options.
-- The dark panel under the sliders and the rows, whole on the screen.
AddStatic("MenuOptions", "ListBk", 0, 125, "menu_main/list_bk.png", "")

local screen = "MenuOptions"

-- A label without a key is a value the program fills in.
local function Label(name, key, x, y, w, h, size, align)
    AddStaticText(screen, name, x, y, x + w, y + h)
    if key then
        SetTextKey(screen, name, key)
    end
    SetFont(screen, name, "Tahoma", size, 1, nil)
    SetFontColor(screen, name, 0.96, 0.91, 0.76, 1)
    SetTextAlign(screen, name, align, 2)
end

local sliders = { "Music", "SFX", "Delay" }
local tops = { 174, 235, 294 }
local lows = { "Volume.Min", "Volume.Min", "Delay.Min" }
local highs = { "Volume.Max", "Volume.Max", "Delay.Max" }
for i = 1, 3 do
    local name = sliders[i]
    -- The slider's track: the program's slider lies over it, its knob inside at either end.
    AddStatic(screen, name .. "Track", 4, tops[i] - 5, "gui/slider_track.png", "")
    -- The heading over the track and the end labels under it leave the next heading room.
    Label(name .. "Label", name, 10, tops[i] - 22, 310, 17, 16, 0)
    Label(name .. "Min", lows[i], 15, tops[i] + 25, 145, 12, 12, 0)
    Label(name .. "Max", highs[i], 170, tops[i] + 25, 145, 12, 12, 1)
end

local rows = { "Resolution", "Quality", "AI" }
for i = 1, 3 do
    local name = rows[i]
    local top = 338 + (i - 1) * 50
    -- The heading spans the row; the value and its arrow lie under it.
    Label(name .. "Label", name, 10, top - 2, 310, 20, 16, 0)
    Label(name, nil, 10, top + 20, 250, 24, 20, 0)
    SetToolTipText(screen, name, name .. ".Tip")
    AddButton(screen, name .. "Arrow", 276, top + 18, "gui/arrow_00.png", "gui/arrow_01.png",
              "gui/arrow_02.png", "gui/arrow_03.png", "gui/arrow_mask.png")
    SetToolTipText(screen, name .. "Arrow", name .. ".Tip")
    SetMousePressedSound(screen, name .. "Arrow", "sound/click.wav")
end

AddButton(screen, "Back", 50, 560, "gui/button_00.png", "gui/button_01.png", "gui/button_02.png",
          "gui/button_03.png", "gui/button_mask.png")
SetTextKey(screen, "Back", "Back")
SetToolTipText(screen, "Back", "Back.Tip")
SetFont(screen, "Back", "Tahoma", 22, 1, nil)
SetFontColor(screen, "Back", 0.95, 0.84, 0.48, 1)
SetFontColorDisabled(screen, "Back", 0.75, 0.72, 0.68, 1)
SetTextAlign(screen, "Back", 2, 2)
SetMousePressedSound(screen, "Back", "sound/click.wav")
