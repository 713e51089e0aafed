-- The tutorial's hub: a column of wide buttons under the title that the background carries, one
-- per page, and "Back" to the main menu. The program looks the buttons up by these names; their
-- texts are language keys of the same names.
AddStaticText("TutorialMain", "Title", 262, 200, 762, 250)
SetTextKey("TutorialMain", "Title", "Tutorials")
SetFont("TutorialMain", "Title", "Tahoma", 30, 1, nil)
SetFontColor("TutorialMain", "Title", 0.95, 0.84, 0.48, 1)
SetTextAlign("TutorialMain", "Title", 2, 2)

local buttons = { "Rules", "Buildings", "Roles", "3D", "Back" }
for i = 1, 5 do
    local name = buttons[i]
    local top = 290 + (i - 1) * 62
    if name == "Back" then
        top = top + 40
    end
    AddButton("TutorialMain", name, 402, top, "gui/button_00.png", "gui/button_01.png",
              "gui/button_02.png", "gui/button_03.png", "gui/button_mask.png")
    SetTextKey("TutorialMain", name, name)
    SetFont("TutorialMain", name, "Tahoma", 22, 1, nil)
    SetFontColor("TutorialMain", name, 0.95, 0.84, 0.48, 1)
    SetTextAlign("TutorialMain", name, 2, 2)
    SetMousePressedSound("TutorialMain", name, "sound/click.wav")
end
