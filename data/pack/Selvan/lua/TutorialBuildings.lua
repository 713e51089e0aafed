-- The building catalogue. The program draws the grid of buildings at (37, 140), two columns of
-- 82 x 70 (the large buildings one per row); the arrows above and below it page through the
-- catalogue. On the right the selected building: its picture, name, cost, points and what it does.
AddStaticText("TutorialBuildings", "Title", 40, 80, 220, 124)
SetTextKey("TutorialBuildings", "Title", "Buildings")
SetFont("TutorialBuildings", "Title", "Tahoma", 26, 1, nil)
SetFontColor("TutorialBuildings", "Title", 0.95, 0.84, 0.48, 1)
SetTextAlign("TutorialBuildings", "Title", 2, 2)

AddButton("TutorialBuildings", "Up", 228, 140, "gui/arrow_up_00.png", "gui/arrow_up_01.png",
          "gui/arrow_up_02.png", "gui/arrow_up_03.png", "gui/arrow_mask.png")
SetToolTipText("TutorialBuildings", "Up", "Up.Tip")
AddButton("TutorialBuildings", "Down", 228, 460, "gui/arrow_00.png", "gui/arrow_01.png",
          "gui/arrow_02.png", "gui/arrow_03.png", "gui/arrow_mask.png")
SetToolTipText("TutorialBuildings", "Down", "Down.Tip")

AddStatic("TutorialBuildings", "Image", 300, 140, "buildings/b_SmallIndigoPlant_t.png", "")

AddStaticText("TutorialBuildings", "Name", 530, 140, 980, 190)
SetFont("TutorialBuildings", "Name", "Tahoma", 28, 1, nil)
SetFontColor("TutorialBuildings", "Name", 0.95, 0.84, 0.48, 1)
SetTextAlign("TutorialBuildings", "Name", 0, 2)

AddStatic("TutorialBuildings", "Doubloon", 540, 212, "dublon_maly.png", "")
AddStaticText("TutorialBuildings", "DoubloonQty", 570, 206, 640, 238)
AddStatic("TutorialBuildings", "VPChip", 534, 250, "vp.png", "")
AddStaticText("TutorialBuildings", "VPChipQty", 570, 250, 640, 282)
local values = { "DoubloonQty", "VPChipQty" }
for i = 1, 2 do
    SetFont("TutorialBuildings", values[i], "Tahoma", 24, 1, nil)
    SetFontColor("TutorialBuildings", values[i], 1, 0.95, 0.68, 1)
    SetTextAlign("TutorialBuildings", values[i], 0, 2)
end

AddStaticText("TutorialBuildings", "Text", 300, 320, 960, 600)
SetFont("TutorialBuildings", "Text", "Tahoma", 22, 0, nil)
SetFontColor("TutorialBuildings", "Text", 1, 0.95, 0.68, 1)
SetTextAlign("TutorialBuildings", "Text", 0, 0)

AddButton("TutorialBuildings", "Back", 760, 660, "gui/button_00.png", "gui/button_01.png",
          "gui/button_02.png", "gui/button_03.png", "gui/button_mask.png")
SetTextKey("TutorialBuildings", "Back", "Back")
SetFont("TutorialBuildings", "Back", "Tahoma", 22, 1, nil)
SetFontColor("TutorialBuildings", "Back", 0.95, 0.84, 0.48, 1)
SetTextAlign("TutorialBuildings", "Back", 2, 2)
SetMousePressedSound("TutorialBuildings", "Back", "sound/click.wav")
