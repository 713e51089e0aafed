-- The credits: the page scrolls through the clipping area inside the background's frame (the
-- frame spans 200..824 x 38..728; the page is 600 wide). "Cancel" goes back to the main menu.
AddClipper("Credits", "clipper", 212, 50, 812, 716)

AddButton("Credits", "Cancel", 860, 710, "gui/button_small_00.png", "gui/button_small_01.png",
          "gui/button_small_02.png", "gui/button_small_03.png", "gui/button_small_mask.png")
SetTextKey("Credits", "Cancel", "Cancel")
SetFont("Credits", "Cancel", "Tahoma", 18, 1, nil)
SetFontColor("Credits", "Cancel", 0.95, 0.84, 0.48, 1)
SetTextAlign("Credits", "Cancel", 2, 2)
SetMousePressedSound("Credits", "Cancel", "sound/click.wav")
