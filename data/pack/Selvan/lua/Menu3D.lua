-- The 3D game screen, 1024 x 768. The program puts the island view (0, 13 - 1024, 670), the seat
-- tabs (y 630), the shown seat's panel (0, 686 - 600, 750) and the side panel, and slides "2D"
-- and "Back" along y 690 with the panel. The script lays out the hint line over the island, the
-- log and chat console right of the seat's panel, and the panel switch.
local screen = "Menu3D"
local light = { 0.96, 0.91, 0.76 }

AddStaticText(screen, "Hint", 14, 18, 1010, 42)
SetFont(screen, "Hint", "Tahoma", 16, 1, nil)
SetFontColor(screen, "Hint", 1, 0.95, 0.72, 1)
SetTextAlign(screen, "Hint", 0, 2)

AddStaticText(screen, "Log", 606, 702, 884, 766)
SetFont(screen, "Log", "Tahoma", 12, 0, nil)
SetFontColor(screen, "Log", light[1], light[2], light[3], 1)
SetTextAlign(screen, "Log", 0, 0)

AddStaticText(screen, "Dump", 606, 702, 884, 742)
SetFont(screen, "Dump", "Tahoma", 12, 0, nil)
SetFontColor(screen, "Dump", light[1], light[2], light[3], 1)
SetTextAlign(screen, "Dump", 0, 0)

AddEdit(screen, "Chat", 606, 744, 884, 766)
SetFont(screen, "Chat", "Tahoma", 12, 0, nil)
SetFontColor(screen, "Chat", 1, 1, 1, 1)
SetTextAlign(screen, "Chat", 0, 2)
SetTextOffset(screen, "Chat", 4, 0)
SetKeyPressedSound(screen, "Chat", "sound/click.wav")

AddButton(screen, "ChatSwitch", 606, 672, "scroll_log/p_chat_00.png", "scroll_log/p_chat_01.png",
          "scroll_log/p_chat_02.png", "", "scroll_log/p_chat_00_mask.png")
SetTextKey(screen, "ChatSwitch", "ChatSwitch")
SetToolTipText(screen, "ChatSwitch", "ChatSwitch.Tip")
SetFont(screen, "ChatSwitch", "Tahoma", 14, 1, nil)
SetFontColor(screen, "ChatSwitch", 0.95, 0.84, 0.48, 1)
SetMousePressedSound(screen, "ChatSwitch", "sound/click.wav")

local buttons = { "2D", "Back" }
local lefts = { 891, 957 }
for i = 1, 2 do
    local name = buttons[i]
    AddButton(screen, name, lefts[i], 690, "menu3d/but_small_00.png", "menu3d/but_small_01.png",
              "menu3d/but_small_02.png", "menu3d/but_small_03.png", "menu3d/but_small_mask.png")
    SetToolTipText(screen, name, name .. ".Tip")
    SetFont(screen, name, "Tahoma", 14, 1, nil)
    SetFontColor(screen, name, 0.95, 0.84, 0.48, 1)
    SetTextAlign(screen, name, 2, 2)
    SetMousePressedSound(screen, name, "sound/click.wav")
end
SetText(screen, "2D", "2D")
SetTextKey(screen, "Back", "Back")

AddButton(screen, "CelloSwitch", 849, 690, "menu3d/but_panel_00.png", "menu3d/but_panel_01.png",
          "menu3d/but_panel_02.png", "menu3d/but_panel_03.png", "menu3d/but_panel_mask.png")
SetToolTipText(screen, "CelloSwitch", "CelloSwitch.Tip")
