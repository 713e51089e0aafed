/*
 * Turns an image job into a file on disk. DrawJob is the way in: FillTemplate makes the SVG text,
 * RenderSvg rasterises it into straight RGBA in memory, and one of three writers stores it. The
 * two PNG writers meet in WritePngRows, which encodes in memory before it opens the file, while
 * the JPEG writer streams rows into an open one. Exceptions from these steps pass up to DrawJob,
 * which adds the job's line, path and template.
 */
#include "ImageWriter.h"

#include <cairo.h>
#include <cstdio>
#include <filesystem>
#include <jpeglib.h>
#include <librsvg/rsvg.h>
#include <memory>
#include <stdexcept>

#include "PngEncode.h"

namespace imagetool
{
namespace
{

constexpr uint8_t MASK_THRESHOLD = 128;

// Lets File close itself when an exception leaves a writer. unique_ptr does not call it for a null
// pointer, so a failed fopen needs no special case.
struct FileCloser
{
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

File OpenForWriting(const std::string& path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent);
    File file(std::fopen(path.c_str(), "wb"));
    if (!file)
        throw std::runtime_error("cannot write " + path);
    return file;
}

// Writes rows of the given PNG colour and bit depth; rows holds the packed bytes of each row.
void WritePngRows(const std::string& path, const Pixels& pixels, pngencode::Colour colour,
                  int bitDepth, const std::vector<uint8_t>& rows)
{
    // Encoding comes before opening, so a failed encode does not truncate a file that already
    // stands at path.
    std::string bytes;
    if (!pngencode::Encode(
            pngencode::Format(uint32_t(pixels.width), uint32_t(pixels.height), colour, bitDepth),
            rows, bytes))
        throw std::runtime_error("libpng failed writing " + path);
    File file = OpenForWriting(path);
    // fwrite may leave bytes in the stdio buffer; the flush makes a full disk show up here, where
    // it can still be reported.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
        std::fflush(file.get()) != 0)
        throw std::runtime_error("cannot write " + path);
}

// A snippet's own placeholders take the job's values too.
std::string FillTemplate(const std::string& templateDir, const std::string& name,
                         const Values& values)
{
    // Recurses through nested snippets until one holds no {@name}. Passing a loader also makes
    // Substitute escape plain values for XML.
    return Substitute(ReadFile(templateDir + "/" + name + ".svg"), values,
                      [&templateDir, &values](const std::string& snippet)
                      { return FillTemplate(templateDir, snippet, values); });
}

} // namespace

Pixels RenderSvg(const std::string& svg, int width, int height, const std::string& baseFile)
{
    GError* error = nullptr;
    // With no destroy callback the stream borrows svg's bytes, which is enough because the
    // document is read before this function returns.
    GInputStream* stream =
        g_memory_input_stream_new_from_data(svg.data(), gssize(svg.size()), nullptr);
    GFile* base = baseFile.empty() ? nullptr : g_file_new_for_path(baseFile.c_str());
    RsvgHandle* handle =
        rsvg_handle_new_from_stream_sync(stream, base, RSVG_HANDLE_FLAGS_NONE, nullptr, &error);
    // Loading is synchronous, so these references can go before the handle is checked, which
    // covers success and failure alike.
    g_object_unref(stream);
    if (base)
        g_object_unref(base);
    if (!handle)
    {
        // The text is copied first, because g_clear_error frees it.
        const std::string message = error ? error->message : "unknown error";
        g_clear_error(&error);
        throw std::runtime_error("SVG: " + message);
    }
    // Fixes how physical units turn into pixels: 1in becomes 96.
    rsvg_handle_set_dpi(handle, 96.0);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport = {0.0, 0.0, double(width), double(height)};
    const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!drawn)
    {
        const std::string message = error ? error->message : "unknown error";
        g_clear_error(&error);
        cairo_surface_destroy(surface);
        throw std::runtime_error("SVG: " + message);
    }
    // Cairo asks for a flush before its pixel memory is read directly.
    cairo_surface_flush(surface);

    Pixels pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.rgba.resize(size_t(width) * size_t(height) * 4);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    // Cairo may pad its rows, so the source steps by stride while the output is packed at width *
    // 4.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
    {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        uint8_t* out = pixels.rgba.data() + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x, out += 4)
        {
            // Cairo keeps premultiplied native-endian ARGB words; most pixels are opaque or clear.
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            out[3] = uint8_t(a);
            // resize zeroed the colour bytes, so a clear pixel stays 0, 0, 0, 0. Leaving here also
            // keeps a zero divisor from the code below.
            if (a == 0)
                continue;
            if (a == 255)
            {
                out[0] = uint8_t(p >> 16);
                out[1] = uint8_t(p >> 8);
                out[2] = uint8_t(p);
                continue;
            }
            // Undoes the premultiplication, with a / 2 added to round to nearest: a stored 64 at
            // alpha 128 gives (16320 + 64) / 128 = 128.
            out[0] = uint8_t((((p >> 16) & 0xFF) * 255 + a / 2) / a);
            out[1] = uint8_t((((p >> 8) & 0xFF) * 255 + a / 2) / a);
            out[2] = uint8_t(((p & 0xFF) * 255 + a / 2) / a);
        }
    }
    cairo_surface_destroy(surface);
    return pixels;
}

