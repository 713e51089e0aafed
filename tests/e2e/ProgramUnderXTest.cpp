// The harness every end-to-end test judges the program through: servers started side by side
// each get a display of their own, and a screenshot has the server's size and the pixels drawn on
// it, in memory and as a file; text is typed in pieces of whole characters. Without the program:
// the server, xwd and a window of x11-apps.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "e2e/ProgramUnderX.h"
#include "support/TestFiles.h"

namespace
{
TEST(ProgramUnderX, ServersSideBySideHaveTheirOwnDisplaysAndShootTheirOwnSize)
{
    XServer first(320, 200);
    XServer second(200, 150);
    ASSERT_TRUE(first.Running()) << "Xvfb did not start";
    ASSERT_TRUE(second.Running()) << "Xvfb did not start";
    EXPECT_NE(first.Display(), second.Display());

    const Screenshot wide = first.Shoot();
    const Screenshot small = second.Shoot();
    ASSERT_EQ(wide.width, 320);
    ASSERT_EQ(wide.height, 200);
    ASSERT_EQ(small.width, 200);
    ASSERT_EQ(small.height, 150);
    EXPECT_EQ(wide.rgb.size(), 320u * 200u * 3u);
    // A fresh server's root window is black, corner to corner.
    for (const Screenshot* shot : {&wide, &small})
    {
        const Screenshot::Pixel corner = shot->At(shot->width - 1, shot->height - 1);
        EXPECT_EQ(corner.r + corner.g + corner.b, 0);
    }
}

TEST(ProgramUnderX, APaintedScreenReadsBackPixelForPixelAndAsAFile)
{
    XServer server(64, 48);
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    // A window of one colour at a known place (no window manager moves it), left running in the
    // background; it ends with the server.
    ASSERT_EQ(
        server.Run({"sh", "-c", "xlogo -geometry 20x10+30+25 -bw 0 -bg '#c8641e' -fg '#c8641e' &"}),
        0);
    const auto painted = [](const Screenshot& s)
    {
        const Screenshot::Pixel p = s.At(30, 25);
        return s.width == 64 && p.r == 0xc8 && p.g == 0x64 && p.b == 0x1e;
    };
    const Screenshot shot = WaitForScreen(server, STEP_LIMIT_MS, painted);
    ASSERT_TRUE(painted(shot)) << "the window never showed";
    ASSERT_EQ(shot.height, 48);
    // Its corners, and just outside them what the server started with.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{49, 25}, {30, 34}, {49, 34}})
    {
        const Screenshot::Pixel p = shot.At(x, y);
        EXPECT_EQ(p.r * 65536 + p.g * 256 + p.b, 0xc8641e) << x << "," << y;
    }
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{29, 25}, {50, 25}, {30, 24}, {30, 35}})
    {
        const Screenshot::Pixel p = shot.At(x, y);
        EXPECT_NE(p.r * 65536 + p.g * 256 + p.b, 0xc8641e) << x << "," << y;
    }

    TempFolder folder;
    const std::string path = folder.Path() + "/shot.ppm";
    ASSERT_TRUE(WritePpm(shot, path));
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string header = "P6\n64 48\n255\n";
    ASSERT_EQ(bytes.size(), header.size() + shot.rgb.size());
    EXPECT_EQ(bytes.substr(0, header.size()), header);
    EXPECT_EQ(bytes.substr(header.size()), std::string(shot.rgb.begin(), shot.rgb.end()));
    EXPECT_FALSE(WritePpm(shot, folder.Path() + "/no folder/shot.ppm"));
}
TEST(ProgramUnderX, TextIsTypedInPiecesOfWholeCharacters)
{
    struct Case
    {
        const char* text; // UTF-8
        size_t characters;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"Größe Überfahrt", 5, {"Größe", " Über", "fahrt"}},
        {"Сохранение Б", 5, {"Сохра", "нение", " Б"}},
        {"rounds", 3, {"rou", "nds"}},
        {"rounds", 5, {"round", "s"}},
        {"ab", 5, {"ab"}},
        {"", 5, {}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(TextPieces(c.text, c.characters), c.pieces) << c.text << " by " << c.characters;
    }
}
} // namespace
