-- The rules pages: the topics as a column of buttons that stay pressed while their page shows,
-- "Back" below them, and the background of the scroll bar. The program adds the text's clipper
-- (426, 206)-(938, 690) and the scroll bar (969, 191)-(989, 711) over "ScrollBk".
AddStaticText("TutorialRules", "Title", 60, 90, 964, 140)
SetTextKey("TutorialRules", "Title", "Rules")
SetFont("TutorialRules", "Title", "Tahoma", 30, 1, nil)
SetFontColor("TutorialRules", "Title", 0.95, 0.84, 0.48, 1)
SetTextAlign("TutorialRules", "Title", 2, 2)

local topics = { "Gameboard", "Contents", "Turns", "RoundEnd", "Standard", "Expansion" }
for i = 1, 6 do
    local name = topics[i]
    AddCheckbox("TutorialRules", name, 120, 206 + (i - 1) * 62, "gui/button_00.png",
                "gui/button_01.png", "gui/button_02.png", "gui/button_03.png",
                "gui/button_mask.png")
    SetTextKey("TutorialRules", name, name)
    SetFont("TutorialRules", name, "Tahoma", 22, 1, nil)
    SetFontColor("TutorialRules", name, 0.95, 0.84, 0.48, 1)
    SetTextAlign("TutorialRules", name, 2, 2)
    SetMousePressedSound("TutorialRules", name, "sound/click.wav")
end

AddButton("TutorialRules", "Back", 120, 646, "gui/button_00.png", "gui/button_01.png",
          "gui/button_02.png", "gui/button_03.png", "gui/button_mask.png")
SetTextKey("TutorialRules", "Back", "Back")
SetFont("TutorialRules", "Back", "Tahoma", 22, 1, nil)
SetFontColor("TutorialRules", "Back", 0.95, 0.84, 0.48, 1)
SetTextAlign("TutorialRules", "Back", 2, 2)
SetMousePressedSound("TutorialRules", "Back", "sound/click.wav")

AddStatic("TutorialRules", "ScrollBk", 969, 191, "rules/scroll_bk.png", "")