std::vector<uint8_t> MaskBits(const Pixels& pixels)
{
    // PNG rows start on a byte boundary: a width of 10 takes 2 bytes, and the last 6 bits stay 0.
    const size_t rowBytes = (size_t(pixels.width) + 7) / 8;
    std::vector<uint8_t> bits(rowBytes * size_t(pixels.height), 0);
    // The leftmost pixel is the highest bit, as PNG wants it: x = 10 sets 0x20 in the second byte
    // of its row.
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            if (pixels.rgba[(size_t(y) * size_t(pixels.width) + size_t(x)) * 4 + 3] >=
                MASK_THRESHOLD)
                bits[size_t(y) * rowBytes + size_t(x) / 8] |= uint8_t(0x80u >> (x % 8));
    return bits;
}

void WritePng(const std::string& path, const Pixels& pixels)
{
    const size_t count = size_t(pixels.width) * size_t(pixels.height);
    const uint8_t* const rgba = pixels.rgba.data();
    bool opaque = true;
    for (size_t i = 0; i < count && opaque; ++i)
        opaque = rgba[i * 4 + 3] == 255;
    if (!opaque)
    {
        WritePngRows(path, pixels, pngencode::Colour::Rgba, 8, pixels.rgba);
        return;
    }
    std::vector<uint8_t> rgb(count * 3);
    for (size_t i = 0; i < count; ++i)
    {
        rgb[i * 3] = rgba[i * 4];
        rgb[i * 3 + 1] = rgba[i * 4 + 1];
        rgb[i * 3 + 2] = rgba[i * 4 + 2];
    }
    WritePngRows(path, pixels, pngencode::Colour::Rgb, 8, rgb);
}

void WriteMaskPng(const std::string& path, const Pixels& pixels)
{
    WritePngRows(path, pixels, pngencode::Colour::Grey, 1, MaskBits(pixels));
}

void WriteJpeg(const std::string& path, const Pixels& pixels, int quality)
{
    File file = OpenForWriting(path);
    jpeg_compress_struct jpeg;
    jpeg_error_mgr errors;
    // The error manager must be in place before jpeg_create_compress, which reports through it.
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    jpeg_stdio_dest(&jpeg, file.get());
    jpeg.image_width = JDIMENSION(pixels.width);
    jpeg.image_height = JDIMENSION(pixels.height);
    jpeg.input_components = 3;
    jpeg.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space and reset the quantisation tables, so this call stands
    // after the input fields and before the quality.
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, quality, TRUE);
    // No JFIF density guesses and no comment: only the pixels decide the bytes.
    jpeg.write_JFIF_header = TRUE;
    jpeg_start_compress(&jpeg, TRUE);
    std::vector<uint8_t> row(size_t(pixels.width) * 3);
    // jpeg_write_scanlines advances next_scanline, which ends the loop. Alpha is dropped without
    // blending, so clear pixels from RenderSvg come out black.
    while (jpeg.next_scanline < jpeg.image_height)
    {
        const uint8_t* in =
            pixels.rgba.data() + size_t(jpeg.next_scanline) * size_t(pixels.width) * 4;
        for (int x = 0; x < pixels.width; ++x)
            for (int c = 0; c < 3; ++c)
                row[size_t(x) * 3 + size_t(c)] = in[size_t(x) * 4 + size_t(c)];
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&jpeg, rows, 1);
    }
    // Writes what libjpeg still holds, so it must run before file closes at the end of the
    // function.
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
}

void DrawJob(const ImageJob& job, const std::string& templateDir, const std::string& outRoot)
{
    try
    {
        const std::string svg = FillTemplate(templateDir, job.templateName, job.values);
        // A template may show pictures drawn before it, named relative to the output folder.
        const Pixels pixels = RenderSvg(svg, job.width, job.height, outRoot + "/index.svg");
        const std::string path = outRoot + "/" + job.path;
        // The mask value is tested before the extension, so it decides the format whatever the
        // path ends in.
        const auto mask = job.values.find("mask");
        if (mask != job.values.end() && mask->second == "1")
            WriteMaskPng(path, pixels);
        else if (path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0)
            WriteJpeg(path, pixels, 88);
        else
            WritePng(path, pixels);
    }
    catch (const std::exception& error)
    {
        throw std::runtime_error("line " + std::to_string(job.line) + " (" + job.path + ", " +
                                 job.templateName + "): " + error.what());
    }
}

} // namespace imagetool
