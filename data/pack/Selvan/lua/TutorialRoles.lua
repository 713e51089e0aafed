-- The role chooser: the seven role cards in a row inside the background's panel, each with its
-- name below, and "Back" to the tutorial's hub. A card's control name is the role the program
-- starts; the cards are the board's own pictures.
AddStaticText("TutorialRoles", "Title", 180, 140, 844, 190)
SetTextKey("TutorialRoles", "Title", "Roles")
SetFont("TutorialRoles", "Title", "Tahoma", 30, 1, nil)
SetFontColor("TutorialRoles", "Title", 0.95, 0.84, 0.48, 1)
SetTextAlign("TutorialRoles", "Title", 2, 2)

AddStaticText("TutorialRoles", "Hint", 200, 200, 824, 250)
SetTextKey("TutorialRoles", "Hint", "Tutorial.Roles.Choose")
SetFont("TutorialRoles", "Hint", "Tahoma", 20, 0, nil)
SetFontColor("TutorialRoles", "Hint", 0.96, 0.92, 0.8, 1)
SetTextAlign("TutorialRoles", "Hint", 2, 2)

local roles = { "Settler", "Mayor", "Builder", "Craftsman", "Trader", "Captain", "Prospector" }
local cards = { "01", "02", "03", "04", "06", "09", "07" }
for i = 1, 7 do
    local name = roles[i]
    local left = 184 + (i - 1) * 96
    local card = "f_" .. cards[i]
    AddButton("TutorialRoles", name, left, 300, card .. "_00.png", card .. "_01.png",
              card .. "_02.png", "", "f_card_mask.png")
    SetMousePressedSound("TutorialRoles", name, "sound/click.wav")
    AddStaticText("TutorialRoles", name .. "Label", left - 8, 408, left + 88, 440)
    SetTextKey("TutorialRoles", name .. "Label", name)
    SetFont("TutorialRoles", name .. "Label", "Tahoma", 13, 1, nil)
    SetFontColor("TutorialRoles", name .. "Label", 0.95, 0.84, 0.48, 1)
    SetTextAlign("TutorialRoles", name .. "Label", 2, 0)
end

AddButton("TutorialRoles", "Back", 402, 590, "gui/button_00.png", "gui/button_01.png",
          "gui/button_02.png", "gui/button_03.png", "gui/button_mask.png")
SetTextKey("TutorialRoles", "Back", "Back")
SetFont("TutorialRoles", "Back", "Tahoma", 22, 1, nil)
SetFontColor("TutorialRoles", "Back", 0.95, 0.84, 0.48, 1)
SetTextAlign("TutorialRoles", "Back", 2, 2)
SetMousePressedSound("TutorialRoles", "Back", "sound/click.wav")
