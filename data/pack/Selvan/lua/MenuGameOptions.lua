-- The options over a running game: the window is 522 x 454. The program makes the three sliders
-- (x 110 to 414, at y 97, 186 and 274); the script adds their headings, end labels and "Back".
local screen = "MenuGameOptions"

local function Label(name, key, x, y, w, h, size, align)
    AddStaticText(screen, name, x, y, x + w, y + h)
    SetTextKey(screen, name, key)
    SetFont(screen, name, "Tahoma", size, 1, nil)
    SetFontColor(screen, name, 0.96, 0.91, 0.76, 1)
    SetTextAlign(screen, name, align, 2)
end

local sliders = { "Music", "SFX", "Delay" }
local tops = { 97, 186, 274 }
local lows = { "Volume.Min", "Volume.Min", "Delay.Min" }
local highs = { "Volume.Max", "Volume.Max", "Delay.Max" }
for i = 1, 3 do
    local name = sliders[i]
    -- The slider's track: the program's slider lies over it, its knob inside at either end.
    AddStatic(screen, name .. "Track", 101, tops[i] - 5, "gui/slider_track.png", "")
    Label(name .. "Label", name, 110, tops[i] - 30, 304, 22, 18, 0)
    Label(name .. "Min", lows[i], 110, tops[i] + 27, 150, 16, 14, 0)
    Label(name .. "Max", highs[i], 264, tops[i] + 27, 150, 16, 14, 1)
end

AddButton(screen, "Back", 191, 380, "gui/button_small_00.png", "gui/button_small_01.png",
          "gui/button_small_02.png", "gui/button_small_03.png", "gui/button_small_mask.png")
SetTextKey(screen, "Back", "Back")
SetToolTipText(screen, "Back", "Back.Tip")
SetFont(screen, "Back", "Tahoma", 18, 1, nil)
SetFontColor(screen, "Back", 0.95, 0.84, 0.48, 1)
SetFontColorDisabled(screen, "Back", 0.75, 0.72, 0.68, 1)
SetTextAlign(screen, "Back", 2, 2)
SetMousePressedSound(screen, "Back", "sound/panel.wav")
