-- The close-up of a picked tile: 206 x 146 on the island. The program puts the colonist places
-- (three of 21 x 42 from 26, 22) and the tile's picture, name and description; the script lays
-- out the fields and the buttons under the places. "Activate" is kept only for a Hacienda.
local view = "EntityView"
local ink = { 0.23, 0.14, 0.06 }

AddStaticText(view, "Name", 12, 3, 176, 21)
SetFont(view, "Name", "Tahoma", 14, 1, nil)
SetFontColor(view, "Name", ink[1], ink[2], ink[3], 1)
SetTextAlign(view, "Name", 0, 2)

AddStatic(view, "Image", 90, 26, "", "")

AddStaticText(view, "Text", 9, 100, 197, 143)
SetFont(view, "Text", "Tahoma", 11, 0, nil)
SetFontColor(view, "Text", ink[1], ink[2], ink[3], 1)
SetTextAlign(view, "Text", 0, 0)

AddButton(view, "Close", 182, 4, "menu3d_colonists/close_00.png",
          "menu3d_colonists/close_01.png", "menu3d_colonists/close_02.png",
          "menu3d_colonists/close_03.png", "menu3d_colonists/close_mask.png")
SetToolTipText(view, "Close", "Close.Tip")
SetMousePressedSound(view, "Close", "sound/panel.wav")

local buttons = { "ColonistAdd", "ColonistRemove", "Activate" }
local pictures = { "add", "remove", "draw" }
for i = 1, 3 do
    local name = buttons[i]
    local picture = "menu3d_colonists/" .. pictures[i]
    AddButton(view, name, 4 + (i - 1) * 29, 67, picture .. "_00.png", picture .. "_01.png",
              picture .. "_02.png", picture .. "_03.png", "menu3d_colonists/button_mask.png")
    SetToolTipText(view, name, name .. ".Tip")
    SetMousePressedSound(view, name, "sound/click.wav")
end
