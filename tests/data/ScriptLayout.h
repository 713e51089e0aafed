// What the checks of the screens' layout scripts share: the real binding with the game's packed
// archives mounted, and the tests of where two rectangles lie to each other.
#pragma once

#include <filesystem>

#include <gtest/gtest.h>

#include "Core/PArchivePAQ.h"
#include "Core/PCore.h"
#include "Core/PVFS.h"
#include "data/DataPacks.h"
#include "support/WidgetFixture.h"

namespace scriptlayout
{
inline bool Inside(const PRect& inner, const PRect& outer)
{
    return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 &&
           inner.y2 <= outer.y2;
}

inline bool Apart(const PRect& a, const PRect& b)
{
    return a.x2 <= b.x1 || b.x2 <= a.x1 || a.y2 <= b.y1 || b.y2 <= a.y1;
}

// The widget fixture with the archives that hold the screens' scripts and pictures. A pack the
// build did not write stops the test here, by its name, instead of as a missing script later.
class PackedScripts : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        for (const char* archive : {"Preload", "Selvan", "Tutorial"})
        {
            const std::string path = datatest::PackPath(archive);
            ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path << " was not built";
            PCore::GetInstance().GetVFSMgr()->AddArchive(new PArchivePAQ(path.c_str()));
        }
    }
};
} // namespace scriptlayout
