-- The new-game set-up and the network lobby. On a panel at the left: the game type and the
-- edition with their arrows, the five seats (name box, kind and arrow), the host's address for
-- joining, and "Start" and "Back". At the right the chat of a network lobby: its lines over the
-- box where a line is typed. The program shows, hides and relabels the controls by their names;
-- the chat's panel is shown and hidden with its lines ("ChatBk").
local screen = "MenuNew"

local function Text(name, x, y, w, h, size, align)
    AddStaticText(screen, name, x, y, x + w, y + h)
    SetFont(screen, name, "Tahoma", size, 1, nil)
    SetFontColor(screen, name, 0.96, 0.91, 0.76, 1)
    SetTextAlign(screen, name, align, 2)
end

local function Arrow(name, x, y, tip)
    AddButton(screen, name, x, y, "gui/arrow_00.png", "gui/arrow_01.png", "gui/arrow_02.png",
              "gui/arrow_03.png", "gui/arrow_mask.png")
    SetToolTipText(screen, name, tip)
    SetMousePressedSound(screen, name, "sound/click.wav")
end

local function Edit(name, x, y)
    AddEditbox(screen, name, x, y, "gui/edit_bk.png", "gui/edit_bk_mask.png")
    SetFont(screen, name, "Tahoma", 17, 0, nil)
    SetFontColor(screen, name, 0.23, 0.14, 0.06, 1)
    SetTextAlign(screen, name, 0, 2)
    SetTextOffset(screen, name, 8, 0)
    SetKeyPressedSound(screen, name, "sound/click.wav")
end

local function Button(name, picture, x, y, size)
    AddButton(screen, name, x, y, picture .. "_00.png", picture .. "_01.png",
              picture .. "_02.png", picture .. "_03.png", picture .. "_mask.png")
    SetTextKey(screen, name, name)
    SetToolTipText(screen, name, name .. ".Tip")
    SetFont(screen, name, "Tahoma", size, 1, nil)
    SetFontColor(screen, name, 0.95, 0.84, 0.48, 1)
    SetFontColorDisabled(screen, name, 0.75, 0.72, 0.68, 1)
    SetTextAlign(screen, name, 2, 2)
    SetMousePressedSound(screen, name, "sound/click.wav")
end

-- The set-up panel lies over the background's own panel, whole on the screen; the chat has its own.
AddStatic(screen, "SetupBk", 10, 118, "menu_new/setup_bk.png", "")
AddStatic(screen, "ChatBk", 662, 118, "menu_new/chat_bk.png", "")

-- The longer names of the game types and editions take two lines, clear of their arrows.
Text("GameType", 30, 139, 262, 32, 15, 0)
Arrow("GameTypeArrow", 300, 140, "GameTypeArrow.Tip")
Text("Expansion", 350, 139, 242, 32, 15, 0)
Arrow("ExpansionArrow", 600, 140, "ExpansionArrow.Tip")

for i = 1, 5 do
    local top = 192 + (i - 1) * 46
    Edit("Name" .. i, 30, top)
    Text("Type" .. i, 345, top, 250, 30, 17, 0)
    Arrow("PlayerArrow" .. i, 600, top, "PlayerArrow.Tip")
end

Text("ServerIPLabel", 30, 424, 300, 22, 16, 0)
SetTextKey(screen, "ServerIPLabel", "ServerIPLabel")
AddStatic(screen, "ServerIPBk", 30, 450, "gui/edit_bk.png", "")
AddEdit(screen, "ServerIP", 30, 450, 330, 480)
SetFont(screen, "ServerIP", "Tahoma", 17, 0, nil)
SetFontColor(screen, "ServerIP", 0.23, 0.14, 0.06, 1)
SetTextAlign(screen, "ServerIP", 0, 2)
SetTextOffset(screen, "ServerIP", 8, 0)
SetKeyPressedSound(screen, "ServerIP", "sound/click.wav")
Arrow("ServerIPArrow", 340, 450, "ServerIPArrow.Tip")

Button("Start", "gui/button", 90, 524, 22)
Button("Back", "gui/button", 350, 524, 22)

AddStaticText(screen, "Dump", 682, 138, 996, 520)
SetFont(screen, "Dump", "Tahoma", 13, 0, nil)
SetFontColor(screen, "Dump", 0.96, 0.91, 0.76, 1)
SetTextAlign(screen, "Dump", 0, 1)
Edit("Chat", 682, 528)
-- A chat line may be longer than its box: the text scrolls.
TextScroll(screen, "Chat", 1)
Button("ChatButton", "gui/button_small", 842, 566, 16)
