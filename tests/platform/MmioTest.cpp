/*
 * Exercises the multimedia file calls on RIFF data, both from images in memory and from scratch
 * files on disk. Images are built chunk by chunk, opened, entered with a descend on the outer form
 * and then searched or walked chunk by chunk, with sizes and offsets checked against the known
 * layout. Descending and reading both move the one position a handle has, so several tests seek
 * back to the first inner chunk before searching again. Other tests cover direct use of the I/O
 * buffer, and the results given for bad arguments, damaged sizes and failed opens.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "mmio/Mmio.h"
#include "support/audio/SoundMaker.h"

namespace
{
using soundmaker::Bytes;
using soundmaker::Chunk;
using soundmaker::Riff;

// The handle reads the bytes where they lie instead of copying them, so the image must outlive the
// handle and must not be resized while it is open.
HMMIO OpenImage(Bytes& image)
{
    MMIOINFO info{};
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = reinterpret_cast<char*>(image.data());
    info.cchBuffer = static_cast<LONG>(image.size());
    return mmioOpen(nullptr, &info, MMIO_READ);
}

// Holds the handle a test has open so that it is closed even when an ASSERT leaves the test early.
// A test that closes the handle itself must set it back to null, or it would be closed a second
// time here.
class MmioTest : public testing::Test
{
protected:
    void TearDown() override
    {
        if (file != nullptr)
        {
            mmioClose(file, 0);
        }
    }
    HMMIO file = nullptr;
};

TEST_F(MmioTest, DescendsIntoTheFormAndFindsChunksPastOthersAndTheirPadBytes)
{
    // The three bytes of the first chunk are followed by a pad byte. Its data starts at 20, so the
    // next header stands at 20 + 3 + 1 = 24; a search that ignored the padding would look for it
    // at 23 and misread it.
    Bytes image = Riff("WAVE", {Chunk("odd ", Bytes{1, 2, 3}), Chunk("abcd", Bytes{7, 8})});
    file = OpenImage(image);
    ASSERT_NE(file, nullptr);
    MMCKINFO riff{};
    ASSERT_EQ(mmioDescend(file, &riff, nullptr, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(riff.ckid, FOURCC_RIFF);
    EXPECT_EQ(riff.fccType, mmioFOURCC('W', 'A', 'V', 'E'));
    EXPECT_EQ(riff.dwDataOffset, 8u);
    MMCKINFO chunk{};
    chunk.ckid = mmioFOURCC('a', 'b', 'c', 'd');
    ASSERT_EQ(mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
    EXPECT_EQ(chunk.cksize, 2u);
    char data[2];
    ASSERT_EQ(mmioRead(file, data, 2), 2);
    EXPECT_EQ(data[0], 7);
    EXPECT_EQ(data[1], 8);
    MMCKINFO missing{};
    missing.ckid = mmioFOURCC('n', 'o', 'n', 'e');
    // A search runs forward from the current position, which the read above left behind both
    // chunks. Offset 8 + 4 = 12 skips the form type and is where the first inner header stands, so
    // the failure below comes from a search over all the chunks.
    mmioSeek(file, riff.dwDataOffset + 4, MMIO_SEEK_SET);
    EXPECT_EQ(mmioDescend(file, &missing, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
}

TEST_F(MmioTest, ChunkSizesAreCutToTheBytesThatRemainAndSearchesStopThere)
{
    // The RIFF size claims far more than the image holds; so does the first inner chunk.
    Bytes image = Riff("WAVE", {Chunk("big ", 100000, Bytes{1, 2, 3, 4}), Chunk("abcd", Bytes{5})});
    // The size field is little-endian and starts at byte 4, so these two bytes turn it into 65535,
    // while the image has only 34 bytes.
    image[4] = 0xFF;
    image[5] = 0xFF;
    file = OpenImage(image);
    ASSERT_NE(file, nullptr);
    MMCKINFO riff{};
    ASSERT_EQ(mmioDescend(file, &riff, nullptr, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(riff.cksize, image.size() - 8);
    MMCKINFO chunk{};
    chunk.ckid = mmioFOURCC('b', 'i', 'g', ' ');
    ASSERT_EQ(mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
    // The chunk's data starts at 20: 8 bytes of RIFF header, 4 of form type and 8 of its own
    // header. Of the claimed 100000 bytes, 34 - 20 = 14 remain, and those include the whole "abcd"
    // chunk.
    EXPECT_EQ(chunk.cksize, image.size() - 20);
    // Past a chunk that claims more than remains there is nothing to find.
    mmioSeek(file, riff.dwDataOffset + 4, MMIO_SEEK_SET);
    MMCKINFO after{};
    after.ckid = mmioFOURCC('a', 'b', 'c', 'd');
    EXPECT_EQ(mmioDescend(file, &after, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
}

TEST_F(MmioTest, AnEmptyChunkEndingTheFormIsFoundAndNoSearchLeavesTheForm)
{
    const struct
    {
        const char* what;
        Bytes after;
    } cases[] = {
        {"the form ends the file", {}},
        {"bytes follow the form", Chunk("past", Bytes{9, 9})},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.what);
        Bytes image = Riff("WAVE", {Chunk("abcd", Bytes{1, 2}), Chunk("last", Bytes{})});
        // Taken before any bytes are appended, so it marks the end of the form in both cases: 12 +
        // (8 + 2) + 8 = 30.
        const auto formEnd = static_cast<DWORD>(image.size());
        image.insert(image.end(), test.after.begin(), test.after.end());
        file = OpenImage(image);
        ASSERT_NE(file, nullptr);
        MMCKINFO riff{};
        ASSERT_EQ(mmioDescend(file, &riff, nullptr, 0), MMSYSERR_NOERROR);
        MMCKINFO last{};
        last.ckid = mmioFOURCC('l', 'a', 's', 't');
        ASSERT_EQ(mmioDescend(file, &last, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
        EXPECT_EQ(last.cksize, 0u);
        // The empty chunk's header ends exactly where the form does, so its data offset equals the
        // form's end. A bounds check that demanded at least one byte after the header would miss
        // this chunk.
        EXPECT_EQ(last.dwDataOffset, formEnd);
        // In the second case "past" really is in the file, but behind the form, so only the
        // parent's bounds keep it from being found. "none" is in neither image.
        for (const FOURCC id : {mmioFOURCC('p', 'a', 's', 't'), mmioFOURCC('n', 'o', 'n', 'e')})
        {
            mmioSeek(file, static_cast<LONG>(riff.dwDataOffset + 4), MMIO_SEEK_SET);
            MMCKINFO outside{};
            outside.ckid = id;
            EXPECT_EQ(mmioDescend(file, &outside, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
        }
        mmioClose(file, 0);
        file = nullptr;
    }
}

TEST_F(MmioTest, ATruncatedHeaderIsNotAChunk)
{
    // A chunk header takes 8 bytes, four for the id and four for the size; here the size is cut
    // off after two.
    Bytes image{'R', 'I', 'F', 'F', 4, 0};
    file = OpenImage(image);
    ASSERT_NE(file, nullptr);
    MMCKINFO riff{};
    EXPECT_EQ(mmioDescend(file, &riff, nullptr, 0), MMIOERR_CHUNKNOTFOUND);
}

TEST_F(MmioTest, ADiskFileIsReadThroughItsBufferAcrossRefillsWhateverTheNameCase)
{
    const std::string folder = soundmaker::ScratchPath("mmio_disk");
    std::filesystem::create_directories(folder);
    Bytes data(20000);
    for (size_t index = 0; index < data.size(); ++index)
    {
        // The values step by 7 modulo 256, so neighbouring bytes differ and a byte lost or
        // repeated at a refill shows up in the final comparison.
        data[index] = static_cast<uint8_t>(index * 7);
    }
    soundmaker::WriteFile(folder + "/Sample.WAV", Riff("WAVE", {Chunk("data", data)}));
    // The file was written as "Sample.WAV" and is opened in lower case, so the open has to match
    // the name without regard to case even where the file system does not.
    file = mmioOpen((folder + "/sample.wav").c_str(), nullptr, MMIO_READ | MMIO_ALLOCBUF);
    ASSERT_NE(file, nullptr);
    MMCKINFO riff{};
    ASSERT_EQ(mmioDescend(file, &riff, nullptr, 0), MMSYSERR_NOERROR);
    MMCKINFO chunk{};
    chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
    ASSERT_EQ(mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
    ASSERT_EQ(chunk.cksize, data.size());

    // Half through mmioRead, the rest straight from the I/O buffer as the WAV reader does.
    Bytes read(data.size());
    ASSERT_EQ(mmioRead(file, reinterpret_cast<char*>(read.data()), 10000), 10000);
    // Fetched only after the read above, so that its pointers start at byte 10000 of the data.
    // From here until mmioSetInfo the place is tracked in this structure and not by the file.
    MMIOINFO info{};
    ASSERT_EQ(mmioGetInfo(file, &info, 0), MMSYSERR_NOERROR);
    for (size_t index = 10000; index < read.size(); ++index)
    {
        // Equal pointers mean the buffered bytes are used up. The advance takes the same
        // structure, refills the buffer and resets the pointers; since data is still expected at
        // this index, it must deliver at least one more byte.
        if (info.pchNext == info.pchEndRead)
        {
            ASSERT_EQ(mmioAdvance(file, &info, 0), MMSYSERR_NOERROR);
            ASSERT_NE(info.pchNext, info.pchEndRead);
        }
        read[index] = static_cast<uint8_t>(*info.pchNext++);
    }
    // Hands the advanced pointer back to the file. Without this the read below would continue from
    // the file's older place instead of finding the end.
    ASSERT_EQ(mmioSetInfo(file, &info, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(read, data);
    char past = 0;
    EXPECT_EQ(mmioRead(file, &past, 1), 0);

    // Closed, the file is no longer held open.
    ASSERT_EQ(mmioClose(file, 0), MMSYSERR_NOERROR);
    file = nullptr;
    // The links under /proc/self/fd name resolved paths, so the path is made canonical to compare
    // equal to them.
    const std::filesystem::path opened = std::filesystem::canonical(folder + "/Sample.WAV");
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        // The overload with an error code returns an empty path instead of throwing when a
        // descriptor in the listing can't be read as a link.
        std::error_code error;
        EXPECT_NE(std::filesystem::read_symlink(entry.path(), error), opened);
    }
}

TEST_F(MmioTest, OpeningFailsForAMissingFileAnEmptyImageOrAWriteMode)
{
    MMIOINFO info{};
    EXPECT_EQ(mmioOpen(soundmaker::ScratchPath("no_such.wav").c_str(), &info, MMIO_READ), nullptr);
    EXPECT_EQ(info.wErrorRet, MMIOERR_CANNOTREAD);
    MMIOINFO empty{};
    empty.fccIOProc = FOURCC_MEM;
    EXPECT_EQ(mmioOpen(nullptr, &empty, MMIO_READ), nullptr);
    Bytes image{1, 2, 3};
    MMIOINFO writing{};
    writing.fccIOProc = FOURCC_MEM;
    writing.pchBuffer = reinterpret_cast<char*>(image.data());
    writing.cchBuffer = 3;
    // The image given here is usable, so the mode alone is the reason for the refusal.
    EXPECT_EQ(mmioOpen(nullptr, &writing, 0x1), nullptr);
}

// A reader that moved through the I/O buffer itself hands its place back; a place outside what
// the buffer holds, or no file or no information, is refused and the file keeps its own.
TEST_F(MmioTest, APlaceHandedBackIsTakenOnlyInsideTheBuffer)
{
    // The image lies inside a larger block, so that a byte on either side of it can be named.
    Bytes block{9, 1, 2, 3, 4, 9};
    MMIOINFO image{};
    image.fccIOProc = FOURCC_MEM;
    image.pchBuffer = reinterpret_cast<char*>(block.data() + 1);
    image.cchBuffer = 4;
    file = mmioOpen(nullptr, &image, MMIO_READ);
    ASSERT_NE(file, nullptr);
    MMIOINFO info{};
    ASSERT_EQ(mmioGetInfo(file, &info, 0), MMSYSERR_NOERROR);
    char* const first = info.pchBuffer;
    char* const end = info.pchEndRead;
    ASSERT_EQ(end - first, 4);

    // The rows depend on their order, as all of them work on the same open file. The third puts
    // the place back at the first byte, and that is why the refused rows after it expect to find
    // it there.
    const struct
    {
        const char* what;
        bool toFile;
        bool withInfo;
        char* next;
        MMRESULT result;
        char* kept; // where the file's place is afterwards
    } cases[] = {
        {"the third byte", true, true, first + 2, MMSYSERR_NOERROR, first + 2},
        {"the end of what was read", true, true, end, MMSYSERR_NOERROR, end},
        {"the first byte", true, true, first, MMSYSERR_NOERROR, first},
        {"before the buffer", true, true, first - 1, MMSYSERR_INVALPARAM, first},
        {"beyond what was read", true, true, end + 1, MMSYSERR_INVALPARAM, first},
        {"no file", false, true, first + 1, MMSYSERR_INVALPARAM, first},
        {"no information", true, false, first + 1, MMSYSERR_INVALPARAM, first},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts from the untouched information on each pass, so a row differs from a valid call
        // only in its pointer or in the argument it leaves out.
        MMIOINFO handed = info;
        handed.pchNext = c.next;
        EXPECT_EQ(mmioSetInfo(c.toFile ? file : nullptr, c.withInfo ? &handed : nullptr, 0),
                  c.result);
        MMIOINFO now{};
        ASSERT_EQ(mmioGetInfo(file, &now, 0), MMSYSERR_NOERROR);
        // Compares distances, not the pointers themselves: the test library prints a char pointer
        // as text, and these bytes have no terminating null.
        EXPECT_EQ(now.pchNext - first, c.kept - first);
    }
}

TEST_F(MmioTest, SeeksStayInsideTheFile)
{
    Bytes image{1, 2, 3, 4};
    file = OpenImage(image);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(mmioSeek(file, 3, MMIO_SEEK_SET), 3);
    // The position may stand at the end, 3 + 1 = 4 in a file of four bytes, but not beyond it: one
    // more step returns -1.
    EXPECT_EQ(mmioSeek(file, 1, MMIO_SEEK_CUR), 4);
    EXPECT_EQ(mmioSeek(file, 1, MMIO_SEEK_CUR), -1);
    EXPECT_EQ(mmioSeek(file, -1, MMIO_SEEK_SET), -1);
    char byte = 0;
    mmioSeek(file, 1, MMIO_SEEK_SET);
    ASSERT_EQ(mmioRead(file, &byte, 1), 1);
    EXPECT_EQ(byte, 2);
}

// What a walk finds of one chunk.
struct Found
{
    FOURCC id;
    DWORD size;
    // Zero for a chunk that is not a list, as the expected table below shows.
    FOURCC type;
    DWORD offset;
};

// EXPECT_EQ on vectors of this type needs this comparison, and the stream operator below makes a
// mismatch readable.
bool operator==(const Found& a, const Found& b)
{
    return a.id == b.id && a.size == b.size && a.type == b.type && a.offset == b.offset;
}

std::ostream& operator<<(std::ostream& out, const Found& found)
{
    // Copies the four bytes in memory order, which on a little-endian machine spells the tag as
    // written. A zero type comes out as four null bytes.
    const auto name = [](FOURCC id) { return std::string(reinterpret_cast<const char*>(&id), 4); };
    return out << name(found.id) << " " << found.size << " " << name(found.type) << " @"
               << found.offset;
}

// Enters every chunk inside parent in turn, one level deep, and the chunks of each list.
std::vector<Found> Walk(HMMIO file, const MMCKINFO& parent)
{
    std::vector<Found> found;
    MMCKINFO chunk{};
    // With no search flag, a descend enters whichever chunk stands at the current position. The
    // loop therefore relies on the ascend below to move past each chunk, and ends when the parent
    // has no further header.
    while (mmioDescend(file, &chunk, &parent, 0) == MMSYSERR_NOERROR)
    {
        found.push_back({chunk.ckid, chunk.cksize, chunk.fccType, chunk.dwDataOffset});
        if (chunk.ckid == FOURCC_LIST)
        {
            // The list's own entry is already stored, so its chunks follow it in the result. The
            // inner walk moves the file's position, but the ascend works from this chunk's
            // information and goes to the list's end.
            const std::vector<Found> inner = Walk(file, chunk);
            found.insert(found.end(), inner.begin(), inner.end());
        }
        if (mmioAscend(file, &chunk, 0) != MMSYSERR_NOERROR)
        {
            break;
        }
        // Cleared so that a list's type can't carry over to the plain chunk that follows it.
        chunk = MMCKINFO{};
    }
    return found;
}

TEST_F(MmioTest, AWalkFindsEveryChunkWithItsSizeTypeAndOffsetInMemoryAndOnTheDisk)
{
    // A chunk longer than the disk buffer, a list with a chunk of odd size inside, a list of
    // nothing but its type, and a last chunk that claims more than the file holds.
    Bytes list{'I', 'N', 'F', 'O'};
    const Bytes name = Chunk("INAM", Bytes{'a', 'b', 'c'});
    list.insert(list.end(), name.begin(), name.end());
    Bytes image =
        Riff("WAVE", {Chunk("fmt ", Bytes(16, 1)), Chunk("junk", Bytes(9000, 2)),
                      Chunk("LIST", list), Chunk("LIST", Bytes{'N', 'O', 'N', 'E'}),
                      Chunk("odd ", Bytes{1, 2, 3}), Chunk("data", 50, Bytes{5, 6, 7, 8, 9})});
    // 12 + 24 + 9008 + 24 + 12 + 12 + 14 bytes, each chunk with its 8-byte header and any pad
    // byte. The offsets below depend on this layout.
    ASSERT_EQ(image.size(), 9106u);
    // Offsets point at the data behind each header. The list's data starts at 9052, so the chunk
    // inside it, after 4 bytes of type and 8 of header, starts at 9064. The last chunk claims 50
    // bytes but is cut to 9106 - 9100 = 6, its five bytes and the pad byte.
    const Found expected[] = {{mmioFOURCC('f', 'm', 't', ' '), 16, 0, 20},
                              {mmioFOURCC('j', 'u', 'n', 'k'), 9000, 0, 44},
                              {FOURCC_LIST, 16, mmioFOURCC('I', 'N', 'F', 'O'), 9052},
                              {mmioFOURCC('I', 'N', 'A', 'M'), 3, 0, 9064},
                              {FOURCC_LIST, 4, mmioFOURCC('N', 'O', 'N', 'E'), 9076},
                              {mmioFOURCC('o', 'd', 'd', ' '), 3, 0, 9088},
                              {mmioFOURCC('d', 'a', 't', 'a'), 6, 0, 9100}};
    const std::string path = soundmaker::ScratchPath("mmio_walk.wav");
    soundmaker::WriteFile(path, image);
    // Both ways of opening must give identical results; on disk, the 9000-byte chunk makes the
    // walk skip further than one buffer reaches.
    for (const bool onDisk : {false, true})
    {
        SCOPED_TRACE(onDisk ? "on the disk" : "in memory");
        file =
            onDisk ? mmioOpen(path.c_str(), nullptr, MMIO_READ | MMIO_ALLOCBUF) : OpenImage(image);
        ASSERT_NE(file, nullptr);
        MMCKINFO riff{};
        ASSERT_EQ(mmioDescend(file, &riff, nullptr, 0), MMSYSERR_NOERROR);
        EXPECT_EQ(riff.ckid, FOURCC_RIFF);
        EXPECT_EQ(riff.cksize, 9098u);
        EXPECT_EQ(riff.fccType, mmioFOURCC('W', 'A', 'V', 'E'));
        EXPECT_EQ(riff.dwDataOffset, 8u);
        EXPECT_EQ(Walk(file, riff), std::vector<Found>(std::begin(expected), std::end(expected)));

        // A search by list type from the start of the form finds the list, and its chunk's
        // bytes are the ones written.
        ASSERT_EQ(mmioSeek(file, 12, MMIO_SEEK_SET), 12);
        MMCKINFO info{};
        info.fccType = mmioFOURCC('I', 'N', 'F', 'O');
        ASSERT_EQ(mmioDescend(file, &info, &riff, MMIO_FINDLIST), MMSYSERR_NOERROR);
        EXPECT_EQ(info.dwDataOffset, 9052u);
        MMCKINFO inam{};
        inam.ckid = mmioFOURCC('I', 'N', 'A', 'M');
        // No seek is needed first: entering the list leaves the position just behind its type,
        // where its first chunk stands.
        ASSERT_EQ(mmioDescend(file, &inam, &info, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
        char text[4] = {};
        // A read is not limited by the chunk's size: the chunk has three bytes, and the fourth one
        // read is its pad byte.
        EXPECT_EQ(mmioRead(file, text, 4), 4);
        EXPECT_STREQ(std::string(text, 3).c_str(), "abc");

        // A search for a form finds only a RIFF chunk of its type: not a list of that type.
        ASSERT_EQ(mmioSeek(file, 0, MMIO_SEEK_SET), 0);
        MMCKINFO form{};
        form.fccType = mmioFOURCC('W', 'A', 'V', 'E');
        ASSERT_EQ(mmioDescend(file, &form, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
        EXPECT_EQ(form.dwDataOffset, 8u);
        EXPECT_EQ(form.cksize, 9098u);
        MMCKINFO infoForm{};
        infoForm.fccType = mmioFOURCC('I', 'N', 'F', 'O');
        // The form does hold a list of type "INFO", so this fails only because a list is not
        // accepted in place of a RIFF chunk.
        EXPECT_EQ(mmioDescend(file, &infoForm, &riff, MMIO_FINDRIFF), MMIOERR_CHUNKNOTFOUND);
        // Back to the very start, so that the next search meets the outer RIFF header and has to
        // turn it down for its type.
        ASSERT_EQ(mmioSeek(file, 0, MMIO_SEEK_SET), 0);
        MMCKINFO otherForm{};
        otherForm.fccType = mmioFOURCC('A', 'V', 'I', ' ');
        EXPECT_EQ(mmioDescend(file, &otherForm, nullptr, MMIO_FINDRIFF), MMIOERR_CHUNKNOTFOUND);
        mmioClose(file, 0);
        file = nullptr;
    }
    std::remove(path.c_str());
}

TEST_F(MmioTest, EveryCallRefusesAMissingFileOrArgument)
{
    Bytes image = Riff("WAVE", {Chunk("data", Bytes{1, 2})});
    file = OpenImage(image);
    ASSERT_NE(file, nullptr);
    MMCKINFO chunk{};
    MMIOINFO info{};
    ASSERT_EQ(mmioGetInfo(file, &info, 0), MMSYSERR_NOERROR);
    MMIOINFO outside = info;
    outside.pchNext = info.pchEndRead + 1;
    char byte = 0;
    // The calls run while this table is being built, from top to bottom and on one open file; the
    // loop afterwards just compares the stored results.
    const struct
    {
        const char* call;
        long result;
        long expected;
    } cases[] = {
        {"mmioClose of nothing", static_cast<long>(mmioClose(nullptr, 0)), MMSYSERR_INVALPARAM},
        {"mmioRead of nothing", mmioRead(nullptr, &byte, 1), -1},
        {"mmioRead into null", mmioRead(file, nullptr, 1), -1},
        {"mmioRead of a negative count", mmioRead(file, &byte, -1), -1},
        {"mmioSeek of nothing", mmioSeek(nullptr, 0, MMIO_SEEK_SET), -1},
        {"mmioSeek from the end", mmioSeek(file, 0, 2), -1},
        {"mmioDescend of nothing", static_cast<long>(mmioDescend(nullptr, &chunk, nullptr, 0)),
         MMSYSERR_INVALPARAM},
        {"mmioDescend into null", static_cast<long>(mmioDescend(file, nullptr, nullptr, 0)),
         MMSYSERR_INVALPARAM},
        {"mmioAscend of nothing", static_cast<long>(mmioAscend(nullptr, &chunk, 0)),
         MMSYSERR_INVALPARAM},
        {"mmioAscend of no chunk", static_cast<long>(mmioAscend(file, nullptr, 0)),
         MMSYSERR_INVALPARAM},
        {"mmioGetInfo of nothing", static_cast<long>(mmioGetInfo(nullptr, &info, 0)),
         MMSYSERR_INVALPARAM},
        {"mmioGetInfo into null", static_cast<long>(mmioGetInfo(file, nullptr, 0)),
         MMSYSERR_INVALPARAM},
        {"mmioAdvance of nothing", static_cast<long>(mmioAdvance(nullptr, &info, 0)),
         MMSYSERR_INVALPARAM},
        {"mmioAdvance from a place outside the buffer",
         static_cast<long>(mmioAdvance(file, &outside, 0)), MMSYSERR_INVALPARAM},
        // A memory image holds everything already: an advance finds nothing more.
        {"mmioAdvance of a memory image", static_cast<long>(mmioAdvance(file, nullptr, 0)),
         MMSYSERR_NOERROR},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.result, c.expected) << c.call;
    }
    // The refused read and seeks left the file at its start.
    EXPECT_EQ(mmioRead(file, &byte, 1), 1);
    // The first letter of "RIFF", which shows that the position is still 0.
    EXPECT_EQ(byte, 'R');
}

TEST_F(MmioTest, TheInformationOfAnOpenFileDescribesItsBuffer)
{
    Bytes image = Riff("WAVE", {Chunk("data", Bytes{1, 2})});
    const std::string path = soundmaker::ScratchPath("mmio_info.wav");
    soundmaker::WriteFile(path, image);
    const struct
    {
        const char* what;
        bool onDisk;
        FOURCC ioProc;
        LONG bufferBytes;
        // Read and not yet consumed: a memory image all at once, a disk file nothing before the
        // first read.
        LONG buffered;
    } cases[] = {{"a memory image", false, FOURCC_MEM, 22, 22}, {"a disk file", true, 0, 8192, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        MMIOINFO opening{};
        // A value no successful open leaves behind, so the check below proves that mmioOpen wrote
        // its result here.
        opening.wErrorRet = 99;
        if (!c.onDisk)
        {
            opening.fccIOProc = FOURCC_MEM;
            opening.pchBuffer = reinterpret_cast<char*>(image.data());
            opening.cchBuffer = static_cast<LONG>(image.size());
        }
        file = mmioOpen(c.onDisk ? path.c_str() : nullptr, &opening, MMIO_READ);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(opening.wErrorRet, MMSYSERR_NOERROR);
        MMIOINFO info{};
        ASSERT_EQ(mmioGetInfo(file, &info, 0), MMSYSERR_NOERROR);
        // The disk file reports the 8192-byte buffer although the open did not ask for one with
        // MMIO_ALLOCBUF. The memory image reports its own size, 12 + 8 + 2 = 22 bytes.
        EXPECT_EQ(info.fccIOProc, c.ioProc);
        EXPECT_EQ(info.cchBuffer, c.bufferBytes);
        EXPECT_EQ(info.hmmio, file);
        EXPECT_EQ(info.lBufOffset, 0);
        EXPECT_EQ(info.pchNext, info.pchBuffer);
        EXPECT_EQ(info.pchEndRead - info.pchBuffer, c.buffered);
        // A memory image is read where it lies.
        EXPECT_EQ(info.pchBuffer == reinterpret_cast<char*>(image.data()), !c.onDisk);
        mmioClose(file, 0);
        file = nullptr;
    }
    std::remove(path.c_str());
}
} // namespace
