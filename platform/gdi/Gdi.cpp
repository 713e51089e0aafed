/*
 * Keeps memory contexts, 32-bit bitmaps and fonts in one process-wide registry and draws text into
 * the bitmaps. Contexts and objects refer to each other by handle, and a public call looks its
 * handles up in the registry before using them. A new context starts with the stock bitmap and
 * stock font, SelectObject swaps in others, and the text calls then read the context's font,
 * bitmap and text colour. Selection is recorded on the objects too, which is how DeleteObject
 * knows to refuse one that a context still holds.
 */
#include "gdi/Gdi.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "gdi/GdiCodePage.h"
#include "gdi/GdiFont.h"

namespace
{
constexpr COLORREF DEFAULT_TEXT_COLOUR = 0x00000000;
constexpr int BYTES_PER_PIXEL = 4;
constexpr WORD DIB_BITS = 32;

struct Bitmap
{
    // Sized once at creation and not resized afterwards, because the caller of CreateDIBSection
    // holds a raw pointer into it.
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    bool topDown = true;
    // Null while the bitmap is free, and at all times for the stock bitmap, which several contexts
    // may hold at once.
    HDC selectedInto = nullptr;
};

struct Font
{
    // Null only in the stock font, which is what makes measuring and drawing with it fail.
    std::unique_ptr<GdiFont> face;
    int selections = 0; // contexts it is selected into
};

struct Object
{
    std::unique_ptr<Bitmap> bitmap; // one of the two
    std::unique_ptr<Font> font;
    bool stock = false;
};

// Both handles must name live entries of Registry::objects of the right kind, since BitmapOf and
// FaceOf follow them unchecked. The stock objects fill them from the start, and DeleteObject
// refuses selected objects.
struct Context
{
    HBITMAP bitmap;
    HFONT font;
    COLORREF text = DEFAULT_TEXT_COLOUR;
};

// Fonts and bitmaps are handed out as addresses of one-byte records that are kept for the life of
// the process, so that no handle is ever given to a later object. The records are never read:
// every handle is looked up before use, and a stale or foreign one is refused, not followed.
struct Registry
{
    std::map<HGDIOBJ, Object> objects;
    std::map<HDC, Context> contexts;
    std::vector<std::unique_ptr<char>> handles;
    HBITMAP stockBitmap = nullptr;
};

Registry& State()
{
    static Registry registry;
    return registry;
}

HGDIOBJ NewHandle()
{
    // The vector may move its pointers as it grows, but the records they own stay put, so handles
    // already given out remain valid.
    Registry& state = State();
    state.handles.push_back(std::make_unique<char>());
    return reinterpret_cast<HGDIOBJ>(state.handles.back().get());
}

// The bitmap of no pixels that a new context holds, and the stock font that draws nothing.
HBITMAP StockBitmap()
{
    Registry& state = State();
    if (state.stockBitmap == nullptr)
    {
        state.stockBitmap = NewHandle();
        Object& object = state.objects[state.stockBitmap];
        object.bitmap = std::make_unique<Bitmap>();
        object.stock = true;
    }
    return state.stockBitmap;
}

// The handle comes from GetStockObject rather than NewHandle; the first call adds an entry for it
// with a Font that has no face.
HFONT StockFont()
{
    const HFONT font = GetStockObject(DEFAULT_GUI_FONT);
    Object& object = State().objects[font];
    if (object.font == nullptr)
    {
        object.font = std::make_unique<Font>();
        object.stock = true;
    }
    return font;
}

Context* FindContext(HDC dc)
{
    auto& contexts = State().contexts;
    const auto at = contexts.find(dc);
    return at == contexts.end() ? nullptr : &at->second;
}

// The pointer stays good while other objects are added or erased, because map entries don't move;
// it ends when this entry is erased.
Object* FindObject(HGDIOBJ handle)
{
    auto& objects = State().objects;
    const auto at = objects.find(handle);
    return at == objects.end() ? nullptr : &at->second;
}

Bitmap& BitmapOf(const Context& context)
{
    return *FindObject(context.bitmap)->bitmap;
}

// The face of the context's font; null for the stock font.
const GdiFont* FaceOf(const Context& context)
{
    return FindObject(context.font)->font->face.get();
}

// In 64 bits: a long text's width, or its end drawn from far right, passes the 32-bit range.
int64_t TextWidth(const GdiFont& face, const char* text, size_t count)
{
    int64_t width = 0;
    for (size_t i = 0; i < count; ++i)
    {
        // Plain char may be signed: byte 0xC0 could arrive as -64, and the cast turns it back into
        // 192.
        width += face.Advance(static_cast<uint8_t>(text[i]));
    }
    return width;
}

LONG ClampToLong(int64_t value)
{
    return static_cast<LONG>(std::clamp<int64_t>(value, std::numeric_limits<LONG>::min(),
                                                 std::numeric_limits<LONG>::max()));
}

// Clips the area to the bitmap, then writes whole pixels. An area outside the bitmap, or an
// inverted one, ends with left >= right or top >= bottom, so the loops write nothing; the same
// holds for the stock bitmap of size 0.
void Fill(Bitmap& bitmap, RECT area, COLORREF colour)
{
    area.left = std::max<LONG>(area.left, 0);
    area.top = std::max<LONG>(area.top, 0);
    area.right = std::min<LONG>(area.right, bitmap.width);
    area.bottom = std::min<LONG>(area.bottom, bitmap.height);
    // COLORREF keeps red in its low byte while the pixels start with blue, so the order is
    // reversed: 0x00FF8000 becomes the bytes FF 80 00 00.
    const uint8_t pixel[BYTES_PER_PIXEL] = {static_cast<uint8_t>((colour >> 16) & 0xFF),
                                            static_cast<uint8_t>((colour >> 8) & 0xFF),
                                            static_cast<uint8_t>(colour & 0xFF), 0};
    for (LONG y = area.top; y < area.bottom; ++y)
    {
        // Bottom-up bitmaps store the lowest row first: with a height of 10, y = 0 lands in stored
        // row 9.
        const LONG row = bitmap.topDown ? y : bitmap.height - 1 - y;
        uint8_t* const line =
            bitmap.pixels.data() + static_cast<ptrdiff_t>(row) * bitmap.width * BYTES_PER_PIXEL;
        for (LONG x = area.left; x < area.right; ++x)
        {
            std::copy(pixel, pixel + BYTES_PER_PIXEL, line + x * BYTES_PER_PIXEL);
        }
    }
}
} // namespace

