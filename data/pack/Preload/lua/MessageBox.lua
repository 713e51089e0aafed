-- The message box: the question or note, and the answer buttons. The program keeps "OK" for a
-- note and "Yes" and "No" for a question and removes the others. The box's picture is 524 x 230;
-- a timed box counts down at (240, 130), between the text and the buttons.
AddStaticText("MessageBox", "Text", 24, 22, 500, 122)
SetFont("MessageBox", "Text", "Tahoma", 18, 1, nil)
SetFontColor("MessageBox", "Text", 0.96, 0.91, 0.76, 1)
SetTextAlign("MessageBox", "Text", 2, 2)

AddButton("MessageBox", "OK", 192, 172, "gui/button_small_00.png", "gui/button_small_01.png",
          "gui/button_small_02.png", "gui/button_small_03.png", "gui/button_small_mask.png")
SetText("MessageBox", "OK", "OK")

AddButton("MessageBox", "Yes", 92, 172, "gui/button_small_00.png", "gui/button_small_01.png",
          "gui/button_small_02.png", "gui/button_small_03.png", "gui/button_small_mask.png")
SetTextKey("MessageBox", "Yes", "Yes")

AddButton("MessageBox", "No", 292, 172, "gui/button_small_00.png", "gui/button_small_01.png",
          "gui/button_small_02.png", "gui/button_small_03.png", "gui/button_small_mask.png")
SetTextKey("MessageBox", "No", "No")

-- Scripts run without the standard library: a numeric loop over the names.
local buttons = { "OK", "Yes", "No" }
for i = 1, 3 do
    local name = buttons[i]
    SetFont("MessageBox", name, "Tahoma", 18, 1, nil)
    SetFontColor("MessageBox", name, 0.95, 0.84, 0.48, 1)
    SetFontColorDisabled("MessageBox", name, 0.75, 0.72, 0.68, 1)
    SetTextAlign("MessageBox", name, 2, 2)
    SetMousePressedSound("MessageBox", name, "sound/panel.wav")
end
