/*
 * Tests of the movie texture renderer that hand it media types and samples directly and look at
 * what comes out. A fixture gives the renderer a recording render system, whose log shows the
 * calls made to it and whose textures can be locked and read back. A media type has to be accepted
 * before frames can be copied, and the frame event, which resets when waited on, is read once per
 * step. Two tests add a filter graph to see the end-of-stream notification. The largest test
 * writes whole call sequences into one text and compares it with a stored one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "Core/PException.h"
#include "Movie/PTextureRenderer.h"
#include "support/RecordingFixture.h"
#include "support/RecordingTexture.h"
#include "support/StoredText.h"

namespace
{
// The renderer tells of refused types and samples on the debug output, which is written only when
// asked for before the first message; the tests read it.
const int DEBUG_OUTPUT_ON = setenv("QEL_DEBUG_OUTPUT", "1", 0);

// A frame handed to the renderer; it may claim fewer bytes than it holds, or refuse its pointer.
class FakeSample : public IMediaSample
{
public:
    // The sample owns its bytes, so the pointer it gives out holds for as long as the sample
    // object does.
    explicit FakeSample(std::vector<uint8_t> bytes) : data(std::move(bytes)) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The count is constant because the tests keep samples on the stack. A real count reaching
    // zero would have to delete an object that was not made with new.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetPointer(BYTE** out) override
    {
        // The throw comes before the out pointer is touched, so the renderer meets an exception in
        // place of an error code.
        if (pointerThrows)
        {
            throw PException(1, "the sample broke", __LINE__, __FILE__);
        }
        *out = pointerFails ? nullptr : data.data();
        // On refusal the caller gets both a null pointer and E_FAIL, as a failing COM call does.
        return pointerFails ? E_FAIL : S_OK;
    }
    LONG GetSize() override { return static_cast<LONG>(data.size()); }
    // This length may be smaller than GetSize. With 16 bytes held and claimed at 15, GetSize still
    // says 16 and this says 15.
    LONG GetActualDataLength() override
    {
        return claimed >= 0 ? claimed : static_cast<LONG>(data.size());
    }
    // The times are zero and reported as valid. The tests call DoRenderSample themselves, so no
    // clock schedules a sample by them.
    HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override
    {
        *start = 0;
        *end = 0;
        return S_OK;
    }

    std::vector<uint8_t> data;
    // A negative value means no claim, and the real size is given. Zero is a claim of an empty
    // sample.
    LONG claimed = -1;
    bool pointerFails = false;
    bool pointerThrows = false;
};

// Builds a video type with a VIDEOINFOHEADER block. A formatBytes of 0 stands for the whole
// header; a smaller number cuts the block short to test the length check. It must not exceed the
// size of the header, since that many bytes are read from a local variable.
CMediaType VideoType(const GUID& subtype, LONG width, LONG height, ULONG formatBytes = 0)
{
    // Fields not set below stay zero, the bit depth among them, so the subtype alone tells the
    // renderer how wide a pixel is.
    VIDEOINFOHEADER info{};
    // The unit is 100 nanoseconds, so 400000 is 40 milliseconds a frame, or 25 frames a second.
    info.AvgTimePerFrame = 400000;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    CMediaType type;
    type.SetType(&MEDIATYPE_Video);
    type.SetSubtype(&subtype);
    type.SetFormatType(&FORMAT_VideoInfo);
    // SetFormat copies the block into the media type, which is why the local header may go out of
    // scope on return.
    type.SetFormat(reinterpret_cast<const BYTE*>(&info),
                   formatBytes == 0 ? static_cast<ULONG>(sizeof info) : formatBytes);
    return type;
}

// A render system, and its texture manager, that throw from drawing and from making textures
// while told to, as a lost device may.
class ThrowingTextureMgr : public RecordingTextureMgr
{
public:
    // Takes the flag by reference, so the render system that owns the flag has to be there
    // whenever a texture is asked for.
    ThrowingTextureMgr(RecordingLog& log, const bool& throwing)
        : RecordingTextureMgr(log), m_throwing(throwing)
    {
    }
    PTexture* CreateTexture(uint32_t width, uint32_t height, PRS_FORMAT format,
                            uint32_t flags) override
    {
        // Throwing before the base call keeps the attempt out of the recorded log and leaves no
        // half-made texture behind.
        if (m_throwing)
        {
            throw PException(1, "no texture", __LINE__, __FILE__);
        }
        return RecordingTextureMgr::CreateTexture(width, height, format, flags);
    }

private:
    // A reference and not a copy: a test flips the flag long after the manager was made, and the
    // manager must see the change.
    const bool& m_throwing;
};

class ThrowingRenderSystem : public RecordingRenderSystem
{
public:
    PTextureMgr* CreateTextureMgr() override
    {
        log.Add("CreateTextureMgr()");
        // The manager held so far is deleted before its successor takes the pointer, otherwise it
        // would leak. Pointers to the old manager are dead after this call.
        delete m_textureMgr;
        m_textureMgr = new ThrowingTextureMgr(log, throwing);
        return m_textureMgr;
    }
    void DrawSprite(const RECT& dst, float uMin, float vMin, float uMax, float vMax,
                    const PRGBA& colour, uint32_t flags) override
    {
        // As with textures, the throw precedes the recording, so a failed drawing leaves no
        // DrawSprite entry in the log and no sprite in the list.
        if (throwing)
        {
            throw PException(1, "no drawing", __LINE__, __FILE__);
        }
        RecordingRenderSystem::DrawSprite(dst, uMin, vMin, uMax, vMax, colour, flags);
    }

    // One switch for both kinds of failure. Tests raise it around a single renderer call and lower
    // it straight after.
    bool throwing = false;
};

// Gives a test one renderer with a reference of its own and no media type yet. The render system
// must outlive the renderer, which holds a plain pointer to it.
class PTextureRendererTest : public RecordingFixture
{
protected:
    void SetUp() override
    {
        // The throwing render system is in place before the base set-up runs, so that Throwing can
        // later cast it back.
        rs = std::make_unique<ThrowingRenderSystem>();
        RecordingFixture::SetUp();
        // Makes the throwing texture manager the current one. The log is then cleared so that
        // set-up calls do not show up in a test's expectations.
        rs->CreateTextureMgr();
        rs->log.Clear();
        renderer = new PTextureRenderer(nullptr, &created, rs.get());
        // A DirectShow object starts with a count of zero. This reference belongs to the test, and
        // the Release in TearDown gives it back and ends the renderer.
        renderer->AddRef();
    }
    void TearDown() override
    {
        // The renderer goes first: its end hands its texture back to the manager, which must still
        // exist at that moment.
        renderer->Release();
        RecordingFixture::TearDown();
    }

    // The texture's bytes of row y, as many as the row holds.
    std::vector<uint8_t> TextureRow(uint32_t y)
    {
        // Needs an accepted media type, as there is no texture before one and the pointer is used
        // unchecked.
        PTexture* const texture = renderer->GetTexture();
        texture->Lock(nullptr);
        const uint8_t* const row =
            static_cast<const uint8_t*>(texture->GetData()) + y * texture->GetPitch();
        // The bytes are copied out before Unlock, after which the data pointer may no longer be
        // used. The copy spans the whole pitch, so it can include texels to the right of the
        // frame.
        std::vector<uint8_t> bytes(row, row + texture->GetPitch());
        texture->Unlock();
        return bytes;
    }

    // True when the event was set and one wait was enough to clear it. The first wait uses up the
    // signal and the second must time out. The event is left clear, so a following check sees new
    // signals and not old ones. Neither wait blocks.
    bool EventSetOnce()
    {
        const HANDLE event = renderer->GetFrameEvent();
        return WaitForSingleObject(event, 0) == WAIT_OBJECT_0 &&
               WaitForSingleObject(event, 0) == WAIT_TIMEOUT;
    }

    // The unchecked cast holds because SetUp puts a ThrowingRenderSystem into rs.
    ThrowingRenderSystem& Throwing() { return static_cast<ThrowingRenderSystem&>(*rs); }

    // Starts as a failure, so finding S_OK later shows that the constructor wrote it.
    HRESULT created = E_FAIL;
    PTextureRenderer* renderer = nullptr;
};

TEST_F(PTextureRendererTest, CreationSucceedsWithAnUnsignalledFrameEvent)
{
    EXPECT_EQ(created, S_OK);
    ASSERT_NE(renderer->GetFrameEvent(), nullptr);
    // A wait of zero milliseconds looks at the event without blocking; a timeout means it is not
    // set.
    EXPECT_EQ(WaitForSingleObject(renderer->GetFrameEvent(), 0), WAIT_TIMEOUT);
    EXPECT_EQ(renderer->GetTexture(), nullptr);
    EXPECT_TRUE(renderer->GetClassId() == PTextureRenderer::CLSID_TextureRenderer);
    // Before a media type it knows no size, no rate and no frame.
    EXPECT_EQ(renderer->GetVideoWidth(), 0u);
    EXPECT_EQ(renderer->GetVideoHeight(), 0u);
    EXPECT_EQ(renderer->GetTextureWidth(), 0u);
    EXPECT_EQ(renderer->GetTextureHeight(), 0u);
    EXPECT_EQ(renderer->GetRowSize(), 0u);
    EXPECT_EQ(renderer->GetAvgTimePerFrame(), 0);
    EXPECT_EQ(renderer->GetMaxU(), 0.0f);
    EXPECT_EQ(renderer->GetMaxV(), 0.0f);
    EXPECT_FALSE(renderer->HasUndrawnFrame());
}

TEST_F(PTextureRendererTest, AcceptsFourVideoFormatsOnly)
{
    // Both odd types start from one that would be accepted and change a single property, so the
    // answer can be put down to that property.
    CMediaType audio = VideoType(MEDIASUBTYPE_RGB32, 4, 4);
    audio.SetType(&MEDIATYPE_Audio);
    CMediaType wave = VideoType(MEDIASUBTYPE_RGB32, 4, 4);
    wave.SetFormatType(&FORMAT_WaveFormatEx);
    // The kind of refusal matters: a wrong major type or subtype gives E_FAIL, while a wrong or
    // too short format block gives E_INVALIDARG.
    const struct
    {
        const char* name;
        CMediaType type;
        HRESULT answer;
    } cases[] = {
        {"RGB565", VideoType(MEDIASUBTYPE_RGB565, 4, 4), S_OK},
        {"RGB555", VideoType(MEDIASUBTYPE_RGB555, 4, 4), S_OK},
        {"RGB32", VideoType(MEDIASUBTYPE_RGB32, 4, 4), S_OK},
        {"YUY2", VideoType(MEDIASUBTYPE_YUY2, 4, 4), S_OK},
        {"PCM subtype", VideoType(MEDIASUBTYPE_PCM, 4, 4), E_FAIL},
        {"audio major type", audio, E_FAIL},
        {"wave format block", wave, E_INVALIDARG},
        {"format block too short", VideoType(MEDIASUBTYPE_RGB32, 4, 4, 8), E_INVALIDARG},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(renderer->CheckMediaType(&c.type), c.answer) << c.name;
    }
    EXPECT_EQ(renderer->CheckMediaType(nullptr), E_INVALIDARG);
}

TEST_F(PTextureRendererTest, MediaTypeSizesTheTextureAndRows)
{
    // Texture sides are the frame's sides rounded up to powers of two: 320 x 240 becomes 512 x
    // 256, so the frame ends at 320/512 = 0.625 and 240/256 = 0.9375. Rows are padded to four
    // bytes: 321 RGB565 pixels take 642 bytes, giving 644. YUY2 goes into a 32-bit texture and its
    // row size counts four bytes a pixel: 640 x 4 = 2560.
    const struct
    {
        const GUID* subtype;
        LONG width;
        LONG height;
        uint32_t textureWidth;
        uint32_t textureHeight;
        uint32_t rowSize;
        const char* creation;
        bool yuy2;
        float maxU;
        float maxV;
    } cases[] = {
        {&MEDIASUBTYPE_RGB32, 320, 240, 512, 256, 1280, "CreateTexture(512, 256, 2, 1)", false,
         0.625f, 0.9375f},
        {&MEDIASUBTYPE_RGB565, 321, 200, 512, 256, 644, "CreateTexture(512, 256, 3, 1)", false,
         321.0f / 512.0f, 200.0f / 256.0f},
        {&MEDIASUBTYPE_RGB555, 64, -48, 64, 64, 128, "CreateTexture(64, 64, 4, 1)", false, 1.0f,
         0.75f},
        {&MEDIASUBTYPE_YUY2, 640, 480, 1024, 512, 2560, "CreateTexture(1024, 512, 2, 1)", true,
         0.625f, 0.9375f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.creation);
        // Without this the creations of earlier cases would still be in the log, and the single
        // expected entry would not match.
        rs->log.Clear();
        const CMediaType type = VideoType(*c.subtype, c.width, c.height);
        ASSERT_EQ(renderer->SetMediaType(&type), S_OK);
        EXPECT_EQ(rs->log.Named("CreateTexture"), std::vector<std::string>{c.creation});
        EXPECT_EQ(renderer->GetVideoWidth(), static_cast<uint32_t>(c.width));
        // A negative height marks a top-down picture. The renderer reports its magnitude, so -48
        // reads back as 48.
        EXPECT_EQ(renderer->GetVideoHeight(),
                  static_cast<uint32_t>(c.height < 0 ? -c.height : c.height));
        EXPECT_EQ(renderer->GetTextureWidth(), c.textureWidth);
        EXPECT_EQ(renderer->GetTextureHeight(), c.textureHeight);
        EXPECT_EQ(renderer->GetRowSize(), c.rowSize);
        EXPECT_EQ(renderer->IsYUY2(), c.yuy2);
        EXPECT_FLOAT_EQ(renderer->GetMaxU(), c.maxU);
        EXPECT_FLOAT_EQ(renderer->GetMaxV(), c.maxV);
        EXPECT_EQ(renderer->GetAvgTimePerFrame(), 400000);
        // The frame's rows start out black, and the texture is left unlocked for the frames.
        ASSERT_FALSE(rs->log.Named("Texture.Lock").empty());
        // The counts are compared before TextureRow runs, because that helper locks and unlocks
        // the texture itself and would add to both.
        EXPECT_EQ(rs->log.Named("Texture.Lock").size(), rs->log.Named("Texture.Unlock").size());
        EXPECT_EQ(TextureRow(0), std::vector<uint8_t>(TextureRow(0).size(), 0));
    }
}

TEST_F(PTextureRendererTest, ABadFrameSizeMakesNoTexture)
{
    // The most negative height has its own case since it has no positive counterpart in a LONG and
    // cannot simply be negated. The unknown subtype gives E_INVALIDARG here, although
    // CheckMediaType answers E_FAIL for it.
    const struct
    {
        const char* name;
        CMediaType type;
    } cases[] = {
        {"no width", VideoType(MEDIASUBTYPE_RGB32, 0, 16)},
        {"negative width", VideoType(MEDIASUBTYPE_RGB32, -16, 16)},
        {"no height", VideoType(MEDIASUBTYPE_RGB32, 16, 0)},
        {"the most negative height", VideoType(MEDIASUBTYPE_RGB32, 16, INT_MIN)},
        {"too wide", VideoType(MEDIASUBTYPE_RGB32, 100000, 16)},
        {"format block too short", VideoType(MEDIASUBTYPE_RGB32, 16, 16, 20)},
        {"unknown subtype", VideoType(MEDIASUBTYPE_PCM, 16, 16)},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(renderer->SetMediaType(&c.type), E_INVALIDARG) << c.name;
    }
    EXPECT_EQ(renderer->SetMediaType(nullptr), E_INVALIDARG);
    // No creation in the log means the sizes were refused before the texture manager was asked,
    // not that the manager turned them down.
    EXPECT_EQ(rs->log.Count("CreateTexture"), 0u);
    EXPECT_EQ(Textures().GetCount(), 0u);
}

TEST_F(PTextureRendererTest, TextureManagerFailureFailsTheMediaType)
{
    // The recording manager cannot make a texture wider than 4096.
    const CMediaType type = VideoType(MEDIASUBTYPE_RGB32, 5000, 16);
    // A width of 5000 is within what the renderer takes, so the failure comes from the manager and
    // reads E_FAIL, unlike the E_INVALIDARG of a bad size.
    EXPECT_EQ(renderer->SetMediaType(&type), E_FAIL);
    EXPECT_EQ(renderer->GetTexture(), nullptr);
}

TEST_F(PTextureRendererTest, ASecondMediaTypeReplacesTheTextureOnce)
{
    const CMediaType first = VideoType(MEDIASUBTYPE_RGB32, 320, 240);
    const CMediaType second = VideoType(MEDIASUBTYPE_RGB565, 64, 64);
    ASSERT_EQ(renderer->SetMediaType(&first), S_OK);
    // The id is kept rather than the pointer, since the first texture is deleted when the second
    // type arrives.
    const uint32_t firstId = renderer->GetTexture()->GetID();
    ASSERT_EQ(renderer->SetMediaType(&second), S_OK);
    // A count of one shows that the old texture was given back; a count of two would mean it had
    // leaked.
    EXPECT_EQ(Textures().GetCount(), 1u);
    EXPECT_EQ(Textures().FindItem(firstId), nullptr);
    EXPECT_EQ(Textures().FindItem(renderer->GetTexture()->GetID()), renderer->GetTexture());
    EXPECT_EQ(renderer->GetTexture()->GetFormat(), PRS_FMT_R5G6B5);
    // The renderer's end gives the texture back to the manager, which deletes it.
    renderer->Release();
    // A new renderer takes the old one's place so that TearDown has something to release. It has
    // no media type and so adds no texture to the count below.
    renderer = new PTextureRenderer(nullptr, &created, rs.get());
    renderer->AddRef();
    EXPECT_EQ(Textures().GetCount(), 0u);
}

TEST_F(PTextureRendererTest, FramesAreCopiedUpright)
{
    // Bottom-up samples hold the lowest row first, so the last four bytes, 3 3 3 0, must land in
    // texture row 0. In the padded case the second stored row begins at byte 8, not 6. In YUY2 two
    // pixels share four bytes, with brightness at bytes 0 and 2: 255 gives white and 0 black while
    // both colour bytes sit at the neutral 128.
    const struct
    {
        const char* name;
        const GUID* subtype;
        LONG width;
        LONG height;
        std::vector<uint8_t> sample;
        std::vector<std::vector<uint8_t>> rows; // the frame's bytes of each texture row, top first
    } cases[] = {
        {"bottom-up RGB32",
         &MEDIASUBTYPE_RGB32,
         1,
         3,
         {1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3, 0},
         {{3, 3, 3, 0}, {2, 2, 2, 0}, {1, 1, 1, 0}}},
        {"top-down RGB32",
         &MEDIASUBTYPE_RGB32,
         1,
         -3,
         {1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3, 0},
         {{1, 1, 1, 0}, {2, 2, 2, 0}, {3, 3, 3, 0}}},
        // Three 16-bit pixels fill six bytes of a row padded to eight.
        {"bottom-up RGB565 with padded rows",
         &MEDIASUBTYPE_RGB565,
         3,
         2,
         {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0},
         {{7, 8, 9, 10, 11, 12}, {1, 2, 3, 4, 5, 6}}},
        // YUY2 keeps its rows in order: a white and a black pixel over two black ones.
        {"YUY2",
         &MEDIASUBTYPE_YUY2,
         2,
         2,
         {255, 128, 0, 128, 0, 128, 0, 128},
         {{255, 255, 255, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CMediaType type = VideoType(*c.subtype, c.width, c.height);
        ASSERT_EQ(renderer->SetMediaType(&type), S_OK);
        FakeSample sample(c.sample);
        EXPECT_EQ(renderer->DoRenderSample(&sample), S_OK);
        for (size_t y = 0; y < c.rows.size(); ++y)
        {
            const std::vector<uint8_t> row = TextureRow(static_cast<uint32_t>(y));
            // Only the frame's part of the row is compared. Three RGB565 pixels fill 6 bytes, but
            // the texture is 4 texels wide and its row holds more.
            EXPECT_EQ(std::vector<uint8_t>(row.begin(), row.begin() + c.rows[y].size()), c.rows[y])
                << "row " << y;
        }
        // This also uses up the signal, so the next case starts with a clear event.
        EXPECT_TRUE(EventSetOnce());
    }
}

TEST_F(PTextureRendererTest, EverySampleSignalsTheFrameEventEvenWhenNotCopied)
{
    // No media type has been set yet, so there is nowhere to copy to. The event must be set all
    // the same, or a thread waiting for the frame would stay blocked.
    FakeSample early({1, 2, 3, 4});
    EXPECT_EQ(renderer->DoRenderSample(&early), E_FAIL);
    EXPECT_TRUE(EventSetOnce());

    const CMediaType type = VideoType(MEDIASUBTYPE_RGB32, 2, 2);
    ASSERT_EQ(renderer->SetMediaType(&type), S_OK);
    // A 2 x 2 frame of 32-bit pixels is 2 x 4 x 2 = 16 bytes, so these samples hold exactly one
    // frame.
    FakeSample refused(std::vector<uint8_t>(16, 9));
    refused.pointerFails = true;
    EXPECT_EQ(renderer->DoRenderSample(&refused), E_FAIL);
    EXPECT_TRUE(EventSetOnce());

    // A sample claiming less than a whole frame is not copied.
    FakeSample shortSample(std::vector<uint8_t>(16, 9));
    shortSample.claimed = 15;
    EXPECT_EQ(renderer->DoRenderSample(&shortSample), E_FAIL);
    EXPECT_TRUE(EventSetOnce());
    // The first row is still black, which shows that a short sample is refused as a whole and not
    // copied in part.
    EXPECT_EQ(TextureRow(0), std::vector<uint8_t>(8, 0));

    FakeSample whole(std::vector<uint8_t>(16, 9));
    // Repeated so that the event is seen to be set again for later frames, once for each sample.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(renderer->DoRenderSample(&whole), S_OK);
        EXPECT_TRUE(EventSetOnce()) << i;
    }
    EXPECT_EQ(TextureRow(1), std::vector<uint8_t>(8, 9));
}

TEST_F(PTextureRendererTest, EndOfStreamRetiresTheEventAndCompletesTheGraph)
{
    // The renderer reports its end through the graph it belongs to, so a real graph is needed to
    // receive the notification.
    void* made = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               &made),
              S_OK);
    auto* const graph = static_cast<IGraphBuilder*>(made);
    ASSERT_EQ(graph->AddFilter(renderer, L"VARN_TEXTURERENDERER"), S_OK);
    // Fetched before the end of the stream, because GetFrameEvent gives null afterwards and the
    // old handle could not be checked.
    const HANDLE event = renderer->GetFrameEvent();

    EXPECT_EQ(renderer->EndOfStream(), S_OK);
    // Null tells a caller that no more frames will be signalled and that there is nothing left to
    // wait on.
    EXPECT_EQ(renderer->GetFrameEvent(), nullptr);
    // Set once more for a thread that was waiting; still a valid handle until the renderer goes.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    IMediaEvent* events = nullptr;
    graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
    LONG code = 0;
    LONG_PTR first = 0;
    LONG_PTR second = 0;
    EXPECT_EQ(events->GetEvent(&code, &first, &second, 0), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    events->Release();

    // Frames after the end are still taken, and nothing touches the retired event.
    const CMediaType type = VideoType(MEDIASUBTYPE_RGB32, 2, 2);
    ASSERT_EQ(renderer->SetMediaType(&type), S_OK);
    FakeSample late(std::vector<uint8_t>(16, 9));
    EXPECT_EQ(renderer->DoRenderSample(&late), S_OK);
    // The wait further up used up the final signal, so a timeout here proves that the late frame
    // did not set the event again.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    // Being told of the end a second time must also succeed.
    EXPECT_EQ(renderer->EndOfStream(), S_OK);
    // The test's own reference keeps the renderer alive past the graph, until TearDown.
    graph->Release();
}

TEST_F(PTextureRendererTest, DrawFrameDrawsTheFramesShareOfTheTexture)
{
    const RECT target{10, 20, 650, 500};
    // With no media type there is no texture, and drawing must do nothing rather than use a null
    // one.
    renderer->DrawFrame(target);
    EXPECT_TRUE(rs->sprites.empty());

    const CMediaType type = VideoType(MEDIASUBTYPE_RGB32, 320, 240);
    ASSERT_EQ(renderer->SetMediaType(&type), S_OK);
    rs->log.Clear();
    // No sample has arrived, yet the frame is drawn: an accepted type is enough, and the texture
    // is still black.
    renderer->DrawFrame(target);
    ASSERT_EQ(rs->sprites.size(), 1u);
    const RecordedSprite& sprite = rs->sprites[0];
    EXPECT_EQ(sprite.texture, renderer->GetTexture());
    EXPECT_EQ(sprite.flags, 1u);
    EXPECT_FLOAT_EQ(sprite.uMax, 0.625f);
    EXPECT_FLOAT_EQ(sprite.vMax, 0.9375f);
    // The order matters: the texture is bound, drawn, then unbound, so that later drawing does not
    // pick up the film's texture by accident.
    EXPECT_EQ(rs->log.calls,
              (std::vector<std::string>{"SetTexture(\"Manually created\")",
                                        "DrawSprite((10, 20, 650, 500), 0, 0, 0.625, 0.9375, (1, "
                                        "1, 1, 1), 1)",
                                        "SetTexture(0)"}));
}

// One step of a renderer's life: what is called on it.
enum class Step
{
    TypeRgb565,   // 3 x 2, bottom row first, rows padded
    TypeRgb32,    // 2 x 3, top row first
    TypeYuy2,     // 4 x 2
    TypeBad,      // no width
    TypeSmallest, // RGB565 1x1
    TypeWidest,   // RGB32 8192x2, as wide as a film may be: more than the texture manager makes
    TypeTooWide,  // RGB32 8193x2
    TypeTallest,  // RGB32 2x-8192
    TypeTooTall,  // RGB32 2x-8193
    TypeNone,     // no type at all
    TypeAudio,    // a sound type
    CheckNone,    // asked whether no type at all is taken
    TypeThrows,   // RGB565 3x2 while the texture manager throws
    Sample,       // a whole frame, of bytes that differ from every other sample's
    ShortSample,  // one byte short of a frame
    NoPointer,    // a sample that refuses its bytes
    Throwing,     // a sample that throws when asked for its bytes
    End,          // the end of the stream
    Draw,         // the game thread draws the frame
    DrawThrows    // the drawing throws
};

// These words go into the stored text, so rewording one makes the comparison at the end of the
// sequence test fail. A new step needs a case here and in that test's switch.
const char* StepText(Step step)
{
    switch (step)
    {
    case Step::TypeRgb565:
        return "type RGB565 3x2";
    case Step::TypeRgb32:
        return "type RGB32 2x-3";
    case Step::TypeYuy2:
        return "type YUY2 4x2";
    case Step::TypeBad:
        return "type RGB32 0x2";
    case Step::TypeSmallest:
        return "type RGB565 1x1";
    case Step::TypeWidest:
        return "type RGB32 8192x2";
    case Step::TypeTooWide:
        return "type RGB32 8193x2";
    case Step::TypeTallest:
        return "type RGB32 2x-8192";
    case Step::TypeTooTall:
        return "type RGB32 2x-8193";
    case Step::TypeNone:
        return "no type";
    case Step::TypeAudio:
        return "sound type";
    case Step::CheckNone:
        return "check no type";
    case Step::TypeThrows:
        return "type RGB565 3x2, throwing";
    case Step::Sample:
        return "sample";
    case Step::ShortSample:
        return "short sample";
    case Step::NoPointer:
        return "sample without bytes";
    case Step::Throwing:
        return "throwing sample";
    case Step::End:
        return "end of stream";
    case Step::Draw:
        return "draw";
    case Step::DrawThrows:
        return "draw, throwing";
    }
    return "?";
}

// Writes two lower-case digits a byte with a leading zero, so 5 becomes 05 and columns stay
// aligned. The small buffer holds the two digits and the terminator. A count of zero gives an
// empty text.
std::string HexBytes(const uint8_t* bytes, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
    {
        char byte[3];
        std::snprintf(byte, sizeof byte, "%02x", bytes[i]);
        text += byte;
    }
    return text;
}

// Every sequence of calls a movie's renderer meets, step by step: each call's answer, what it wrote
// to the debug output, every call it made to the render system, the frame event (set, clear, or
// retired and whether the retired one was set), whether a frame waits to be drawn, the
// notifications the graph received, and every texel row of the frame's share of the texture.
TEST_F(PTextureRendererTest, EveryStepOfEveryCallSequenceIsAsKept)
{
    // Order within a sequence is the point: the same step can answer differently before a type,
    // after a refused sample or after the end. Adding, removing or moving a step changes the
    // stored text.
    const struct
    {
        const char* name;
        std::vector<Step> steps;
    } sequences[] = {
        {"frames, the end, then the late drawing",
         {Step::TypeRgb565, Step::Sample, Step::Sample, Step::End, Step::Draw, Step::Draw}},
        {"each frame drawn, then the end",
         {Step::TypeRgb32, Step::Sample, Step::Draw, Step::Sample, Step::Draw, Step::End,
          Step::Draw}},
        {"the end before any frame",
         {Step::End, Step::TypeYuy2, Step::Sample, Step::Draw, Step::End}},
        {"the end told twice over an undrawn frame",
         {Step::TypeYuy2, Step::Sample, Step::End, Step::End, Step::Draw, Step::Draw}},
        {"samples that cannot be copied",
         {Step::Sample, Step::Draw, Step::TypeRgb565, Step::NoPointer, Step::ShortSample,
          Step::Draw, Step::Sample}},
        {"a device that throws",
         {Step::TypeRgb565, Step::Sample, Step::Throwing, Step::DrawThrows, Step::Sample, Step::End,
          Step::DrawThrows, Step::TypeThrows, Step::Draw}},
        {"the largest and smallest frames",
         {Step::TypeWidest, Step::TypeTooWide, Step::TypeTallest, Step::TypeTooTall,
          Step::TypeSmallest, Step::Sample, Step::Draw}},
        {"types replaced and refused",
         {Step::TypeRgb32, Step::Sample, Step::TypeRgb565, Step::Draw, Step::TypeBad,
          Step::TypeNone, Step::TypeAudio, Step::CheckNone, Step::Sample, Step::Draw}},
    };
    void* made = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               &made),
              S_OK);
    auto* const graph = static_cast<IGraphBuilder*>(made);
    IMediaEvent* events = nullptr;
    ASSERT_EQ(graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events)), S_OK);
    // The sequences are gathered into one text and compared once at the end, so a difference is
    // shown with its surroundings.
    std::string text;
    for (const auto& sequence : sequences)
    {
        // A fresh renderer in the graph for each sequence.
        renderer->Release();
        renderer = new PTextureRenderer(nullptr, &created, rs.get());
        renderer->AddRef();
        ASSERT_EQ(graph->AddFilter(renderer, L"VARN_TEXTURERENDERER"), S_OK);
        // Kept for the whole sequence, because after the end of the stream the renderer no longer
        // gives the handle out but its state is still recorded.
        const HANDLE frameEvent = renderer->GetFrameEvent();
        rs->log.Clear();
        text += sequence.name + std::string("\n");
        // Runs on through the sequence without being reset, so samples of different steps carry
        // different bytes and a stale frame can be told from a new one.
        uint8_t fill = 0;
        for (const Step step : sequence.steps)
        {
            text += " " + std::string(StepText(step)) + ": ";
            HRESULT answer = S_OK;
            // Follows the type in force at this step. RGB565 at 3 x 2 has rows of 8 bytes, hence
            // 16. Before a type the product is 0 and 16 bytes are used instead. For YUY2 the row
            // size is that of the 32-bit texture, so the sample is longer than the packed frame
            // needs.
            const size_t frameBytes =
                static_cast<size_t>(renderer->GetRowSize()) * renderer->GetVideoHeight();
            std::vector<uint8_t> bytes(frameBytes == 0 ? 16 : frameBytes);
            for (uint8_t& byte : bytes)
            {
                byte = fill;
                // As 37 is odd, the bytes run through all 256 values before repeating: 0, 37, 74
                // and on to 222, then 259 wraps to 3. It advances on drawing steps too, so an
                // added step shifts the bytes of later samples.
                fill = static_cast<uint8_t>(fill + 37);
            }
            FakeSample sample(bytes);
            // Capturing begins right before the step and ends right after it, so messages are put
            // down to the step that caused them.
            testing::internal::CaptureStderr();
            switch (step)
            {
            case Step::TypeRgb565:
            {
                const CMediaType type = VideoType(MEDIASUBTYPE_RGB565, 3, 2);
                answer = renderer->SetMediaType(&type);
                break;
            }
            case Step::TypeRgb32:
            {
                const CMediaType type = VideoType(MEDIASUBTYPE_RGB32, 2, -3);
                answer = renderer->SetMediaType(&type);
                break;
            }
            case Step::TypeYuy2:
            {
                const CMediaType type = VideoType(MEDIASUBTYPE_YUY2, 4, 2);
                answer = renderer->SetMediaType(&type);
                break;
            }
            case Step::TypeBad:
            {
                const CMediaType type = VideoType(MEDIASUBTYPE_RGB32, 0, 2);
                answer = renderer->SetMediaType(&type);
                break;
            }
            case Step::TypeSmallest:
            case Step::TypeWidest:
            case Step::TypeTooWide:
            case Step::TypeTallest:
            case Step::TypeTooTall:
            {
                const struct
                {
                    Step step;
                    const GUID* subtype;
                    LONG width;
                    LONG height;
                } sizes[] = {{Step::TypeSmallest, &MEDIASUBTYPE_RGB565, 1, 1},
                             {Step::TypeWidest, &MEDIASUBTYPE_RGB32, 8192, 2},
                             {Step::TypeTooWide, &MEDIASUBTYPE_RGB32, 8193, 2},
                             {Step::TypeTallest, &MEDIASUBTYPE_RGB32, 2, -8192},
                             {Step::TypeTooTall, &MEDIASUBTYPE_RGB32, 2, -8193}};
                // The result is used without a check for the end, so a step that shares these case
                // labels must have a row in the table above.
                const auto size = std::find_if(std::begin(sizes), std::end(sizes),
                                               [step](const auto& c) { return c.step == step; });
                const CMediaType type = VideoType(*size->subtype, size->width, size->height);
                answer = renderer->SetMediaType(&type);
                break;
            }
            case Step::TypeNone:
                answer = renderer->SetMediaType(nullptr);
                break;
            case Step::TypeAudio:
            {
                CMediaType type = VideoType(MEDIASUBTYPE_RGB32, 2, 2);
                // Sizes and subtype would be accepted; the major type is the one thing wrong.
                type.SetType(&MEDIATYPE_Audio);
                answer = renderer->SetMediaType(&type);
                break;
            }
            case Step::TypeThrows:
            {
                const CMediaType type = VideoType(MEDIASUBTYPE_RGB565, 3, 2);
                // There is no try block here: the renderer has to catch the manager's exception
                // itself and turn it into an answer, or the test ends at this call with the flag
                // still raised.
                Throwing().throwing = true;
                answer = renderer->SetMediaType(&type);
                Throwing().throwing = false;
                break;
            }
            case Step::CheckNone:
                answer = renderer->CheckMediaType(nullptr);
                break;
            case Step::Sample:
                answer = renderer->DoRenderSample(&sample);
                break;
            case Step::ShortSample:
                // With a 16-byte frame the sample claims 15, one below the least that is copied.
                // This relies on the row size matching the sample's own rows, as it does for the
                // RGB type used in that sequence.
                sample.claimed = static_cast<LONG>(bytes.size()) - 1;
                answer = renderer->DoRenderSample(&sample);
                break;
            case Step::NoPointer:
                sample.pointerFails = true;
                answer = renderer->DoRenderSample(&sample);
                break;
            case Step::Throwing:
                // The exception is thrown inside DoRenderSample, which must give an answer in
                // spite of it.
                sample.pointerThrows = true;
                answer = renderer->DoRenderSample(&sample);
                break;
            case Step::End:
                answer = renderer->EndOfStream();
                break;
            case Step::Draw:
                renderer->DrawFrame(RECT{0, 0, 64, 32});
                break;
            case Step::DrawThrows:
                // DrawFrame has no result to report a failure with, so what is checked is that the
                // exception stays inside and what the log and flags show afterwards.
                Throwing().throwing = true;
                renderer->DrawFrame(RECT{0, 0, 64, 32});
                Throwing().throwing = false;
                break;
            }
            const std::string debugOutput = testing::internal::GetCapturedStderr();
            char code[16];
            std::snprintf(code, sizeof code, "%08x", static_cast<unsigned>(answer));
            // Drawing returns nothing, so a dash is written; the untouched S_OK in answer would
            // look like a result.
            text += step == Step::Draw || step == Step::DrawThrows ? "-" : code;
            const HANDLE current = renderer->GetFrameEvent();
            // The wait clears the event as it reads it, so the next step reports its own signal
            // and not this one's.
            const bool set = WaitForSingleObject(frameEvent, 0) == WAIT_OBJECT_0;
            text += current == nullptr ? (set ? " event retired set" : " event retired clear")
                                       : (set ? " event set" : " event clear");
            text += renderer->HasUndrawnFrame() ? " undrawn" : " drawn";
            LONG eventCode = 0;
            LONG_PTR first = 0;
            LONG_PTR second = 0;
            // Emptied to the last notification with no waiting, so that none is put down to a
            // later step.
            while (events->GetEvent(&eventCode, &first, &second, 0) == S_OK)
            {
                text += " graph " + std::to_string(eventCode) + "," + std::to_string(first) + "," +
                        std::to_string(second);
            }
            text += "\n";
            if (!debugOutput.empty())
            {
                text += "  debug output: " + debugOutput;
            }
            for (const std::string& call : rs->log.calls)
            {
                text += "  " + call + "\n";
            }
            // The step's calls are written out by now. They are cleared here because the second
            // clearing, below, happens only when a texture could be locked.
            rs->log.Clear();
            // The recording type is needed for the size of a texel, which the loop below uses.
            auto* const texture = static_cast<RecordingTexture*>(renderer->GetTexture());
            if (texture != nullptr && texture->Lock(nullptr) != 0)
            {
                // Counts the frame's own texels without padding: three RGB565 pixels give 6 bytes,
                // where the row size would say 8.
                const uint32_t rowBytes = texture->BytesPerTexel() * renderer->GetVideoWidth();
                for (uint32_t y = 0; y < renderer->GetVideoHeight(); ++y)
                {
                    // Rows are found by the texture's pitch, which may be wider than the frame, so
                    // multiplying by rowBytes would drift into the wrong row.
                    text += "  row " + std::to_string(y) + " " +
                            HexBytes(static_cast<const uint8_t*>(texture->GetData()) +
                                         static_cast<size_t>(y) * texture->GetPitch(),
                                     rowBytes) +
                            "\n";
                }
                texture->Unlock();
                // The test's own Lock and Unlock are in the log too and must not be taken for
                // calls of the next step.
                rs->log.Clear();
            }
        }
    }
    events->Release();
    graph->Release();
    // A renderer that outlives its graph tells no one of its end.
    EXPECT_EQ(renderer->EndOfStream(), S_OK);
    // Compared last, after the graph is gone, so the text holds the steps above and not the
    // EndOfStream call made just before.
    ExpectStoredText("renderer_steps", text);
}

// The stall clock counts from the latest frame, or from its restart: after a pause longer than
// anything else the test waits, a frame or a restart leaves less on it than the pause.
TEST_F(PTextureRendererTest, AFrameOrARestartSetsTheStallClockBack)
{
    const CMediaType type = VideoType(MEDIASUBTYPE_RGB32, 2, 2);
    ASSERT_EQ(renderer->SetMediaType(&type), S_OK);
    FakeSample sample(std::vector<uint8_t>(16, 9));
    // The two ways of setting the clock back, a frame and an explicit restart, go through the same
    // check.
    const std::function<void()> restarts[] = {[&] { renderer->DoRenderSample(&sample); },
                                              [&] { renderer->RestartFrameClock(); }};
    for (const auto& restart : restarts)
    {
        // Taken before the pause, so the time measured from here is at least as long as the pause.
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The clock was last set before the pause, by the set-up or by the previous round, so it
        // must show at least the whole pause.
        EXPECT_GE(renderer->MillisecondsSinceFrame(), 300);
        restart();
        // Read before the total time is measured. In the other order a delay between the two
        // readings could break the comparison.
        const int64_t since = renderer->MillisecondsSinceFrame();
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count();
        // The restart came at least 300 ms after start, so its age is at most the total less 300:
        // with 305 ms waited, no more than 5. A clock that was not set back would show 300 or more
        // and fail. As both sides grow together, a slow machine does no harm.
        EXPECT_LE(since, waited - 300);
    }
}

TEST(PTextureRendererPowers, NextPowerOfTwo)
{
    // Exact powers stay as they are and other values go up to the next one, so 1024 stays but 1025
    // gives 2048. Zero stays zero. 0x80000000 is the largest power that fits in 32 bits, and the
    // table goes no higher.
    const struct
    {
        uint32_t value;
        uint32_t power;
    } cases[] = {{0, 0},
                 {1, 1},
                 {2, 2},
                 {3, 4},
                 {240, 256},
                 {320, 512},
                 {1024, 1024},
                 {1025, 2048},
                 {0x40000001u, 0x80000000u},
                 {0x80000000u, 0x80000000u}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(NextPowerOfTwo(c.value), c.power) << c.value;
    }
}
} // namespace
