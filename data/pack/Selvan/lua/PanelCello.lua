-- The side panel of the 2D board and of the 3D screen: 512 x 768 at (512, 0), sliding in and out
-- on the 3D screen; the board's background, and the 3D panel's own, draw the supply box
-- (184..506, 6..130), the sea with the ships' hulls (184..506, 134..334), the trading house and
-- the role cards' field (197..507, 456..762). The program places the plantation offer, the
-- ships' cargo, the wharves, the trading house's places and the frames, and fills every count;
-- the script lays out the buttons, the role cards and the supplies' pictures and counts.
local panel = "PanelCello"
local ink = { 0.98, 0.93, 0.78, 1 }
local function Count(name, x1, y1, x2, y2, size, align)
    AddStaticText(panel, name, x1, y1, x2, y2)
    SetFont(panel, name, "Tahoma", size, 1, nil)
    SetFontColor(panel, name, ink[1], ink[2], ink[3], ink[4])
    SetTextAlign(panel, name, align, 2)
end

-- The buttons: "Pass" ends the turn, "BuildingMenu" opens the buildings to buy.
local buttons = { "Pass", "BuildingMenu" }
for i = 1, 2 do
    local name = buttons[i]
    AddButton(panel, name, 360, 12 + (i - 1) * 40, "gui/button_small_00.png",
              "gui/button_small_01.png", "gui/button_small_02.png", "gui/button_small_03.png",
              "gui/button_small_mask.png")
    SetTextKey(panel, name, name)
    SetToolTipText(panel, name, name .. ".Tip")
    SetFont(panel, name, "Tahoma", 18, 1, nil)
    SetFontColor(panel, name, 0.95, 0.84, 0.48, 1)
    SetFontColorDisabled(panel, name, 0.75, 0.72, 0.68, 1)
    SetTextAlign(panel, name, 2, 2)
    SetMousePressedSound(panel, name, "sound/panel.wav")
end

-- The supplies: victory-point chips and colonists, then the five goods.
AddStatic(panel, "VPChipsIcon", 192, 10, "vp.png", nil)
SetToolTipText(panel, "VPChipsIcon", "VPChips")
Count("VPChipsQty", 228, 10, 262, 42, 18, 0)
AddStatic(panel, "ColonistsEuropeIcon", 268, 6, "kolo_01a.png", nil)
SetToolTipText(panel, "ColonistsEuropeIcon", "ColonistsEurope")
Count("ColonistsEuropeQty", 292, 10, 340, 42, 18, 0)
for g = 1, 5 do
    local left = 192 + (g - 1) * 62
    local barrel = "SupplyBarrel" .. g
    AddStatic(panel, barrel, left, 90, "becz_0" .. g .. "_cien.png", nil)
    SetToolTipText(panel, barrel, "Goods")
    Count("SupplyGoods" .. g, left + 32, 90, left + 60, 122, 16, 0)
end

-- The colonist ship in the sea's free corner, its count under it; the Wharf's count over its
-- cell when it holds more barrels than the cell shows.
AddStatic(panel, "ColonistShip", 190, 138, "gui/ship_colonists.png", nil)
SetToolTipText(panel, "ColonistShip", "ColonistsShip")
Count("ColonistsShipQty", 190, 202, 250, 226, 18, 2)
Count("WharfGoodQty", 241, 297, 281, 329, 16, 0)

-- The role cards: three rows on their field; the program sets the pictures of unavailable cards.
local roles = { "RoleSettler", "RoleMayor", "RoleBuilder", "RoleCraftsman", "RoleTrader",
                "RoleCaptain", "RoleProspector1", "RoleProspector2" }
local cards = { "01", "02", "03", "04", "06", "09", "07", "08" }
local lefts = { 215, 313, 411, 215, 313, 411, 264, 362 }
local tops = { 458, 458, 458, 559, 559, 559, 660, 660 }
for i = 1, 8 do
    local name = roles[i]
    local card = "f_" .. cards[i]
    AddButton(panel, name, lefts[i], tops[i], card .. "_00.png", card .. "_01.png",
              card .. "_02.png", card .. ".png", "f_card_mask.png")
    SetToolTipTitle(panel, name, name)
    SetToolTipText(panel, name, name .. ".Tip")
    SetMousePressedSound(panel, name, "sound/click.wav")
end
