// The image manifest: one line per image, each naming its output file, the SVG template that
// draws it, its size in pixels and the values the template's placeholders take.
//
//   archive Selvan                       the pack the images go into (read by the build only)
//   table buildings.tsv                  rows that the lines naming {key} are repeated over
//   style NAME [name=value]...           values that a line takes in with style=NAME (or with
//                                        style=A,B: the first style's values win)
//   PATH TEMPLATE WxH [name=value]...    one image; a value with spaces is written in quotes
//
// A line whose path holds "{key}" stands for one image per table row, the row's columns added to
// its values; a line whose path holds "{frame}" stands for "frames=N" images numbered 000 up,
// with the values t (0 to 1), fade (rising over the first fifth, falling over the last) and deg
// (t turned into degrees). Every line also gets w and h. "{name}" inside a value is replaced by
// the value of that name, so a line can build a value from the row's columns. In a template,
// "{=w-12}" is a value with a number added, taken away, multiplied or divided.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace imagetool
{

using Values = std::map<std::string, std::string>;

struct ImageJob
{
    std::string path;         // relative to the manifest's output folder
    std::string templateName; // file name without ".svg" in the template folder
    int width = 0;
    int height = 0;
    Values values;
    int line = 0; // manifest line, for messages
};

struct Manifest
{
    std::string archive;
    std::vector<ImageJob> jobs;
};

// Splits a line at white space; a token may hold quoted parts ("a b" or name="a b"), whose quotes
// are dropped. Throws std::runtime_error on an unclosed quote.
std::vector<std::string> Tokenize(const std::string& line);

// Replaces every "{name}" in text by its value; "{@name}" by the text of the snippet file that
// the value names (loaded through snippet). An unknown name throws std::runtime_error naming it.
using FileLoader = std::function<std::string(const std::string&)>;
std::string Substitute(const std::string& text, const Values& values, const FileLoader& snippet);

// Reads a manifest text. tableLoader(name) gives the text of a table file. Throws
// std::runtime_error with the line number on anything malformed.
Manifest ParseManifest(const std::string& text, const FileLoader& tableLoader);

// The same from a file; tables are looked up beside it.
Manifest LoadManifest(const std::string& path);

std::string ReadFile(const std::string& path);

// Escapes the characters that XML text and attributes give meaning to.
std::string XmlEscape(const std::string& text);

} // namespace imagetool
