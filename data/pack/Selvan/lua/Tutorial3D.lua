-- The 3D view explained: a button per topic along the top, then the topic's picture in the middle
-- with its text beside it ("TextLeft" or "TextRight"), or the camera's text in "Text", which shows
-- the introduction below while no topic is chosen.
AddStaticText("Tutorial3D", "Title", 80, 80, 944, 124)
SetTextKey("Tutorial3D", "Title", "3D")
SetFont("Tutorial3D", "Title", "Tahoma", 30, 1, nil)
SetFontColor("Tutorial3D", "Title", 0.95, 0.84, 0.48, 1)
SetTextAlign("Tutorial3D", "Title", 2, 2)

local topics = { "Panel", "Colonists", "Camera" }
for i = 1, 3 do
    local name = topics[i]
    AddCheckbox("Tutorial3D", name, 162 + (i - 1) * 240, 140, "gui/button_00.png",
                "gui/button_01.png", "gui/button_02.png", "gui/button_03.png",
                "gui/button_mask.png")
    SetTextKey("Tutorial3D", name, name)
    SetFont("Tutorial3D", name, "Tahoma", 22, 1, nil)
    SetFontColor("Tutorial3D", name, 0.95, 0.84, 0.48, 1)
    SetTextAlign("Tutorial3D", name, 2, 2)
    SetMousePressedSound("Tutorial3D", name, "sound/click.wav")
end

AddStatic("Tutorial3D", "Image", 312, 220, "3d/tlo_but01.png", "")

local fields = { "TextLeft", "TextRight", "Text" }
local rects = { { 84, 220, 296, 640 }, { 728, 220, 940, 640 }, { 162, 240, 862, 560 } }
for i = 1, 3 do
    local r = rects[i]
    AddStaticText("Tutorial3D", fields[i], r[1], r[2], r[3], r[4])
    SetFont("Tutorial3D", fields[i], "Tahoma", 20, 0, nil)
    SetFontColor("Tutorial3D", fields[i], 1, 0.95, 0.68, 1)
    SetTextAlign("Tutorial3D", fields[i], 0, 0)
end
SetTextKey("Tutorial3D", "Text", "Tutorial.3D.Text")

AddButton("Tutorial3D", "Back", 402, 630, "gui/button_00.png", "gui/button_01.png",
          "gui/button_02.png", "gui/button_03.png", "gui/button_mask.png")
SetTextKey("Tutorial3D", "Back", "Back")
SetFont("Tutorial3D", "Back", "Tahoma", 22, 1, nil)
SetFontColor("Tutorial3D", "Back", 0.95, 0.84, 0.48, 1)
SetTextAlign("Tutorial3D", "Back", 2, 2)
SetMousePressedSound("Tutorial3D", "Back", "sound/click.wav")
