/*
 * Checks the image tool's drawing from SVG text to finished file: the text is rendered to RGBA
 * pixels, written as a picture or a mask into a temporary folder, then read back. Reading goes
 * through d3d8::DecodeImage and PMask, so the files must suit those readers and not merely the
 * writer. Header bytes are looked at directly where decoding would hide the stored format. The
 * last test runs whole jobs from template files.
 */
#include "imagetool/ImageWriter.h"

#include <gtest/gtest.h>

#include <string>

#include "Core/PHitMask.h"
#include "d3d8/D3DX8Image.h"
#include "support/TestFiles.h"

namespace
{

std::string Svg(const std::string& body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"8\" viewBox=\"0 0 16 "
           "8\">" +
           body + "</svg>";
}

d3d8::Image Decode(const std::string& bytes)
{
    // A failed decode is recorded but does not stop the caller, which goes on with whatever the
    // image holds.
    d3d8::Image image;
    EXPECT_EQ(d3d8::DecodeImage(bytes.data(), bytes.size(), false, &image), D3D_OK);
    return image;
}

// The PNG colour type in the header: 0 grey, 2 RGB, 6 RGBA.
int ColourType(const std::string& png)
{
    // A PNG starts with an 8-byte signature, then the header chunk's length and type (4 + 4) and
    // the width and height (4 + 4), so the bit depth is byte 24 and the colour type byte 25. A
    // shorter file gives -1, which matches no expected value.
    return png.size() > 25 ? png[25] : -1;
}
int BitDepth(const std::string& png)
{
    return png.size() > 24 ? png[24] : -1;
}

} // namespace

TEST(ImageWriterTest, RenderedPixelsHaveStraightAlpha)
{
    const imagetool::Pixels pixels =
        imagetool::RenderSvg(Svg("<rect width=\"8\" height=\"8\" fill=\"#ff8000\" "
                                 "fill-opacity=\"0.5\"/>"),
                             16, 8);
    ASSERT_EQ(pixels.rgba.size(), 16u * 8u * 4u);
    // Row 4, column 2, at four bytes a pixel: byte 264, inside the half-opaque rectangle.
    const uint8_t* inside = &pixels.rgba[(4 * 16 + 2) * 4];
    // Straight alpha keeps the fill's red at 255; multiplied by the alpha it would be about 128,
    // and green about 64.
    EXPECT_EQ(inside[0], 255);
    EXPECT_NEAR(inside[1], 128, 1);
    EXPECT_EQ(inside[2], 0);
    EXPECT_NEAR(inside[3], 128, 1);
    const uint8_t* outside = &pixels.rgba[(4 * 16 + 12) * 4];
    EXPECT_EQ(outside[3], 0);
}

TEST(ImageWriterTest, PicturesAreRgbWhenOpaqueAndRgbaOtherwise)
{
    const TempFolder folder;
    const imagetool::Pixels opaque =
        imagetool::RenderSvg(Svg("<rect width=\"16\" height=\"8\" fill=\"#336699\"/>"), 16, 8);
    // The rectangle covers the left 8 of 16 columns, so the clear right half forces an alpha
    // channel.
    const imagetool::Pixels half =
        imagetool::RenderSvg(Svg("<rect width=\"8\" height=\"8\" fill=\"#336699\"/>"), 16, 8);
    imagetool::WritePng(folder / "opaque.png", opaque);
    imagetool::WritePng(folder / "half.png", half);
    const std::string opaqueBytes = ReadBytes(folder / "opaque.png");
    const std::string halfBytes = ReadBytes(folder / "half.png");
    EXPECT_EQ(ColourType(opaqueBytes), 2);
    EXPECT_EQ(ColourType(halfBytes), 6);
    const d3d8::Image image = Decode(halfBytes);
    EXPECT_EQ(image.width, 16u);
    EXPECT_EQ(image.texels[0], 0xFF336699u);
    // Texel 12 is row 0, column 12, past the rectangle's last column 7.
    EXPECT_EQ(image.texels[12] >> 24, 0u);
}

