// The paqpack program as a user runs it: its exit status, its messages, the archive it writes and
// the previous archive it must keep whenever it fails.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Core/PArchivePAQ.h"
#include "Core/PUtils.h"
#include "crt/PFileName.h"
#include "paq/PaqWriter.h"
#include "support/ArchiveLoads.h"
#include "support/TestFiles.h"

namespace
{
namespace fs = std::filesystem;

// Limits the program runs under; RLIM_INFINITY leaves a limit as it is.
struct Limits
{
    // In bytes, for each single file the program writes.
    rlim_t fileSize = RLIM_INFINITY;
    // In bytes of address space, which counts memory that is reserved as well as memory in use.
    rlim_t addressSpace = RLIM_INFINITY;
};

// paqpack started in folder with args, its output going to files in folder/logs.
class Running
{
public:
    // Returns as soon as the program has been started, so a test can watch it at work. Wait must
    // follow, because it collects the ended process.
    Running(const std::string& folder, const std::vector<std::string>& args, Limits limits = {})
        : m_logs(folder + "/logs")
    {
        fs::create_directories(m_logs);
        // Both files are opened before the fork so that the child inherits them. O_TRUNC empties
        // them, since several runs in one folder share the same names.
        const int out = ::open((m_logs + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open((m_logs + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The list is complete before the fork because allocating memory is not safe between fork
        // and exec. Its pointers refer to the strings in args, which outlive this constructor.
        // execv takes pointers to non-const characters but does not change them, hence the casts.
        std::vector<char*> argv{const_cast<char*>(QEL_PAQPACK)};
        for (const std::string& arg : args)
        {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        // execv finds the end of the list by this null pointer.
        argv.push_back(nullptr);
        m_pid = ::fork();
        if (m_pid == 0)
        {
            // Only calls that are safe between fork and exec.
            ::dup2(out, STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            // Soft and hard limit get the same value, so the program cannot simply raise the soft
            // one again. They are set in the child, which leaves the test process without limits.
            const rlimit fileSize{limits.fileSize, limits.fileSize};
            const rlimit addressSpace{limits.addressSpace, limits.addressSpace};
            // A write past the file-size limit then fails with an error instead of a signal, as
            // on a full disk.
            ::signal(SIGXFSZ, SIG_IGN);
            // Relative names such as "out.paq" and "in" are looked up from this folder. A failed
            // setup ends with 126 and a failed exec with 127, so neither can be taken for one of
            // paqpack's own results, 0, 1 and 2. _exit skips the exit handlers and buffers copied
            // from the test process.
            if (::chdir(folder.c_str()) != 0 || ::setrlimit(RLIMIT_FSIZE, &fileSize) != 0 ||
                ::setrlimit(RLIMIT_AS, &addressSpace) != 0)
            {
                ::_exit(126);
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out);
        ::close(err);
    }

    // The exit status; 128 plus the signal's number when a signal ended the program.
    int Wait()
    {
        int status = 0;
        // Blocks until the program ends and then collects it, so it can succeed only once for each
        // run.
        if (::waitpid(m_pid, &status, 0) != m_pid)
        {
            return -1;
        }
        // A program ended by SIGKILL, number 9, gives 128 + 9 = 137.
        return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }
    bool HasEnded()
    {
        int status = 0;
        return ::waitpid(m_pid, &status, WNOHANG | WNOWAIT) == m_pid;
    }
    // SIGKILL cannot be caught, so the program gets no chance to tidy up. The process still has to
    // be collected with Wait.
    void Kill() { ::kill(m_pid, SIGKILL); }
    // The log is complete only once Wait has returned. Before that it may hold part of the text.
    std::string Output() const { return ReadBytes(m_logs + "/out"); }
    std::string Errors() const { return ReadBytes(m_logs + "/err"); }

private:
    std::string m_logs;
    pid_t m_pid = -1;
};

struct Result
{
    int status;
    std::string output;
    std::string errors;
};

Result RunPaqpack(const std::string& folder, const std::vector<std::string>& args,
                  Limits limits = {})
{
    // The logs are read after Wait, when the program can no longer add to them.
    Running program(folder, args, limits);
    const int status = program.Wait();
    return {status, program.Output(), program.Errors()};
}

// The files in folder whose names start with prefix, with their sizes.
std::vector<std::pair<std::string, uintmax_t>> FilesStartingWith(const std::string& folder,
                                                                 const std::string& prefix)
{
    std::vector<std::pair<std::string, uintmax_t>> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    {
        const std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can match only at the start of the name, so this
        // tests for a prefix.
        if (name.rfind(prefix, 0) == 0)
        {
            // The folder may be listed while paqpack is running, and a staged file can be gone
            // before its size is asked for. The overload with an error code does not throw then.
            std::error_code ignored;
            found.emplace_back(name, entry.file_size(ignored));
        }
    }
    return found;
}

// The staged files of "out.paq" in folder.
std::vector<std::pair<std::string, uintmax_t>> Temporaries(const std::string& folder)
{
    // The dot at the end belongs to the pattern: the name of the archive is followed by a dot and
    // a further part.
    return FilesStartingWith(folder, std::string(crt::STAGING_PREFIX) + "out.paq.");
}

// Extending an empty file with ftruncate leaves a hole that reads as zeros, so gigabytes can be
// set up at once and, where the file system supports holes, without using the disk space.
void MakeSparse(const std::string& path, off_t size)
{
    fs::create_directories(fs::path(path).parent_path());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(0, ::ftruncate(fd, size)) << path;
    ::close(fd);
}

// The target is stored as given and looked up from the folder that holds the link, not from the
// working directory. It need not exist, which the broken link case uses.
void Link(const std::string& target, const std::string& link)
{
    fs::create_directories(fs::path(link).parent_path());
    ASSERT_EQ(0, ::symlink(target.c_str(), link.c_str())) << link;
}

// The members of the pack at path in directory order, as name and bytes.
std::vector<std::pair<std::string, std::string>> Members(const std::string& path)
{
    // Collects the names of the members: PreloadAll reports its progress through this class, and
    // the caption holds the name of a member at each report.
    class Names : public PProgressIndicator
    {
    public:
        void OnProgress(float) override { names.push_back(caption.Str()); }
        std::vector<std::string> names;
    };
    PArchivePAQ archive(path.c_str());
    Names indicator;
    archive.PreloadAll(&indicator);
    std::vector<std::pair<std::string, std::string>> members;
    for (const std::string& name : indicator.names)
    {
        // The bytes are fetched by name in a second pass, so this also checks that each listed
        // name can be found again.
        members.emplace_back(name, LoadMember(archive, name.c_str()).bytes);
    }
    return members;
}

// Each test runs paqpack in a scratch folder that holds a good previous "out.paq" and the folder
// "in" to pack.
class Paqpack : public testing::Test
{
protected:
    // The old archive holds one member that no test packs, so it can never equal a newly written
    // one by chance.
    void SetUp() override
    {
        paq::PaqWriter writer;
        writer.AddMember("old.txt", std::string(1000, 'o'));
        previous = writer.Build();
        WriteBytes(work / "out.paq", previous);
    }
    // The path of a file inside the folder to pack.
    std::string In(const std::string& name) const { return work / ("in/" + name); }

    TempFolder work;
    // The bytes of the good archive, which must still be there after each failure.
    std::string previous;
};
} // namespace

TEST(PaqpackArguments, AWrongCountPrintsTheUsageAndHelpExplainsLinks)
{
    const TempFolder work;
    const std::string usage = "usage: paqpack ARCHIVE.paq FOLDER\n";
    // A wrong number of arguments ends with 2 and prints to the error stream. Asking for help is
    // no error, so it ends with 0 and prints to the output. The other stream has to stay empty in
    // both cases.
    const struct
    {
        std::vector<std::string> args;
        int status;
        bool toOutput;
    } cases[] = {
        {{}, 2, false},
        {{"out.paq"}, 2, false},
        {{"out.paq", "in", "more"}, 2, false},
        {{"--help"}, 0, true},
    };
    for (const auto& c : cases)
    {
        const Result result = RunPaqpack(work.Path(), c.args);
        EXPECT_EQ(c.status, result.status) << c.args.size();
        const std::string& shown = c.toOutput ? result.output : result.errors;
        // Only the start is compared, because the help goes on after the usage line.
        EXPECT_EQ(0u, shown.rfind(usage, 0)) << shown;
        EXPECT_EQ("", c.toOutput ? result.errors : result.output);
    }
    EXPECT_NE(std::string::npos, RunPaqpack(work.Path(), {"--help"}).output.find("symbolic link"));
    // Two of the wrong calls name out.paq, and still no archive may appear.
    EXPECT_FALSE(fs::exists(work / "out.paq"));
}

TEST_F(Paqpack, AGoodFolderReplacesTheArchiveAndReadsBackWithMembersNamedInsideTheFolder)
{
    WriteBytes(In("a.txt"), "alpha");
    WriteBytes(In("empty.txt"), "");
    WriteBytes(In("lua/MenuMain.lua"), "menu");
    WriteBytes(work / "x/a.txt", "from outside");
    // Each target is resolved from the folder of its link: this one is in/a.txt, the next one
    // x/a.txt beside the folder "in", and the one in lua is in/a.txt again.
    Link("a.txt", In("alias.txt"));
    Link("../x/a.txt", In("outside.txt"));
    Link("../a.txt", In("lua/up.txt"));

    const Result result = RunPaqpack(work.Path(), {"out.paq", "in"});
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("", result.errors);
    EXPECT_EQ("", result.output);
    // Members are listed in sorted order and in lower case, so MenuMain.lua becomes menumain.lua.
    // A link is stored under its own name with the bytes of its target, even when the target lies
    // outside the folder.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"a.txt", "alpha"},           {"alias.txt", "alpha"},  {"empty.txt", ""},
        {"lua/menumain.lua", "menu"}, {"lua/up.txt", "alpha"}, {"outside.txt", "from outside"},
    };
    EXPECT_EQ(expected, Members(work / "out.paq"));
    EXPECT_TRUE(Temporaries(work.Path()).empty());
}

TEST_F(Paqpack, EveryRefusalNamesTheFileAndReasonAndKeepsThePreviousArchive)
{
    // Two characters for "d/" and 254 more make 256 bytes, one over the limit. The split into
    // folder and file is needed because common file systems allow at most 255 bytes for one part
    // of a path.
    const std::string longName = "d/" + std::string(254, 'n');
    const struct
    {
        const char* what;
        std::function<void()> make;
        std::string message;
    } cases[] = {
        {"missing folder", [this] { fs::remove_all(work / "in"); },
         "cannot list in: No such file or directory"},
        {"folder that is a file",
         [this]
         {
             // The loop has already made "in" as a folder with a file in it, so it has to go
             // before a file can take its name.
             fs::remove_all(work / "in");
             WriteBytes(work / "in", "x");
         },
         "cannot list in: Not a directory"},
        {"broken link", [this] { Link("nowhere.txt", In("broken.txt")); },
         "cannot read broken.txt: No such file or directory"},
        {"link to a folder", [this] { Link("..", In("sub/up")); },
         "cannot pack sub/up: links to folders are not followed"},
        {"pipe",
         [this]
         {
             // mkfifo does not create missing folders.
             fs::create_directories(In("sub"));
             ASSERT_EQ(0, ::mkfifo(In("sub/pipe").c_str(), 0600));
         },
         "cannot pack sub/pipe: not a regular file"},
        {"names differing in case", [this] { WriteBytes(In("A.txt"), "A"); },
         "cannot pack A.txt and a.txt: names that differ only in letter case"},
        {"folders differing in case",
         [this]
         {
             // Folder and file name each differ in case, so the two clash only when the whole path
             // is compared: both become lua/m.lua in lower case.
             WriteBytes(In("Lua/m.lua"), "1");
             WriteBytes(In("lua/M.lua"), "2");
         },
         "cannot pack Lua/m.lua and lua/M.lua: names that differ only in letter case"},
        {"name too long", [this, &longName] { WriteBytes(In(longName), "x"); },
         "cannot pack " + longName + ": name longer than 255 bytes"},
        // Fails for every user, root too: the program's own memory at address 0 is unmapped.
        {"member whose read fails", [this] { Link("/proc/self/mem", In("b.txt")); },
         "cannot read b.txt: Input/output error"},
        // Sizes are checked before anything is read: the unreadable member is never reached, and
        // the sparse file is refused at once however large it is.
        {"archive over the limit",
         [this]
         {
             Link("/proc/self/mem", In("b.txt"));
             // 3 GB is 3221225472 bytes, beyond the limit of 2147483647. The shift is done in
             // off_t because the result does not fit in a 32-bit int.
             MakeSparse(In("z.bin"), off_t{3} << 30);
         },
         "cannot write out.paq: the archive would be larger than 2147483647 bytes"},
    };
    for (const auto& c : cases)
    {
        // remove_all deletes a symbolic link itself and does not follow it, so the link to ".."
        // from an earlier case does no harm to the work folder.
        fs::remove_all(work / "in");
        // Beside what each case puts there, the folder holds a good file.
        WriteBytes(In("a.txt"), "alpha");
        c.make();
        const Result result = RunPaqpack(work.Path(), {"out.paq", "in"});
        // Status 1 stands for a failed run, as opposed to 2 for wrong arguments.
        EXPECT_EQ(1, result.status) << c.what;
        EXPECT_EQ("paqpack: " + c.message + "\n", result.errors) << c.what;
        // Comparing inside EXPECT_TRUE keeps a failure from printing the bytes of both archives,
        // which EXPECT_EQ would do.
        EXPECT_TRUE(previous == ReadBytes(work / "out.paq"))
            << c.what << ": the previous archive changed";
        // A refused run must also remove the staged file if it had already begun one.
        EXPECT_TRUE(Temporaries(work.Path()).empty()) << c.what;
    }
}

TEST_F(Paqpack, AMemberTheUserMayNotReadIsNamedWithTheReason)
{
    // Root would read the file in spite of its permissions, and the run would succeed.
    if (::geteuid() == 0)
    {
        GTEST_SKIP() << "permission bits do not stop root from reading";
    }
    WriteBytes(In("a.txt"), "alpha");
    WriteBytes(In("b.txt"), "secret");
    // The scratch folder can still be removed afterwards, because deleting a file needs rights on
    // its folder, not on the file.
    fs::permissions(In("b.txt"), fs::perms::none);
    const Result result = RunPaqpack(work.Path(), {"out.paq", "in"});
    EXPECT_EQ(1, result.status);
    EXPECT_EQ("paqpack: cannot read b.txt: Permission denied\n", result.errors);
    EXPECT_TRUE(previous == ReadBytes(work / "out.paq")) << "the previous archive changed";
}

TEST_F(Paqpack, AnArchiveInsideTheFolderIsRefusedHoweverItIsNamed)
{
    // The cases name the same folder in different ways: with a slash at the end, with "." and ".."
    // parts, and through a symbolic link. Comparing the two arguments as text would miss some of
    // them.
    const struct
    {
        std::string archive;
        std::string folder;
    } cases[] = {
        {"in/out.paq", "in"},
        {"in/sub/out.paq", "in/"},
        {"./in/../in/out.paq", "./in"},
        {"in/out.paq", "link"},
    };
    WriteBytes(In("a.txt"), "alpha");
    WriteBytes(In("sub/b.txt"), "beta");
    // Archives already lie at the places that the cases name, so each run has a file it could
    // damage.
    WriteBytes(In("out.paq"), previous);
    WriteBytes(In("sub/out.paq"), previous);
    Link("in", work / "link");
    for (const auto& c : cases)
    {
        const Result result = RunPaqpack(work.Path(), {c.archive, c.folder});
        EXPECT_EQ(1, result.status) << c.archive;
        // The message repeats both names exactly as they were typed, with the slash or the dots.
        EXPECT_EQ("paqpack: cannot write " + c.archive + ": it lies inside the folder " + c.folder +
                      " that is being packed\n",
                  result.errors);
        EXPECT_TRUE(previous == ReadBytes(work / c.archive))
            << c.archive << ": the previous archive changed";
    }
}

TEST_F(Paqpack, AFullDiskKeepsThePreviousArchiveByteForByte)
{
    // A good archive of 500 KB; the new content needs 3 MB, the disk takes 1 MB per file.
    paq::PaqWriter writer;
    writer.AddMember("old.bin", std::string(500 * 1024, 'o'));
    // Replaces the archive from SetUp, so the comparison at the end is made against this larger
    // one.
    previous = writer.Build();
    WriteBytes(work / "out.paq", previous);
    WriteBytes(In("new.bin"), std::string(3 * 1024 * 1024, 'n'));

    // The old archive fits under the limit and the new one does not, so the write fails part of
    // the way through. The files above were written by the test process, which has no such limit.
    const Result result = RunPaqpack(work.Path(), {"out.paq", "in"}, {.fileSize = 1024 * 1024});
    EXPECT_EQ(1, result.status);
    // This is the system's text for EFBIG. The program gets to report it because the ignored
    // SIGXFSZ stays ignored across exec.
    EXPECT_EQ("paqpack: cannot write out.paq: File too large\n", result.errors);
    EXPECT_TRUE(previous == ReadBytes(work / "out.paq")) << "the previous archive changed";
    EXPECT_TRUE(Temporaries(work.Path()).empty());
}

TEST_F(Paqpack, AWriteKilledHalfwayKeepsThePreviousArchiveByteForByte)
{
    // 1 GB takes long enough to copy that the loop below can catch the program in the middle.
    MakeSparse(In("big.bin"), off_t{1} << 30);
    Running program(work.Path(), {"out.paq", "in"});
    // Waits until the new archive is partly written, then stops the program dead.
    bool writing = false;
    // Bounds the wait to one minute, so a program that never writes fails the test instead of
    // hanging it.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!writing && !program.HasEnded() && std::chrono::steady_clock::now() < giveUp)
    {
        for (const auto& [name, size] : Temporaries(work.Path()))
        {
            // Only a staged file of more than 1 MB counts, which shows that copying is under way
            // and the file was not merely created.
            writing = writing || size > 1024 * 1024;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    program.Kill();
    // Comes before the assertion, which may leave the test, so the process is collected in either
    // case. A program that had finished by itself would give its own status here, not 137.
    EXPECT_EQ(128 + SIGKILL, program.Wait());
    ASSERT_TRUE(writing) << "the program ended before it was seen writing";
    // Nothing is said about staged files here, because a killed program cannot remove its own.
    EXPECT_TRUE(previous == ReadBytes(work / "out.paq")) << "the previous archive changed";
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines a macro for the address sanitizer, while Clang answers through __has_feature. That
// query needs its own nested #if, since a compiler without it could not parse the expression.
#define QEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEL_ADDRESS_SANITIZER 1
#endif
#endif

TEST_F(Paqpack, MembersAreStreamedSoMemoryStaysSmall)
{
#ifdef QEL_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer reserves far more address space than any limit here";
#else
    // The member alone is larger than the room the program gets beyond what it needs to start.
    constexpr off_t member = off_t{96} << 20;
    // 96 MB under a limit of 128 MB: the member and the program with its libraries do not fit
    // together, so reading the whole member into memory would fail.
    MakeSparse(In("big.bin"), member);
    const Result result =
        RunPaqpack(work.Path(), {"out.paq", "in"}, {.addressSpace = rlim_t{128} << 20});
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("", result.errors);
    PArchivePAQ archive((work / "out.paq").c_str());
    EXPECT_EQ(1, archive.Find("big.bin"));
    // The archive is the header, the data and one directory entry with nothing between them: 16 +
    // 100663296 + 264 = 100663576 bytes.
    EXPECT_EQ(static_cast<uintmax_t>(member + paq::HEADER_SIZE + paq::ENTRY_SIZE),
              fs::file_size(work / "out.paq"));
#endif
}
