-- The panel of one other seat: 179 x 141. The program draws the panel's background, places the
-- town (three figures at 8, 46), the goods (five barrels of 32 x 34 at 11, 87) and the cover
-- over the goods, and fills every text; the script lays out the name, the role icon, the
-- doubloons, the victory-point chip with its count and the governor flag, and the barrel counts
-- under the barrels.
local panel = "OpponentView"
local ink = { 0.17, 0.11, 0.05, 1 }

AddStaticText(panel, "Name", 8, 2, 142, 24)
SetFont(panel, "Name", "Tahoma", 16, 1, nil)
SetTextAlign(panel, "Name", 0, 2)

AddStatic(panel, "Phase", 145, 1, "ikona_f_01_n.png", nil)
SetToolTipText(panel, "Phase", "PlayerRole")

AddStatic(panel, "DoubloonIcon", 10, 26, "dublon_maly.png", nil)
SetToolTipText(panel, "DoubloonIcon", "Doubloons")
AddStaticText(panel, "DoubloonCount", 34, 24, 80, 46)
SetFont(panel, "DoubloonCount", "Tahoma", 16, 1, nil)
SetFontColor(panel, "DoubloonCount", ink[1], ink[2], ink[3], ink[4])
SetTextAlign(panel, "DoubloonCount", 0, 2)

AddStaticText(panel, "ColonistCount", 68, 54, 86, 78)
SetFont(panel, "ColonistCount", "Tahoma", 14, 1, nil)
SetFontColor(panel, "ColonistCount", ink[1], ink[2], ink[3], ink[4])
SetTextAlign(panel, "ColonistCount", 0, 2)

AddStatic(panel, "VPChip", 86, 50, "vp.png", nil)
SetToolTipText(panel, "VPChip", "VPChips")
AddStaticText(panel, "VPChipCount", 118, 50, 138, 82)
SetFont(panel, "VPChipCount", "Tahoma", 14, 1, nil)
SetFontColor(panel, "VPChipCount", ink[1], ink[2], ink[3], ink[4])
SetTextAlign(panel, "VPChipCount", 0, 2)

AddStatic(panel, "Flag", 140, 50, "gouv.png", "gouv_mask.png")

for g = 1, 5 do
    local name = "GoodCount" .. g
    local left = 11 + (g - 1) * 32
    AddStaticText(panel, name, left, 121, left + 32, 137)
    SetFont(panel, name, "Tahoma", 12, 1, nil)
    SetFontColor(panel, name, ink[1], ink[2], ink[3], ink[4])
    SetTextAlign(panel, name, 2, 2)
end
