-- The 3D game screen, 1024 x 768. The program puts the island view (0, 13 - 1024, 670), the seat
-- tabs (y 630), the shown seat's panel (0, 686 - 600, 750) and the side panel, whose visible part
-- covers x 692 - 1024 when open (x 726 - 1024 below y 624, beside the tabs and buttons), and
-- slides "2D" and "Back" along y 690 with the panel. The script lays out the bars over and under
-- the island with the plate under the seat's panel, the hint and the console over the island's
-- top (clear of the close-up at 17, 47 - 223, 193) and beside them the panel switch, all left of
-- the open panel.
local screen = "Menu3D"
local light = { 0.96, 0.91, 0.76 }

AddStatic(screen, "TopBar", 0, 0, "menu3d/gorny_pasek.png", "")
AddStatic(screen, "Bar", 0, 670, "menu3d/dolny_pasek.png", "")
AddStatic(screen, "PlayerPlate", 0, 686, "menu3d/gracz_tlo.png", "")
AddStatic(screen, "ConsoleBack", 232, 18, "menu3d/console_bk.png", "")

AddStaticText(screen, "Hint", 244, 24, 536, 66)
SetFont(screen, "Hint", "Tahoma", 14, 1, nil)
SetFontColor(screen, "Hint", 1, 0.88, 0.55, 1)
SetTextAlign(screen, "Hint", 0, 0)

AddStaticText(screen, "Log", 244, 70, 632, 146)
SetFont(screen, "Log", "Tahoma", 13, 0, nil)
SetFontColor(screen, "Log", light[1], light[2], light[3], 1)
SetTextAlign(screen, "Log", 0, 0)

AddStaticText(screen, "Dump", 244, 70, 632, 120)
SetFont(screen, "Dump", "Tahoma", 13, 0, nil)
SetFontColor(screen, "Dump", light[1], light[2], light[3], 1)
SetTextAlign(screen, "Dump", 0, 0)

AddEdit(screen, "Chat", 244, 122, 632, 146)
SetFont(screen, "Chat", "Tahoma", 13, 0, nil)
SetFontColor(screen, "Chat", 1, 1, 1, 1)
SetTextAlign(screen, "Chat", 0, 2)
SetTextOffset(screen, "Chat", 4, 0)
SetKeyPressedSound(screen, "Chat", "sound/click.wav")

AddButton(screen, "ChatSwitch", 544, 24, "scroll_log/p_chat_00.png", "scroll_log/p_chat_01.png",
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

AddButton(screen, "CelloSwitch", 648, 18, "menu3d/but_panel_00.png", "menu3d/but_panel_01.png",
          "menu3d/but_panel_02.png", "menu3d/but_panel_03.png", "menu3d/but_panel_mask.png")
SetToolTipText(screen, "CelloSwitch", "CelloSwitch.Tip")
