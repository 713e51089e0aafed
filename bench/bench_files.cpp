// Loading many members through the virtual file system from a pack archive, a folder and a ZIP
// file, against reading the same files straight with read(); lookups of names in another case and
// of missing names in a folder of 20,000 files; and the configuration and language readers on a
// file of 20,000 lines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Core/PArchiveDIR.h"
#include "Core/PArchivePAQ.h"
#include "Core/PArchiveZIP.h"
#include "Core/PConfig.h"
#include "Core/PLang.h"
#include "Core/PVFS.h"
#include "crt/PFileName.h"
#include "paq/PaqWriter.h"

namespace
{
// At 1 to 64 KB each, one pass over the members moves roughly 65 MB.
constexpr int MEMBERS = 2000;
constexpr int TEXT_LINES = 20000;
constexpr int CROWDED_FILES = 20000;

// 2,000 files of 1 to 64 KB under one scratch folder, as loose files, one pack and one ZIP file;
// made once per run.
class Fixture
{
public:
    // The loose files must be complete before the ZIP step, which packs them from disk; the pack
    // is written from the same bytes in memory. The text files and the crowded folder lie beside
    // "loose", so neither archive holds them.
    Fixture()
    {
        // mkdtemp overwrites the six X characters in place, so it needs a string it may modify.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qel_bench_XXXXXX").string();
        root = mkdtemp(pattern.data());
        uint32_t state = 12345;
        // A linear congruential generator giving 0 to 32767. The fixed start value repeats the
        // same sequence, so that runs measure the same data.
        const auto next = [&state]
        {
            state = state * 214013u + 2531011u;
            return (state >> 16) & 0x7fff;
        };
        paq::PaqWriter writer;
        for (int i = 0; i < MEMBERS; ++i)
        {
            char name[64];
            // Spreads the members over 20 folders of 100 files: number 37 becomes
            // data/set17/member0037.bin.
            std::snprintf(name, sizeof name, "data/set%02d/member%04d.bin", i % 20, i);
            // One draw has 15 bits and stops at 32767, so a second adds a low bit for a range of 0
            // to 65535. The remainder is 0 to 64512, which makes sizes of 1024 to 65536 bytes. No
            // member is empty, and LoadAll relies on that when it reads the last byte.
            const size_t size = 1024 + (next() * 2 + next() % 2) % (63 * 1024 + 1);
            std::string bytes(size, '\0');
            // Text-like bytes, so that the ZIP members are deflated, not stored.
            for (char& c : bytes)
            {
                // Sixteen different letters carry 4 bits of information in each 8-bit byte, which
                // leaves deflate about half to save.
                c = static_cast<char>('a' + next() % 16);
            }
            names.emplace_back(name);
            totalBytes += size;
            const std::filesystem::path path = std::filesystem::path(root) / "loose" / name;
            std::filesystem::create_directories(path.parent_path());
            // The temporary stream closes at the end of the statement, so the file is flushed
            // before zip reads it.
            std::ofstream(path, std::ios::binary).write(bytes.data(), bytes.size());
            writer.AddMember(name, bytes);
        }
        std::string error;
        if (!writer.WriteFile(root + "/files.paq", error))
        {
            std::fprintf(stderr, "cannot write the pack: %s\n", error.c_str());
            std::abort();
        }
        // Changing into "loose" first makes the ZIP members start with data/, the same names the
        // pack and the folder archive answer to. The command needs the zip program on the path.
        const std::string zip = "cd '" + root + "/loose' && zip -q -r ../files.zip data";
        if (std::system(zip.c_str()) != 0)
        {
            std::fprintf(stderr, "cannot make the ZIP file\n");
            std::abort();
        }
        WriteTextFiles();
        WriteCrowdedFolder();
    }
    ~Fixture() { std::filesystem::remove_all(root); }

