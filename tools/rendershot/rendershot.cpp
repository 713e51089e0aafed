// rendershot PNG [WIDTH HEIGHT]: starts the renderer plug-in headless on the OpenGL device, draws
// the test screen (1024 x 768 unless a size is given) and writes it to PNG.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Core/PException.h"
#include "RenderShot.h"

namespace
{
// A size argument: 1 to 8192 pixels.
bool ReadSize(const char* text, uint32_t& value)
{
    char* end = nullptr;
    const unsigned long number = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0' || number == 0 || number > 8192)
    {
        return false;
    }
    value = static_cast<uint32_t>(number);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    uint32_t width = 1024;
    uint32_t height = 768;
    if ((argc != 2 && argc != 4) ||
        (argc == 4 && (!ReadSize(argv[2], width) || !ReadSize(argv[3], height))))
    {
        std::fprintf(stderr, "usage: rendershot PNG [WIDTH HEIGHT]\n");
        return 2;
    }
    // Headless unless a video driver was chosen.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    try
    {
        rendershot::HeadlessRenderer renderer(width, height);
        rendershot::DrawTestScreen(renderer);
        std::string error;
        if (!rendershot::WritePng(renderer.Read(), argv[1], error))
        {
            std::fprintf(stderr, "rendershot: %s\n", error.c_str());
            return 1;
        }
    }
    catch (const PException& e)
    {
        std::fprintf(stderr, "rendershot: %s\n", static_cast<const char*>(e.GetMessage()));
        return 1;
    }
    return 0;
}
