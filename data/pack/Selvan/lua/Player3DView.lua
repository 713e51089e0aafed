-- The shown island's seat on the 3D screen: 600 x 64 at (0, 686). The program places the town
-- (three figures at 328, 16) and the goods (five barrels of 32 x 34 at 425, 17) and fills every
-- text; the script lays out the name, the governor flag, the role icon, the doubloons, the
-- victory-point chip and the barrel counts. The 3D screen's script lays the strip's plate.
local panel = "Player3DView"
local ink = { 0.17, 0.11, 0.05, 1 }

AddStaticText(panel, "Name", 12, 4, 146, 34)
SetFont(panel, "Name", "Tahoma", 18, 1, nil)
SetTextAlign(panel, "Name", 0, 2)

AddStatic(panel, "Flag", 148, 16, "gouv.png", "gouv_mask.png")
AddStatic(panel, "Phase", 184, 18, "ikona_f_01_n.png", nil)
SetToolTipText(panel, "Phase", "PlayerRole")

AddStatic(panel, "DoubloonIcon", 218, 22, "dublon_maly.png", nil)
SetToolTipText(panel, "DoubloonIcon", "Doubloons")
AddStaticText(panel, "DoubloonCount", 240, 14, 266, 50)
SetFont(panel, "DoubloonCount", "Tahoma", 20, 1, nil)
SetFontColor(panel, "DoubloonCount", ink[1], ink[2], ink[3], ink[4])
SetTextAlign(panel, "DoubloonCount", 0, 2)

AddStatic(panel, "VPChip", 266, 16, "vp_upper.png", nil)
SetToolTipText(panel, "VPChip", "VPChips")
AddStaticText(panel, "VPChipCount", 299, 14, 327, 50)
SetFont(panel, "VPChipCount", "Tahoma", 18, 1, nil)
SetFontColor(panel, "VPChipCount", ink[1], ink[2], ink[3], ink[4])
SetTextAlign(panel, "VPChipCount", 0, 2)

AddStaticText(panel, "ColonistCount", 390, 14, 424, 50)
SetFont(panel, "ColonistCount", "Tahoma", 16, 1, nil)
SetFontColor(panel, "ColonistCount", ink[1], ink[2], ink[3], ink[4])
SetTextAlign(panel, "ColonistCount", 0, 2)

for g = 1, 5 do
    local name = "GoodCount" .. g
    local left = 425 + (g - 1) * 32
    AddStaticText(panel, name, left, 51, left + 32, 63)
    SetFont(panel, name, "Tahoma", 11, 1, nil)
    SetFontColor(panel, name, ink[1], ink[2], ink[3], ink[4])
    SetTextAlign(panel, name, 2, 2)
end
