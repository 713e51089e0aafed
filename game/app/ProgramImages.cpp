// The program's own cursor and window icon, drawn from images in the archives.
#include <cstdint>
#include <memory>

#include "Core/PControl.h"
#include "Core/PCore.h"
#include "Core/PVFS.h"
#include "d3d8/D3DX8Image.h"
#include "game/app/GameApp.h"
#include "win32/Win32Shell.h"

namespace
{
constexpr const char* CURSOR_IMAGE = "cursor.png";
constexpr const char* ICON_IMAGE = "icon.png";
// The cursor's hot spot: the arrow's tip in the image's corner.
constexpr int CURSOR_HOT_X = 0;
constexpr int CURSOR_HOT_Y = 0;

// Decodes an image of the archives; false when it is missing or no image.
bool ReadImage(const char* name, d3d8::Image& image)
{
    uint8_t* block = nullptr;
    uint32_t size = 0;
    PVFSMgr* const vfs = PCore::GetInstance().GetVFSMgr();
    if (vfs == nullptr || vfs->Load(name, &block, &size) == nullptr || block == nullptr)
    {
        return false;
    }
    const std::unique_ptr<uint8_t[]> owned(block);
    return SUCCEEDED(d3d8::DecodeImage(owned.get(), size, false, &image));
}
} // namespace

void GameApp::ApplyProgramImages()
{
    d3d8::Image image;
    if (ReadImage(ICON_IMAGE, image))
    {
        PlatSetWindowIcon(m_window, image.width, image.height, image.texels.data());
    }
    // The debug mode keeps the system's arrow, which shows the exact point.
    if (!PControl::DebugMode && ReadImage(CURSOR_IMAGE, image))
    {
        PlatSetCursorImage(image.width, image.height, image.texels.data(), CURSOR_HOT_X,
                           CURSOR_HOT_Y);
    }
}
