// The mesh tool builds the game's meshes at every data build. This measures one run over a
// description of a single mesh made of many boxes, each at its own place: the description read,
// the mesh built, and the mesh and its list written.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Core/PCore.h"
#include "meshtool/MeshTool.h"

namespace
{
std::string Boxes(int count)
{
    std::string text = "meshlist mesh.defs\nmesh town town.msh stone\n";
    for (int i = 0; i < count; ++i)
    {
        const std::string x = std::to_string(i % 100);
        const std::string z = std::to_string(i / 100);
        text += "box " + x + " 0 " + z + " " + x + ".5 1 " + z + ".5\n";
    }
    return text;
}

void BM_MeshToolBoxes(benchmark::State& state)
{
    const std::string text = Boxes(static_cast<int>(state.range(0)));
    std::string folder = (std::filesystem::temp_directory_path() / "qel_bench_XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr)
    {
        state.SkipWithError("cannot create a scratch folder");
        return;
    }
    for (auto _ : state)
    {
        meshtool::Description description;
        description.Parse(text, "town.txt");
        description.Write(folder);
    }
    std::filesystem::remove_all(folder);
    PCore::Shutdown();
}
BENCHMARK(BM_MeshToolBoxes)->Arg(1000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);
} // namespace
