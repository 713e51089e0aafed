-- The large console over the board's lower part (the panel is 1024 x 461 at 0, 307; its picture
-- is 604 x 461 and the program puts the scroll bar at 567..595, 5..455). The tab to the chat and
-- the close button lie along the top; the log, or the chat with its input line, fill the rest.
AddButton("PanelConsole", "ChatSwitch", 14, 6, "scroll_log/p_chat_00.png",
          "scroll_log/p_chat_01.png", "scroll_log/p_chat_02.png", "", "scroll_log/p_chat_00_mask.png")
SetTextKey("PanelConsole", "ChatSwitch", "ConsoleTab.Chat")
SetToolTipText("PanelConsole", "ChatSwitch", "ChatSwitch.Tip")

AddButton("PanelConsole", "ConsoleSwitch", 464, 6, "scroll_log/p_log_00.png",
          "scroll_log/p_log_01.png", "scroll_log/p_log_02.png", "", "scroll_log/p_log_00_mask.png")
SetTextKey("PanelConsole", "ConsoleSwitch", "ConsoleClose")
SetToolTipText("PanelConsole", "ConsoleSwitch", "ConsoleSwitch.Tip")

local buttons = { "ChatSwitch", "ConsoleSwitch" }
for i = 1, 2 do
    SetFont("PanelConsole", buttons[i], "Tahoma", 14, 1, nil)
    SetFontColor("PanelConsole", buttons[i], 0.95, 0.84, 0.48, 1)
    SetTextAlign("PanelConsole", buttons[i], 2, 2)
end

-- 32 lines of the log, 30 of the chat above its input line.
AddStaticText("PanelConsole", "Log", 14, 40, 558, 454)
AddStaticText("PanelConsole", "Dump", 14, 40, 558, 428)
AddEdit("PanelConsole", "Chat", 14, 430, 558, 454)
Framed("PanelConsole", "Chat", 1)
SetFrameColor("PanelConsole", "Chat", 0.83, 0.65, 0.23, 1)
SetKeyPressedSound("PanelConsole", "Chat", "sound/click.wav")

local texts = { "Log", "Dump", "Chat" }
for i = 1, 3 do
    SetFont("PanelConsole", texts[i], "Tahoma", 12, nil, nil)
    SetFontColor("PanelConsole", texts[i], 0.95, 0.91, 0.8, 1)
    SetTextAlign("PanelConsole", texts[i], 0, 0)
    SetTextOffset("PanelConsole", texts[i], 4, 0)
end
SetTextAlign("PanelConsole", "Chat", 0, 2)
