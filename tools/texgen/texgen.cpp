// texgen: the island's textures and terrain, drawn from formulas so that the same command always
// writes the same bytes.
//
//   texgen sky SIZE FOLDER           the six sky box faces FOLDER/sky01.jpg .. sky06.jpg
//   texgen water SIZE FRAMES FOLDER  the water's frames FOLDER/water01.png ..., a looping ripple
//   texgen ground SIZE FILE          the ground painted over the island's terrain (PNG)
//   texgen terrain CELLS FILE        the mesh tool's description of the terrain mesh "isle"
//                                    and of the entity that shows it
//   texgen surface KIND SIZE FILE    a light grey surface that materials tint (PNG): "panel"
//                                    (plaster between timber edges), "stone" (courses of blocks)
//                                    or "leaf" (foliage)
#include <cstddef>
#include <cstdio>
// libjpeg's header needs size_t and FILE declared before it.
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "IslandShape.h"
#include "PngEncode.h"

namespace
{
constexpr float PI = 3.14159265f;
constexpr int JPEG_QUALITY = 88;
constexpr uint32_t MAX_SIZE = 4096;

struct Colour
{
    float r, g, b;
};

Colour Mix(const Colour& a, const Colour& b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

uint8_t Byte(float value)
{
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// An RGB image, rows from the top.
struct Image
{
    uint32_t size;
    std::vector<uint8_t> rgb;

    explicit Image(uint32_t side) : size(side), rgb(static_cast<size_t>(side) * side * 3) {}
    void Fill(const std::function<Colour(float u, float v)>& colourAt)
    {
        for (uint32_t y = 0; y < size; ++y)
        {
            for (uint32_t x = 0; x < size; ++x)
            {
                const Colour c =
                    colourAt((static_cast<float>(x) + 0.5f) / static_cast<float>(size),
                             (static_cast<float>(y) + 0.5f) / static_cast<float>(size));
                uint8_t* const pixel = &rgb[(static_cast<size_t>(y) * size + x) * 3];
                pixel[0] = Byte(c.r);
                pixel[1] = Byte(c.g);
                pixel[2] = Byte(c.b);
            }
        }
    }
};

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

File OpenForWriting(const std::string& path)
{
    File file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (file == nullptr)
    {
        throw std::runtime_error("cannot write " + path);
    }
    return file;
}

void WriteJpeg(const Image& image, const std::string& path)
{
    const File file = OpenForWriting(path);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file.get());
    info.image_width = image.size;
    info.image_height = image.size;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, JPEG_QUALITY, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(&image.rgb[info.next_scanline * image.size * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
}

void WritePng(const Image& image, const std::string& path)
{
    std::string bytes;
    if (!pngencode::Encode(pngencode::Format(image.size, image.size), image.rgb, bytes))
    {
        throw std::runtime_error("cannot encode " + path);
    }
    const File file = OpenForWriting(path);
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
    {
        throw std::runtime_error("cannot write " + path);
    }
}

// The sky in a direction: a pale horizon under a deep zenith, drifting clouds, a warm glow around
// the sun, and the open sea below the horizon. The colour depends on the direction alone, so the
// faces meet without seams.
Colour SkyColour(float x, float y, float z)
{
    const float length = std::sqrt(x * x + y * y + z * z);
    x /= length;
    y /= length;
    z /= length;
    const Colour zenith{0.20f, 0.42f, 0.80f};
    const Colour horizon{0.78f, 0.87f, 0.95f};
    const Colour sea{0.15f, 0.45f, 0.58f};
    if (y < 0.0f)
    {
        return Mix(Mix(horizon, sea, 0.6f), sea, std::pow(-y, 0.4f));
    }
    Colour sky = Mix(horizon, zenith, std::pow(y, 0.55f));
    const float sunX = 0.55f;
    const float sunY = 0.45f;
    const float sunZ = 0.70f;
    const float towardSun = std::max(0.0f, x * sunX + y * sunY + z * sunZ);
    sky = Mix(sky, Colour{1.0f, 0.95f, 0.80f}, 0.55f * std::pow(towardSun, 12.0f));
    sky = Mix(sky, Colour{1.0f, 1.0f, 0.96f}, std::pow(towardSun, 600.0f));
    // Clouds on a dome: the same noise stretched flat towards the horizon.
    const float dome = 1.0f / (y + 0.12f);
    const float cover = texgen::FractalNoise(x * dome * 2.2f, 3.1f, z * dome * 2.2f, 17, 5);
    const float cloud =
        std::clamp((cover - 0.52f) * 3.5f, 0.0f, 1.0f) * std::clamp(y * 6.0f, 0.0f, 1.0f);
    const float shade =
        0.82f + 0.18f * texgen::FractalNoise(x * dome * 5.0f, 7.7f, z * dome * 5.0f, 29, 3);
    return Mix(sky, Colour{shade, shade, shade * 1.02f}, cloud);
}

// Face corners a, b and d as the sky box draws them: u runs from a to b, v from a to d.
constexpr float FACES[6][3][3] = {
    {{-1, 1, 1}, {1, 1, 1}, {-1, -1, 1}},   {{1, 1, 1}, {1, 1, -1}, {1, -1, 1}},
    {{1, 1, -1}, {-1, 1, -1}, {1, -1, -1}}, {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {-1, 1, 1}},  {{-1, -1, 1}, {1, -1, 1}, {-1, -1, -1}},
};

void MakeSky(uint32_t size, const std::string& folder)
{
    for (int face = 0; face < 6; ++face)
    {
        const float* const a = FACES[face][0];
        const float* const b = FACES[face][1];
        const float* const d = FACES[face][2];
        Image image(size);
        image.Fill(
            [&](float u, float v)
            {
                return SkyColour(a[0] + u * (b[0] - a[0]) + v * (d[0] - a[0]),
                                 a[1] + u * (b[1] - a[1]) + v * (d[1] - a[1]),
                                 a[2] + u * (b[2] - a[2]) + v * (d[2] - a[2]));
            });
        char name[32];
        std::snprintf(name, sizeof name, "/sky%02d.jpg", face + 1);
        WriteJpeg(image, folder + name);
    }
}

// Ripples made of waves with whole numbers of crests across the tile and whole numbers of turns
// over the frames, so that the tile repeats without seams and the frames loop.
void MakeWater(uint32_t size, uint32_t frames, const std::string& folder)
{
    const struct
    {
        float kx, ky, turns, phase, weight;
    } waves[] = {{3, 1, 1, 0.3f, 1.0f},    {-2, 3, 1, 1.7f, 0.8f}, {5, -4, 2, 2.9f, 0.45f},
                 {-7, -2, 2, 4.1f, 0.35f}, {4, 9, 3, 0.9f, 0.25f}, {11, 6, 3, 5.3f, 0.2f}};
    for (uint32_t frame = 0; frame < frames; ++frame)
    {
        const float time = static_cast<float>(frame) / static_cast<float>(frames);
        Image image(size);
        image.Fill(
            [&](float u, float v)
            {
                float height = 0.0f;
                float total = 0.0f;
                for (const auto& w : waves)
                {
                    height += w.weight *
                              std::sin(2 * PI * (w.kx * u + w.ky * v + w.turns * time) + w.phase);
                    total += w.weight;
                }
                const float t = 0.5f + 0.5f * height / total;
                Colour c = Mix(Colour{0.05f, 0.27f, 0.42f}, Colour{0.16f, 0.52f, 0.62f}, t);
                return Mix(c, Colour{0.80f, 0.92f, 0.95f}, std::pow(t, 9.0f) * 0.8f);
            });
        char name[32];
        std::snprintf(name, sizeof name, "/water%02u.png", frame + 1);
        WritePng(image, folder + name);
    }
}

// Grass on the plateau, darker and rougher on the hill, sand along the coast and wet sand where
// it slips under the sea.
void MakeGround(uint32_t size, const std::string& path)
{
    using namespace texgen;
    Image image(size);
    image.Fill(
        [](float u, float v)
        {
            const float x = -ISLAND_EXTENT + 2 * ISLAND_EXTENT * u;
            const float z = -ISLAND_EXTENT + 2 * ISLAND_EXTENT * v;
            const float detail = FractalNoise(x * 0.35f, 0.5f, z * 0.35f, 3, 4);
            const float patches = FractalNoise(x * 0.05f, 1.5f, z * 0.05f, 5, 3);
            Colour grass = Mix(Colour{0.30f, 0.52f, 0.18f}, Colour{0.45f, 0.62f, 0.22f}, patches);
            grass = Mix(grass, Colour{0.22f, 0.38f, 0.13f}, detail * 0.6f);
            const float height = GroundHeight(x, z);
            grass = Mix(grass, Colour{0.25f, 0.36f, 0.16f},
                        std::clamp((height - PLATEAU_HEIGHT) / 6.0f, 0.0f, 1.0f));
            const Colour sand =
                Mix(Colour{0.86f, 0.78f, 0.56f}, Colour{0.76f, 0.68f, 0.48f}, detail);
            const float shore = Shore(x, z) + (detail - 0.5f) * 0.25f;
            Colour ground = Mix(grass, sand, std::clamp((shore - 0.15f) * 4.0f, 0.0f, 1.0f));
            return Mix(ground, Colour{0.55f, 0.50f, 0.38f}, std::clamp(-height * 2.0f, 0.0f, 0.7f));
        });
    WritePng(image, path);
}

// Light enough that a material's colour shows through; each box side and roof face gets the whole
// texture, so the edges of the texture become the edges of the shapes.
void MakeSurface(const std::string& kind, uint32_t size, const std::string& path)
{
    using texgen::FractalNoise;
    std::function<Colour(float, float)> colourAt;
    if (kind == "panel")
    {
        colourAt = [](float u, float v)
        {
            const float grain = FractalNoise(u * 24.0f, v * 24.0f, 0.5f, 41, 4);
            const float edge = std::min(std::min(u, 1.0f - u), std::min(v, 1.0f - v));
            const float beam = std::abs(v - 0.5f);
            const float timber = edge < 0.06f || beam < 0.025f ? 1.0f : 0.0f;
            const float plaster = 0.86f + 0.14f * grain;
            const float wood = 0.45f + 0.15f * FractalNoise(u * 40.0f, v * 3.0f, 1.5f, 43, 3);
            const float value = plaster + (wood - plaster) * timber;
            return Colour{value, value, value};
        };
    }
    else if (kind == "stone")
    {
        colourAt = [](float u, float v)
        {
            constexpr float COURSES = 6.0f;
            const float row = std::floor(v * COURSES);
            const float shift = std::fmod(row, 2.0f) * 0.5f;
            const float across = u * 4.0f + shift;
            const float joint = std::min(std::abs(v * COURSES - std::round(v * COURSES)),
                                         std::abs(across - std::round(across)) / COURSES * 4.0f);
            const float block = FractalNoise(std::floor(across) * 3.1f, row * 1.7f, 2.5f, 47, 1);
            const float grain = FractalNoise(u * 32.0f, v * 32.0f, 3.5f, 53, 4);
            const float value = joint < 0.035f ? 0.55f : 0.78f + 0.12f * block + 0.1f * grain;
            return Colour{value, value, value};
        };
    }
    else if (kind == "leaf")
    {
        colourAt = [](float u, float v)
        {
            const float clumps = FractalNoise(u * 10.0f, v * 10.0f, 4.5f, 59, 4);
            const float veins = 0.5f + 0.5f * std::sin((u * 0.7f + v) * 60.0f + clumps * 8.0f);
            const float value = 0.62f + 0.3f * clumps + 0.08f * veins;
            return Colour{value * 0.96f, value, value * 0.92f};
        };
    }
    else
    {
        throw std::runtime_error("unknown surface " + kind);
    }
    Image image(size);
    image.Fill(colourAt);
    WritePng(image, path);
}

// The terrain mesh and the entity that shows it. The engine centres every mesh on its box and
// draws an entity that is no slot centred on its position, so the entity stands at the box's
// centre to keep the ground where the heights put it.
void MakeTerrain(uint32_t cells, const std::string& path)
{
    using namespace texgen;
    std::string heights;
    float lowest = 0.0f;
    float highest = 0.0f;
    const float step = 2 * ISLAND_EXTENT / static_cast<float>(cells);
    for (uint32_t row = 0; row <= cells; ++row)
    {
        for (uint32_t column = 0; column <= cells; ++column)
        {
            // Rounded as written, so that the box is that of the numbers the mesh tool reads.
            char number[16];
            std::snprintf(
                number, sizeof number, "%.2f",
                static_cast<double>(GroundHeight(-ISLAND_EXTENT + step * static_cast<float>(column),
                                                 -ISLAND_EXTENT + step * static_cast<float>(row))));
            const float height = std::strtof(number, nullptr);
            lowest = row + column == 0 ? height : std::min(lowest, height);
            highest = row + column == 0 ? height : std::max(highest, height);
            heights += ' ';
            heights += number;
        }
    }
    std::ofstream out(path, std::ios::binary);
    // The mesh tool reads a keyword and all its numbers from one line.
    // "isle" is the name the engine draws before every other entity: the selection frames that
    // lie on the ground are drawn next, and the crops and buildings over them.
    out << "# Written by texgen: the island's ground, textured with its painted ground.\n"
        << "mesh isle meshes/isle.bin ground\n"
        << "  terrain " << -ISLAND_EXTENT << ' ' << -ISLAND_EXTENT << ' ' << ISLAND_EXTENT << ' '
        << ISLAND_EXTENT << ' ' << cells << ' ' << cells << heights << '\n';
    char entity[64];
    std::snprintf(entity, sizeof entity, "entity isle 0 %.3f 0\n",
                  static_cast<double>((lowest + highest) / 2));
    out << entity;
    if (!out)
    {
        throw std::runtime_error("cannot write " + path);
    }
}

uint32_t Size(const char* text)
{
    const long value = std::strtol(text, nullptr, 10);
    if (value < 1 || value > static_cast<long>(MAX_SIZE))
    {
        throw std::runtime_error(std::string("size out of range: ") + text);
    }
    return static_cast<uint32_t>(value);
}
} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    try
    {
        if (command == "sky" && argc == 4)
        {
            MakeSky(Size(argv[2]), argv[3]);
        }
        else if (command == "water" && argc == 5)
        {
            MakeWater(Size(argv[2]), Size(argv[3]), argv[4]);
        }
        else if (command == "ground" && argc == 4)
        {
            MakeGround(Size(argv[2]), argv[3]);
        }
        else if (command == "terrain" && argc == 4)
        {
            MakeTerrain(Size(argv[2]), argv[3]);
        }
        else if (command == "surface" && argc == 5)
        {
            MakeSurface(argv[2], Size(argv[3]), argv[4]);
        }
        else
        {
            std::fprintf(stderr,
                         "usage: texgen sky SIZE FOLDER | water SIZE FRAMES FOLDER | "
                         "ground SIZE FILE | terrain CELLS FILE | surface KIND SIZE FILE\n");
            return 2;
        }
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "texgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
