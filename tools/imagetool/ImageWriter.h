// Drawing an image job: the template filled with the job's values, rendered by librsvg, written as
// PNG (straight alpha, or a 1-bit hit mask) or JPEG. Nothing time- or machine-dependent goes into
// a file, so the same sources give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Manifest.h"

namespace imagetool
{

// Pixels as straight (not premultiplied) red, green, blue, alpha bytes, rows top first.
struct Pixels
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Renders an SVG document into width x height pixels; baseFile (none when empty) is the file whose
// folder the document's image references are resolved in, and librsvg reads no file outside it.
// Throws std::runtime_error with librsvg's message.
Pixels RenderSvg(const std::string& svg, int width, int height, const std::string& baseFile = "");

// A hit mask's bits: set where alpha is at least half.
std::vector<uint8_t> MaskBits(const Pixels& pixels);

// Writes RGBA PNG (RGB when every pixel is opaque), 1-bit greyscale PNG (white = set) or JPEG.
void WritePng(const std::string& path, const Pixels& pixels);
void WriteMaskPng(const std::string& path, const Pixels& pixels);
void WriteJpeg(const std::string& path, const Pixels& pixels, int quality);

// Draws one job: the template "<templateDir>/<name>.svg", its snippets "<templateDir>/<name>.svg"
// too; the output kind follows the path (".jpg" JPEG, else PNG) and the value "mask" (1 = hit
// mask). Creates the output's folders.
void DrawJob(const ImageJob& job, const std::string& templateDir, const std::string& outRoot);

} // namespace imagetool
