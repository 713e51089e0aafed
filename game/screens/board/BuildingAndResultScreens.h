// Hands the screen links the building purchase window, the building draft and the results window.
#pragma once

void RegisterBuildingAndResultScreens();
