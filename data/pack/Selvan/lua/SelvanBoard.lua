-- The 2D board (1024 x 768). The program places the side panel (x 512 and right, drawn from 692),
-- the two estates (32, 31 and 32, 330; 643 x 210 each), the main seat's strip (28, 242 to 672,
-- 302) and the opponents' panels (from 9, 550, 180 apart). The script adds the hint line between
-- the main strip and the opponent's estate, and along the bottom (4, 698 to 686, 764) the small
-- console with its buttons.
local board = "SelvanBoard"

AddStaticText(board, "Hint", 30, 302, 684, 326)
SetFont(board, "Hint", "Tahoma", 12, 1, nil)
SetFontColor(board, "Hint", 1, 0.9, 0.55, 1)
SetTextAlign(board, "Hint", 0, 2)

-- Four lines of the log, or three of the chat above its input line.
AddStaticText(board, "Log", 10, 700, 460, 764)
AddStaticText(board, "Dump", 10, 700, 460, 746)
AddEdit(board, "Chat", 10, 746, 460, 764)
Framed(board, "Chat", 1)
SetFrameColor(board, "Chat", 0.83, 0.65, 0.23, 1)
SetKeyPressedSound(board, "Chat", "sound/click.wav")
local texts = { "Log", "Dump", "Chat" }
for i = 1, 3 do
    SetFont(board, texts[i], "Tahoma", 12, nil, nil)
    SetFontColor(board, texts[i], 0.95, 0.91, 0.8, 1)
    SetTextAlign(board, texts[i], 0, 0)
    SetTextOffset(board, texts[i], 4, 0)
end
SetTextAlign(board, "Chat", 0, 2)

AddButton(board, "LogUp", 464, 700, "gui/arrow_up_00.png", "gui/arrow_up_01.png",
          "gui/arrow_up_02.png", "gui/arrow_up_03.png", "gui/arrow_mask.png")
SetToolTipText(board, "LogUp", "LogUp.Tip")
AddButton(board, "LogDown", 464, 733, "gui/arrow_00.png", "gui/arrow_01.png", "gui/arrow_02.png",
          "gui/arrow_03.png", "gui/arrow_mask.png")
SetToolTipText(board, "LogDown", "LogDown.Tip")

-- The chat tab (the program gives it its pictures and label), the large console, the 3D view and
-- leaving the game.
local buttons = { "ChatSwitch", "ConsoleSwitch", "3D", "Back" }
local lefts = { 500, 500, 596, 596 }
local tops = { 700, 734, 700, 734 }
for i = 1, 4 do
    local name = buttons[i]
    AddButton(board, name, lefts[i], tops[i], "scroll_log/p_log_00.png", "scroll_log/p_log_01.png",
              "scroll_log/p_log_02.png", "", "scroll_log/p_log_00_mask.png")
    SetTextKey(board, name, name)
    SetToolTipText(board, name, name .. ".Tip")
    if name == "Back" then
        SetToolTipText(board, name, "LeaveGame.Tip")
    end
    SetFont(board, name, "Tahoma", 13, 1, nil)
    SetFontColor(board, name, 0.95, 0.84, 0.48, 1)
    SetFontColorDisabled(board, name, 0.6, 0.55, 0.5, 1)
    SetTextAlign(board, name, 2, 2)
    if name ~= "ConsoleSwitch" then
        SetMousePressedSound(board, name, "sound/click.wav")
    end
end
