local t = {}
local s = "x"
while true do s = s .. s t[#t + 1] = s end
