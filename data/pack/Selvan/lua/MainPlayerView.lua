-- The main seat's strip under its estate: 644 x 60. The program draws the strip's background,
-- places the town (three figures at 368, 13) and the goods (five barrels of 32 x 34 at 464, 13)
-- and fills every text; the script lays out the name, the governor flag, the role icon, the
-- doubloons and the victory-point chip, and the barrel counts under the barrels.
local panel = "MainPlayerView"
local ink = { 0.17, 0.11, 0.05, 1 }

AddStaticText(panel, "Name", 12, 4, 178, 34)
SetFont(panel, "Name", "Tahoma", 20, 1, nil)
SetTextAlign(panel, "Name", 0, 2)

AddStatic(panel, "Flag", 180, 14, "gouv.png", "gouv_mask.png")
AddStatic(panel, "Phase", 218, 16, "ikona_f_01_n.png", nil)
SetToolTipText(panel, "Phase", "PlayerRole")

AddStatic(panel, "DoubloonIcon", 254, 20, "dublon_maly.png", nil)
SetToolTipText(panel, "DoubloonIcon", "Doubloons")
AddStaticText(panel, "DoubloonCount", 276, 12, 304, 48)
SetFont(panel, "DoubloonCount", "Tahoma", 20, 1, nil)
SetFontColor(panel, "DoubloonCount", ink[1], ink[2], ink[3], ink[4])
SetTextAlign(panel, "DoubloonCount", 0, 2)

AddStatic(panel, "VPChip", 306, 14, "vp_upper.png", nil)
SetToolTipText(panel, "VPChip", "VPChips")
AddStaticText(panel, "VPChipCount", 340, 12, 368, 48)
SetFont(panel, "VPChipCount", "Tahoma", 18, 1, nil)
SetFontColor(panel, "VPChipCount", ink[1], ink[2], ink[3], ink[4])
SetTextAlign(panel, "VPChipCount", 0, 2)

AddStaticText(panel, "ColonistCount", 430, 12, 462, 48)
SetFont(panel, "ColonistCount", "Tahoma", 16, 1, nil)
SetFontColor(panel, "ColonistCount", ink[1], ink[2], ink[3], ink[4])
SetTextAlign(panel, "ColonistCount", 0, 2)

for g = 1, 5 do
    local name = "GoodCount" .. g
    local left = 464 + (g - 1) * 32
    AddStaticText(panel, name, left, 47, left + 32, 59)
    SetFont(panel, name, "Tahoma", 12, 1, nil)
    SetFontColor(panel, name, ink[1], ink[2], ink[3], ink[4])
    SetTextAlign(panel, name, 2, 2)
end
