/*
 * Lays a manifest's images out as one SVG page. SheetEntries turns jobs into entries with an
 * absolute file path, a label and a size, passing over movie frames that are still faded; SheetSvg
 * flows the entries into rows and wraps the markup in a page with a checkered backing. The page
 * height is known only once the last entry is placed, so it goes back through a reference for the
 * caller to render with. No image is opened here: sizes come from the manifest and a picture is
 * just a link.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace imagetool
{
namespace
{

constexpr int MARGIN = 8;
constexpr int LABEL_HEIGHT = 16;
constexpr int LABEL_CHAR_WIDTH = 7; // DejaVu Sans Mono at 11 px

} // namespace

std::string SheetSvg(const std::vector<SheetEntry>& entries, int sheetWidth, int& height)
{
    std::string body;
    int x = MARGIN;
    int y = MARGIN;
    int rowHeight = 0;
    for (const SheetEntry& entry : entries)
    {
        const int labelWidth = int(entry.label.size()) * LABEL_CHAR_WIDTH;
        const int cellWidth = std::max(entry.width, labelWidth);
        // A cell needs its own width and a right margin: on a sheet 200 wide, a cell of 100 fits
        // at x = 8 (116) but not at x = 116 (224). The x > MARGIN test keeps a cell wider than the
        // sheet from leaving an empty row above it.
        if (x + cellWidth + MARGIN > sheetWidth && x > MARGIN)
        {
            x = MARGIN;
            y += rowHeight + MARGIN;
            rowHeight = 0;
        }
        body += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
                std::to_string(entry.width) + "\" height=\"" + std::to_string(entry.height) +
                "\" fill=\"url(#check)\"/>\n";
        body += "<image x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
                std::to_string(entry.width) + "\" height=\"" + std::to_string(entry.height) +
                "\" xlink:href=\"" +
                XmlEscape(std::filesystem::path(entry.file).lexically_normal().string()) + "\"/>\n";
        body += "<text x=\"" + std::to_string(x) + "\" y=\"" +
                std::to_string(y + entry.height + LABEL_HEIGHT - 4) + "\">" +
                XmlEscape(entry.label) + "</text>\n";
        x += cellWidth + MARGIN;
        rowHeight = std::max(rowHeight, entry.height + LABEL_HEIGHT);
    }
    // The last row has not been added to y yet. Without entries this gives 16, the two margins.
    height = y + rowHeight + MARGIN;
    const std::string w = std::to_string(sheetWidth);
    const std::string h = std::to_string(height);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
           w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
           "\">\n<defs><pattern id=\"check\" width=\"16\" height=\"16\" "
           "patternUnits=\"userSpaceOnUse\"><rect width=\"16\" height=\"16\" fill=\"#8a8a8a\"/>"
           "<rect width=\"8\" height=\"8\" fill=\"#a0a0a0\"/><rect x=\"8\" y=\"8\" width=\"8\" "
           "height=\"8\" fill=\"#a0a0a0\"/></pattern></defs>\n"
           "<rect width=\"100%\" height=\"100%\" fill=\"#3c3c3c\"/>\n"
           "<g font-family=\"DejaVu Sans Mono\" font-size=\"11\" fill=\"#f0f0f0\">\n" +
           body + "</g>\n</svg>\n";
}

std::vector<SheetEntry> SheetEntries(const Manifest& manifest, const std::string& outRoot)
{
    std::vector<SheetEntry> entries;
    bool frameShown = false;
    for (const ImageJob& job : manifest.jobs)
    {
        // Of a movie, the first frame shown at full strength (the first ones fade in from black).
        if (job.values.count("frame") != 0)
        {
            const auto fade = job.values.find("fade");
            if (frameShown || fade == job.values.end() || std::atof(fade->second.c_str()) < 1.0)
                continue;
            frameShown = true;
        }
        // An absolute path keeps the link independent of the base folder the sheet is rendered
        // with.
        entries.push_back({std::filesystem::absolute(outRoot + "/" + job.path).string(),
                           manifest.archive + ": " + job.path, job.width, job.height});
    }
    return entries;
}

} // namespace imagetool