HDC CreateCompatibleDC(HDC /*dc*/)
{
    const HDC dc = PlatCreateDC();
    Context& context = State().contexts[dc];
    context.bitmap = StockBitmap();
    context.font = StockFont();
    return dc;
}

BOOL DeleteDC(HDC dc)
{
    Context* const context = FindContext(dc);
    if (context == nullptr)
    {
        return 0;
    }
    // Both selections are released before the erase, which destroys the context that names them.
    // Without this the bitmap and font would count as selected for good and could not be deleted.
    BitmapOf(*context).selectedInto = nullptr;
    FindObject(context->font)->font->selections--;
    State().contexts.erase(dc);
    PlatDeleteDC(dc);
    return 1;
}

HBITMAP CreateDIBSection(HDC /*dc*/, const BITMAPINFO* info, UINT usage, void** bits,
                         HANDLE section, DWORD /*offset*/)
{
    // Cleared before any check, so that each failure below leaves the caller with null.
    if (bits != nullptr)
    {
        *bits = nullptr;
    }
    if (info == nullptr || bits == nullptr || section != nullptr || usage != DIB_RGB_COLORS)
    {
        return nullptr;
    }
    const BITMAPINFOHEADER& header = info->bmiHeader;
    const LONG width = header.biWidth;
    // |biHeight| without overflowing on the most negative value.
    const int64_t height = header.biHeight < 0 ? -int64_t{header.biHeight} : header.biHeight;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biBitCount != DIB_BITS ||
        header.biCompression != BI_RGB || width <= 0 || width > MAX_DIB_SIDE || height <= 0 ||
        height > MAX_DIB_SIDE)
    {
        return nullptr;
    }
    // The Bitmap is on the heap and only its owning pointer moves into the registry, so the
    // address stored in *bits holds until DeleteObject erases the entry.
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->width = width;
    bitmap->height = static_cast<int>(height);
    bitmap->topDown = header.biHeight < 0;
    bitmap->pixels.assign(static_cast<size_t>(width) * bitmap->height * BYTES_PER_PIXEL, 0);
    *bits = bitmap->pixels.data();
    const HBITMAP handle = NewHandle();
    State().objects[handle].bitmap = std::move(bitmap);
    return handle;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ handle)
{
    Context* const context = FindContext(dc);
    Object* const object = FindObject(handle);
    if (context == nullptr || object == nullptr)
    {
        return nullptr;
    }
    if (object->font != nullptr)
    {
        const HFONT previous = context->font;
        // Down before up: selecting the font already held leaves its count unchanged.
        FindObject(previous)->font->selections--;
        object->font->selections++;
        context->font = handle;
        return previous;
    }
    Bitmap& bitmap = *object->bitmap;
    // A bitmap belongs to one context at a time; the stock one to all that hold it.
    if (bitmap.selectedInto != nullptr && bitmap.selectedInto != dc && !object->stock)
    {
        return nullptr;
    }
    const HBITMAP previous = context->bitmap;
    // The old bitmap must be released before the new one is claimed. When both are the same, the
    // other order would leave a selected bitmap marked free, and DeleteObject would then destroy
    // it under the context.
    BitmapOf(*context).selectedInto = nullptr;
    bitmap.selectedInto = object->stock ? nullptr : dc;
    context->bitmap = handle;
    return previous;
}

BOOL DeleteObject(HGDIOBJ handle)
{
    Object* const object = FindObject(handle);
    if (object == nullptr)
    {
        return 0;
    }
    if (object->stock)
    {
        return 1;
    }
    const bool selected = object->bitmap != nullptr ? object->bitmap->selectedInto != nullptr
                                                    : object->font->selections > 0;
    if (selected)
    {
        return 0;
    }
    // Frees the pixels or the face along with the entry; a bits pointer from CreateDIBSection is
    // dead from here on.
    State().objects.erase(handle);
    return 1;
}