    std::string root;
    std::vector<std::string> names;
    // Sum of all member sizes, which is what one pass over names reads.
    size_t totalBytes = 0;
    // Kept in memory as well as on disk, so that parsing can be timed with and without the file
    // access.
    std::string configText;
    std::string langText;

private:
    // One folder of many empty files, last changed an hour ago so that its listing can be kept.
    void WriteCrowdedFolder()
    {
        const std::string folder = root + "/crowded";
        std::filesystem::create_directories(folder);
        for (int i = 0; i < CROWDED_FILES; ++i)
        {
            std::ofstream(folder + "/Entry" + std::to_string(i) + ".dat");
        }
        // Creating a file updates its folder's modification time, so the old time can only be set
        // after the last file is made.
        const timespec past{std::time(nullptr) - 3600, 0};
        // The first entry is the access time, the second the modification time.
        const timespec times[2] = {past, past};
        ::utimensat(AT_FDCWD, folder.c_str(), times, 0);
    }

    void WriteTextFiles()
    {
        for (int i = 0; i < TEXT_LINES; ++i)
        {
            const std::string n = std::to_string(i);
            // Cycles through four line shapes: a bare number, a quoted value with a trailing note,
            // a comment, and a tab-indented flag without blanks. Only three lines in four set an
            // option, so 20,000 lines hold 15,000 of them.
            switch (i % 4)
            {
            case 0:
                configText += "section" + n + ".value = " + n + "\r\n";
                break;
            case 1:
                configText += "section" + n + ".title = \"a title with blanks\" # note\r\n";
                break;
            case 2:
                configText += "; a comment line\r\n";
                break;
            default:
                configText += "\tsection" + n + ".flag=yes\r\n";
                break;
            }
            // The doubled backslash puts a backslash and the letter n into the text, not a line
            // break, so each entry stays on one line of the file.
            langText += "<Text" + n + "> <Some text for the key\\nwith a second line>\r\n";
        }
        std::ofstream(root + "/big.cfg", std::ios::binary) << configText;
        std::ofstream(root + "/big.txt", std::ios::binary) << langText;
    }
};

// The fixture is built on the first call and removed from disk when the program exits. The
// benchmarks call this before their timing loops, so the slow set-up is never in a measured time.
Fixture& Files()
{
    static Fixture fixture;
    return fixture;
}

// Times a full pass over the members through a file system holding just this archive. The archive
// is handed to the manager and not deleted here, so callers pass one made with new. The benchmark
// library may call a benchmark several times, and each call then starts with a new archive.
void LoadAll(benchmark::State& state, PArchiveBase* archive)
{
    Fixture& files = Files();
    PVFSMgr vfs;
    vfs.AddArchive(archive);
    for (auto _ : state)
    {
        for (const std::string& name : files.names)
        {
            // As the engine's loaders do: ask, then load, then free.
            uint8_t* buffer = nullptr;
            uint32_t size = 0;
            // The name is looked up once by Find and again by Load, so both are in the measured
            // time.
            if (vfs.Find(name.c_str()) == nullptr ||
                vfs.Load(name.c_str(), &buffer, &size) == nullptr || buffer == nullptr)
            {
                state.SkipWithError("a member did not load");
                return;
            }
            benchmark::DoNotOptimize(buffer[size - 1]);
            // The loaded block belongs to the caller and must be released with delete[].
            delete[] buffer;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.totalBytes));
}

// The baseline for the archive benchmarks: the same names in the same order, with one open, fstat
// and read loop for each file.
void BM_PlainRead(benchmark::State& state)
{
    Fixture& files = Files();
    for (auto _ : state)
    {
        for (const std::string& name : files.names)
        {
            const std::string path = files.root + "/loose/" + name;
            const int fd = ::open(path.c_str(), O_RDONLY);
            struct stat info;
            if (fd < 0 || ::fstat(fd, &info) != 0)
            {
                state.SkipWithError("cannot open a file");
                return;
            }
            // A plain new[] leaves the bytes uninitialised; std::make_unique would zero them first
            // and add a pass over memory to the baseline.
            std::unique_ptr<uint8_t[]> block(new uint8_t[info.st_size]);
            ssize_t done = 0;
            while (done < info.st_size)
            {
                // read may return fewer bytes than asked for, so the rest is requested from where
                // the last call stopped.
                const ssize_t got = ::read(fd, block.get() + done, info.st_size - done);
                if (got <= 0)
                {
                    break;
                }
                done += got;
            }
            ::close(fd);
            benchmark::DoNotOptimize(block[done - 1]);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.totalBytes));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

void BM_PackLoad(benchmark::State& state)
{
    LoadAll(state, new PArchivePAQ((Files().root + "/files.paq").c_str()));
}
BENCHMARK(BM_PackLoad)->Unit(benchmark::kMillisecond);

void BM_PackLoadPreloaded(benchmark::State& state)
{
    auto* archive = new PArchivePAQ((Files().root + "/files.paq").c_str());
    // Runs before LoadAll starts its loop, so the preloading itself is not timed.
    archive->PreloadAll(nullptr);
    LoadAll(state, archive);
}
BENCHMARK(BM_PackLoadPreloaded)->Unit(benchmark::kMillisecond);

void BM_FolderLoad(benchmark::State& state)
{
    // The root is "loose" and not its data folder, because the member names already begin with
    // data/.
    LoadAll(state, new PArchiveDIR((Files().root + "/loose").c_str()));
}
BENCHMARK(BM_FolderLoad)->Unit(benchmark::kMillisecond);

void BM_ZipLoad(benchmark::State& state)
{
    LoadAll(state, new PArchiveZIP((Files().root + "/files.zip").c_str()));
}
BENCHMARK(BM_ZipLoad)->Unit(benchmark::kMillisecond);

// A name in another case, then a missing one, through the folder archive (which keeps the
// folder's listing) against a fresh look into the folder for each.
void BM_FolderCrowdedLookup(benchmark::State& state)
{
    // Made outside the loop, so that a listing it keeps can serve later iterations.
    PArchiveDIR archive((Files().root + "/crowded").c_str());
    for (auto _ : state)
    {
        // The file on disk is Entry777.dat, so only a search that ignores case finds it.
        benchmark::DoNotOptimize(archive.Find("entry777.DAT"));
        benchmark::DoNotOptimize(archive.Find("missing.dat"));
    }
}
BENCHMARK(BM_FolderCrowdedLookup)->Unit(benchmark::kMicrosecond);

void BM_FolderCrowdedLookupUncached(benchmark::State& state)
{
    // Joining folder and name inside the loop is part of the measured time, though small beside a
    // search through 20,000 entries.
    const std::string folder = Files().root + "/crowded/";
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(crt::ResolveFileName((folder + "entry777.DAT").c_str()));
        benchmark::DoNotOptimize(crt::ResolveFileName((folder + "missing.dat").c_str()));
    }
}
BENCHMARK(BM_FolderCrowdedLookupUncached)->Unit(benchmark::kMicrosecond);

void BM_ConfigFromBuffer(benchmark::State& state)
{
    const std::string& text = Files().configText;
    for (auto _ : state)
    {
        // A new object for each pass keeps options from piling up; its construction and
        // destruction are timed too.
        PConfig config;
        config.LoadFromBuffer(reinterpret_cast<const uint8_t*>(text.data()),
                              static_cast<uint32_t>(text.size()));
        benchmark::DoNotOptimize(config.GetSize());
    }
}
BENCHMARK(BM_ConfigFromBuffer)->Unit(benchmark::kMillisecond);

// Parses the same bytes as BM_ConfigFromBuffer, so the difference between the two is the cost of
// fetching the file.
void BM_ConfigFromFile(benchmark::State& state)
{
    const std::string path = Files().root + "/big.cfg";
    for (auto _ : state)
    {
        PConfig config;
        config.LoadFromFile(path.c_str());
        benchmark::DoNotOptimize(config.GetSize());
    }
}
BENCHMARK(BM_ConfigFromFile)->Unit(benchmark::kMillisecond);

void BM_LangFromBuffer(benchmark::State& state)
{
    const std::string& text = Files().langText;
    for (auto _ : state)
    {
        // Starts each pass without the texts of the previous one.
        PLangMgr mgr;
        benchmark::DoNotOptimize(mgr.AddLangFileFromBuffer(
            reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size())));
    }
}
BENCHMARK(BM_LangFromBuffer)->Unit(benchmark::kMillisecond);

// The counterpart of BM_LangFromBuffer, with the same text read from disk.
void BM_LangFromFile(benchmark::State& state)
{
    const std::string path = Files().root + "/big.txt";
    for (auto _ : state)
    {
        PLangMgr mgr;
        benchmark::DoNotOptimize(mgr.AddLangFileFromFile(path.c_str()));
    }
}
BENCHMARK(BM_LangFromFile)->Unit(benchmark::kMillisecond);
} // namespace
