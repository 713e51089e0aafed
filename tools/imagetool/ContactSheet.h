// The contact sheet: every image of a set of manifests drawn at its own size, with its file name
// under it, on one PNG for a person to look over.
#pragma once

#include <string>
#include <vector>

#include "Manifest.h"

namespace imagetool
{

struct SheetEntry
{
    std::string file;  // absolute path of the drawn image
    std::string label; // archive and path
    int width = 0;
    int height = 0;
};

// The SVG of the sheet, sheetWidth wide: the entries in rows, left to right, each with its label
// below; its height comes back in height.
std::string SheetSvg(const std::vector<SheetEntry>& entries, int sheetWidth, int& height);

// The entries of a manifest whose images were drawn under outRoot; of a numbered frame series only
// the first frame at full strength.
std::vector<SheetEntry> SheetEntries(const Manifest& manifest, const std::string& outRoot);

} // namespace imagetool