int SetMapMode(HDC dc, int mode)
{
    // With a single mode the previous one is necessarily MM_TEXT, so no state is kept.
    return FindContext(dc) != nullptr && mode == MM_TEXT ? MM_TEXT : 0;
}

COLORREF SetTextColor(HDC dc, COLORREF color)
{
    Context* const context = FindContext(dc);
    if (context == nullptr)
    {
        return CLR_INVALID;
    }
    const COLORREF previous = context->text;
    context->text = color;
    return previous;
}

UINT SetTextAlign(HDC dc, UINT align)
{
    // All three flags are 0, so success returns 0 and callers must compare with GDI_ERROR to
    // detect failure.
    constexpr UINT TOP_LEFT = TA_LEFT | TA_TOP | TA_NOUPDATECP;
    return FindContext(dc) != nullptr && align == TOP_LEFT ? TOP_LEFT : GDI_ERROR;
}

HFONT CreateFontA(int height, int /*width*/, int /*escapement*/, int /*orientation*/, int weight,
                  DWORD italic, DWORD /*underline*/, DWORD /*strikeOut*/, DWORD charSet,
                  DWORD /*outPrecision*/, DWORD /*clipPrecision*/, DWORD quality,
                  DWORD /*pitchAndFamily*/, const char* face)
{
    constexpr int FIRST_BOLD_WEIGHT = 600;
    // Tested on both sides instead of negating height, which would overflow for the most negative
    // int.
    if (height > MAX_FONT_HEIGHT || height < -MAX_FONT_HEIGHT)
    {
        return nullptr;
    }
    const GdiFontRequest request{face != nullptr ? face : "",
                                 height,
                                 weight >= FIRST_BOLD_WEIGHT,
                                 italic != 0,
                                 charSet == RUSSIAN_CHARSET ? CODE_PAGE_CYRILLIC
                                                            : CODE_PAGE_WESTERN,
                                 quality != NONANTIALIASED_QUALITY};
    std::unique_ptr<GdiFont> opened = GdiFont::Open(request);
    if (opened == nullptr)
    {
        return nullptr;
    }
    // The handle is taken only once a face is open, so a failed call leaves nothing in the
    // registry.
    const HFONT handle = NewHandle();
    Object& object = State().objects[handle];
    object.font = std::make_unique<Font>();
    object.font->face = std::move(opened);
    return handle;
}

BOOL GetTextExtentPointA(HDC dc, const char* text, int count, SIZE* size)
{
    const Context* const context = FindContext(dc);
    if (context == nullptr || text == nullptr || count < 0 || size == nullptr)
    {
        return 0;
    }
    const GdiFont* const face = FaceOf(*context);
    if (face == nullptr)
    {
        return 0;
    }
    // A count of 0 succeeds with a width of 0 and the full cell height.
    size->cx = ClampToLong(TextWidth(*face, text, static_cast<size_t>(count)));
    size->cy = face->CellHeight();
    return 1;
}

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count,
                 const int* dx)
{
    const Context* const context = FindContext(dc);
    // Null text is accepted with a count of 0, which lets a call with ETO_OPAQUE just fill a
    // rectangle.
    if (context == nullptr || (options & ~ETO_OPAQUE) != 0 || dx != nullptr ||
        (text == nullptr && count > 0))
    {
        return 0;
    }
    const GdiFont* const face = FaceOf(*context);
    if (face == nullptr)
    {
        return 0;
    }
    Bitmap& bitmap = BitmapOf(*context);
    if ((options & ETO_OPAQUE) != 0)
    {
        const RECT cells{x, y, ClampToLong(int64_t{x} + TextWidth(*face, text, count)),
                         ClampToLong(int64_t{y} + face->CellHeight())};
        // The rectangle bounds only this fill; the text drawn afterwards isn't clipped to it. The
        // background colour is read from the device context, the text colour from this layer's own
        // Context.
        Fill(bitmap, rect != nullptr ? *rect : cells, GetBkColor(dc));
    }
    const GdiSurface surface{bitmap.pixels.data(), bitmap.width, bitmap.height, bitmap.topDown};
    // The pen moves by the same advances TextWidth adds up: from x = 10, advances of 7 and 5 draw
    // at 10 and 17 and end at 22, the right edge of the filled cells.
    int64_t pen = x;
    for (UINT i = 0; i < count; ++i)
    {
        const auto byte = static_cast<uint8_t>(text[i]);
        face->Draw(byte, pen, y, context->text, surface);
        pen += face->Advance(byte);
    }
    return 1;
}

namespace gditest
{
size_t LiveObjects()
{
    const Registry& state = State();
    // Stock entries sit in the same map, so they are subtracted: one context and one created font
    // make 1 + 3 - 2 = 2.
    const auto stock = std::count_if(state.objects.begin(), state.objects.end(),
                                     [](const auto& entry) { return entry.second.stock; });
    return state.contexts.size() + state.objects.size() - static_cast<size_t>(stock);
}
} // namespace gditest
