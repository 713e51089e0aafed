local n = 0
for i = 1, 10 do n = n + i end
SetText("w", "c", n)
SetText("w", "missing", "x")
