// imagetool render MANIFEST TEMPLATES OUTDIR: draws every image of the manifest.
// imagetool sheet SHEET.png WIDTH BASEDIR (MANIFEST OUTDIR)...: the contact sheet of images drawn
// before, all of them below BASEDIR.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "ContactSheet.h"
#include "ImageWriter.h"
#include "Manifest.h"

namespace
{

constexpr const char* USAGE =
    "usage: imagetool render MANIFEST TEMPLATES OUTDIR\n"
    "       imagetool sheet SHEET.png WIDTH BASEDIR (MANIFEST OUTDIR)...\n";

int Render(const std::string& manifestPath, const std::string& templates, const std::string& out)
{
    const imagetool::Manifest manifest = imagetool::LoadManifest(manifestPath);
    // Jobs run in manifest order, so a template can show an image from an earlier line. The first
    // failure ends the run and leaves the files already written.
    for (const imagetool::ImageJob& job : manifest.jobs)
        imagetool::DrawJob(job, templates, out);
    return 0;
}

int Sheet(const std::string& sheetPath, int width, const std::string& baseDir, char** pairs,
          int pairCount)
{
    std::vector<imagetool::SheetEntry> entries;
    for (int i = 0; i + 1 < pairCount; i += 2)
    {
        const std::vector<imagetool::SheetEntry> more =
            imagetool::SheetEntries(imagetool::LoadManifest(pairs[i]), pairs[i + 1]);
        entries.insert(entries.end(), more.begin(), more.end());
    }
    int height = 0;
    // This must come before RenderSvg: it sets height, which the rendering takes as its pixel
    // size.
    const std::string svg = imagetool::SheetSvg(entries, width, height);
    // The name sheet.svg serves to give the folder: librsvg loads the linked images only from
    // baseDir and below.
    const imagetool::Pixels pixels =
        imagetool::RenderSvg(svg, width, height, baseDir + "/sheet.svg");
    imagetool::WritePng(sheetPath, pixels);
    std::printf("%zu images on %s (%d x %d)\n", entries.size(), sheetPath.c_str(), width, height);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
        if (argc == 5 && std::strcmp(argv[1], "render") == 0)
            return Render(argv[2], argv[3], argv[4]);
        // Five fixed arguments and whole MANIFEST OUTDIR pairs make argc odd and at least 7; two
        // manifests make it 9.
        if (argc >= 7 && argc % 2 == 1 && std::strcmp(argv[1], "sheet") == 0)
            return Sheet(argv[2], std::atoi(argv[3]), argv[4], argv + 5, argc - 5);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "imagetool: %s\n", error.what());
        return 1;
    }
    // Reached when the arguments fit neither form; the exit code 2 tells this from 1, a run that
    // failed.
    std::fputs(USAGE, stderr);
    return 2;
}