TEST(ImageWriterTest, MasksAreOneBitAndSetWhereTheShapeIs)
{
    const TempFolder folder;
    // An opaque block at x 3..9, y 2..5, and a faint one that stays outside.
    const imagetool::Pixels pixels = imagetool::RenderSvg(
        Svg("<rect x=\"3\" y=\"2\" width=\"7\" height=\"4\" fill=\"#000000\"/>"
            "<rect x=\"12\" y=\"0\" width=\"4\" height=\"8\" fill=\"#000000\" opacity=\"0.3\"/>"),
        16, 8);
    imagetool::WriteMaskPng(folder / "mask.png", pixels);
    const std::string bytes = ReadBytes(folder / "mask.png");
    EXPECT_EQ(ColourType(bytes), 0);
    EXPECT_EQ(BitDepth(bytes), 1);

    PMask mask;
    mask.LoadFromFile((folder / "mask.png").c_str());
    EXPECT_EQ(mask.GetWidth(), 16u);
    struct Case
    {
        uint32_t x;
        uint32_t y;
        bool set;
    };
    // Two opposite corners and an inner point are set; the next four lie one pixel outside the
    // left, right, top and bottom edges, so a shift by one fails. The last is in the faint block.
    const Case cases[] = {{3, 2, true},   {9, 5, true},  {6, 3, true},  {2, 2, false},
                          {10, 5, false}, {3, 1, false}, {3, 6, false}, {13, 4, false}};
    for (const Case& c : cases)
        EXPECT_EQ(mask.Check(c.x, c.y) != 0, c.set) << c.x << ", " << c.y;
}

TEST(ImageWriterTest, AJobDrawsTheSameBytesEveryTimeWithNoTimeStamp)
{
    const TempFolder folder;
    WriteBytes(folder / "tile.svg",
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{w}\" height=\"{h}\">"
               "<rect width=\"{=w-2}\" height=\"{h}\" fill=\"{colour}\"/>{@mark}"
               "<text x=\"2\" y=\"12\" font-family=\"DejaVu Sans\" font-size=\"10\">{label}</text>"
               "</svg>");
    // The value of "mark" picks this snippet, and its {r} is filled from the same job's values.
    WriteBytes(folder / "dot.svg", "<circle cx=\"4\" cy=\"4\" r=\"{r}\" fill=\"#ffffff\"/>");
    imagetool::ImageJob job;
    job.path = "out/a/tile.png";
    job.templateName = "tile";
    job.width = 40;
    job.height = 20;
    // The "<" in the label must be escaped on its way into the template, or the SVG would not be
    // well formed.
    job.values = {{"w", "40"},     {"h", "20"}, {"colour", "#8c2323"},
                  {"mark", "dot"}, {"r", "3"},  {"label", "A<B"}};
    // Nothing here creates out/a, so the job has to make the folders of its path itself.
    imagetool::DrawJob(job, folder.Path(), folder.Path());
    const std::string first = ReadBytes(folder / "out/a/tile.png");
    imagetool::DrawJob(job, folder.Path(), folder.Path());
    EXPECT_EQ(ReadBytes(folder / "out/a/tile.png"), first);
    EXPECT_EQ(first.find("tIME"), std::string::npos);
    EXPECT_EQ(Decode(first).height, 20u);

    // The same job with another extension: the path alone selects JPEG, whose files start with the
    // bytes FF D8.
    job.path = "sky.jpg";
    imagetool::DrawJob(job, folder.Path(), folder.Path());
    const std::string jpeg = ReadBytes(folder / "sky.jpg");
    EXPECT_EQ(jpeg.substr(0, 2), "\xff\xd8");
    EXPECT_EQ(Decode(jpeg).width, 40u);

    job.path = "missing.png";
    job.values.erase("colour");
    try
    {
        imagetool::DrawJob(job, folder.Path(), folder.Path());
        ADD_FAILURE() << "a missing value was drawn";
    }
    catch (const std::runtime_error& error)
    {
        // Searches for a part of the message, so the error may say more around it.
        EXPECT_NE(std::string(error.what()).find("no value for {colour}"), std::string::npos);
    }
}
