-- The Forest House's question after a plantation was taken: 268 x 134 over the island. Left the
-- new plantation (the program shows its picture in "Plantation"), right the forest; a click on a
-- picture or on the arrow under it answers.
local view = "ForestView"
local ink = { 0.23, 0.14, 0.06 }

AddStaticText(view, "Question", 10, 6, 258, 42)
SetTextKey(view, "Question", "ForestChoice")
SetFont(view, "Question", "Tahoma", 14, 1, nil)
SetFontColor(view, "Question", ink[1], ink[2], ink[3], 1)
SetTextAlign(view, "Question", 2, 2)

local choices = { "Plantation", "Forest" }
local captions = { "ForestKeep", "ForestTurn" }
local lefts = { 28, 158 }
for i = 1, 2 do
    local name = choices[i]
    local left = lefts[i]
    AddStatic(view, name, left, 48, "plan_m_0" .. (i == 1 and "2" or "7") .. ".png", "")
    SetToolTipText(view, name, captions[i])
    SetMousePressedSound(view, name, "sound/click.wav")
    AddStaticText(view, name .. "Caption", left + 44, 48, left + 106, 88)
    SetTextKey(view, name .. "Caption", captions[i])
    SetFont(view, name .. "Caption", "Tahoma", 13, 1, nil)
    SetFontColor(view, name .. "Caption", ink[1], ink[2], ink[3], 1)
    SetTextAlign(view, name .. "Caption", 0, 2)
    AddButton(view, name .. "Arrow", left + 5, 94, "gui/arrow_up_00.png", "gui/arrow_up_01.png",
              "gui/arrow_up_02.png", "gui/arrow_up_03.png", "gui/arrow_mask.png")
    SetToolTipText(view, name .. "Arrow", captions[i])
    SetMousePressedSound(view, name .. "Arrow", "sound/click.wav")
end
