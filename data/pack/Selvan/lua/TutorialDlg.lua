-- The role tutorial's message over the board (500 x 260 of parchment): the message, "OK" to go on
-- and "Back" to the role chooser.
AddStaticText("TutorialDlg", "Text", 24, 20, 476, 196)
SetFont("TutorialDlg", "Text", "Tahoma", 19, 0, nil)
SetFontColor("TutorialDlg", "Text", 0.16, 0.1, 0.04, 1)
SetTextAlign("TutorialDlg", "Text", 0, 0)

local buttons = { "OK", "Back" }
for i = 1, 2 do
    local name = buttons[i]
    AddButton("TutorialDlg", name, 80 + (i - 1) * 200, 208, "gui/button_small_00.png",
              "gui/button_small_01.png", "gui/button_small_02.png", "gui/button_small_03.png",
              "gui/button_small_mask.png")
    SetTextKey("TutorialDlg", name, name)
    SetFont("TutorialDlg", name, "Tahoma", 18, 1, nil)
    SetFontColor("TutorialDlg", name, 0.95, 0.84, 0.48, 1)
    SetTextAlign("TutorialDlg", name, 2, 2)
    SetMousePressedSound("TutorialDlg", name, "sound/click.wav")
end
