/*
 * Turns a text description into mesh, mesh list, material list and scene files. ParseFile reads
 * the text and Parse cuts it into Line objects, whose keyword Apply looks up in a table; the row
 * found there changes the Description through its private members. Lines depend on their order,
 * since a shape or a material property goes to the mesh or material begun last. Bad input is
 * reported by throwing DescriptionError, mostly through Line::Fail, which adds source and line
 * number. Write comes after parsing and stores what has been gathered.
 */
#include "MeshTool.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "MeshShapes.h"
#include "SceneKeywords.h"
#include "crt/PFileName.h"

namespace meshtool
{
namespace
{
// A terrain patch has at most this many cells along each side.
constexpr uint32_t MAX_TERRAIN_CELLS = 1024;

// Without a "#", find gives npos and substr keeps the whole line. A "#" inside a word cuts it too:
// "box#1" leaves "box". The stream skips every kind of blank, including the carriage return that
// getline leaves on lines ending in CR LF.
std::vector<std::string> Words(const std::string& line)
{
    std::istringstream stream(line.substr(0, line.find('#')));
    std::vector<std::string> words;
    std::string word;
    while (stream >> word)
    {
        words.push_back(word);
    }
    return words;
}

PRGBA Colour(const Line& line)
{
    return PRGBA(line.Number(0), line.Number(1), line.Number(2), line.Number(3));
}

// Engine stores and text alike replace their file only once it is complete: a failed write keeps
// what an earlier run wrote.
void CheckWritten(int written, const std::filesystem::path& path)
{
    if (written == 0)
    {
        throw DescriptionError("cannot write " + path.string());
    }
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    CheckWritten(crt::ReplaceFile(path.c_str(), bytes.data(), bytes.size()) ? 1 : 0, path);
}
} // namespace

PVector3 Point(const Line& line, size_t first)
{
    return PVector3(line.Number(first), line.Number(first + 1), line.Number(first + 2));
}

// The words must not be empty: Keyword takes the first one and ArgumentCount subtracts one from
// their number. Parse keeps this rule by skipping lines without words.
Line::Line(std::string source, uint32_t number, std::vector<std::string> words)
    : m_source(std::move(source)), m_number(number), m_words(std::move(words))
{
}

void Line::Fail(const std::string& message) const
{
    throw DescriptionError(m_source + ":" + std::to_string(m_number) + ": " + message);
}

const std::string& Line::Name(size_t i) const
{
    // Word 0 is the keyword, so argument i is word i + 1. Apply has checked the argument count
    // before a row runs; an index beyond it would throw std::out_of_range, which carries no line
    // number.
    const std::string& name = m_words.at(i + 1);
    if (name.find_first_of("<>") != std::string::npos)
    {
        Fail("\"" + name + "\" holds \"<\" or \">\", which the mesh list cannot hold");
    }
    return name;
}

// Refuses every ".." part, even in "a/../b", which would stay below the folder. Only whole parts
// count, so "a..b" passes. Going through Name also keeps "<" and ">" out of paths, which
// MeshListText puts between those signs.
const std::string& Line::File(size_t i) const
{
    const std::string& file = Name(i);
    const std::filesystem::path path(file);
    bool climbs = false;
    for (const auto& part : path)
    {
        climbs = climbs || part == "..";
    }
    if (path.is_absolute() || climbs)
    {
        Fail("\"" + file + "\" is not a path below the output folder");
    }
    return file;
}

float Line::Number(size_t i) const
{
    const std::string& word = m_words.at(i + 1);
    char* end = nullptr;
    const float value = std::strtof(word.c_str(), &end);
    // The whole word must be used up, so "1.5x" fails. The finite test refuses "nan" and "inf",
    // and also "1e50", which strtof turns into infinity.
    if (end == word.c_str() || *end != '\0' || !std::isfinite(value))
    {
        Fail("\"" + word + "\" is not a number");
    }
    return value;
}

uint32_t Line::Count(size_t i) const
{
    const std::string& word = m_words.at(i + 1);
    char* end = nullptr;
    // strtoull sets errno on overflow but doesn't clear it on success, so an older ERANGE would
    // make a good count fail.
    errno = 0;
    const unsigned long long value = std::strtoull(word.c_str(), &end, 10);
    // strtoull accepts a minus sign and wraps the value round, hence the test of the first
    // character. A word without digits leaves end at its start, where *end isn't the terminator.
    // 4294967296 fits the wide type but is refused as above UINT32_MAX.
    if (word.empty() || word[0] == '-' || *end != '\0' || errno == ERANGE || value > UINT32_MAX)
    {
        Fail("\"" + word + "\" is not a count");
    }
    return static_cast<uint32_t>(value);
}

// The keywords of a description; a new keyword is one more row.
struct Keywords
{
    static const std::vector<Description::Keyword>& Table()
    {
        static const std::vector<Description::Keyword> table = {
            {"meshlist", 1, 1, [](Description& d, const Line& l) { d.m_meshListFile = l.File(0); }},
            {"materiallist", 1, 1,
             [](Description& d, const Line& l) { d.m_materialListFile = l.File(0); }},
            {"material", 1, 1,
             [](Description& d, const Line& l)
             {
                 auto* const material = new PMaterial(PRGBA::WHITE);
                 material->SetName(l.Name(0).c_str());
                 d.m_materials.Add(material);
                 // Later property lines reach the material through this plain pointer, while the
                 // material manager owns it.
                 d.m_material = material;
             }},
            {"ambient", 4, 4,
             [](Description& d, const Line& l) { d.CurrentMaterial(l).SetAmbient(Colour(l)); }},
            {"diffuse", 4, 4,
             [](Description& d, const Line& l) { d.CurrentMaterial(l).SetDiffuse(Colour(l)); }},
            {"specular", 4, 4,
             [](Description& d, const Line& l) { d.CurrentMaterial(l).SetSpecular(Colour(l)); }},
            {"emissive", 4, 4,
             [](Description& d, const Line& l) { d.CurrentMaterial(l).SetEmissive(Colour(l)); }},
            {"power", 1, 1,
             [](Description& d, const Line& l) { d.CurrentMaterial(l).SetPower(l.Number(0)); }},
            {"texture", 1, 1,
             [](Description& d, const Line& l)
             { d.CurrentMaterial(l).SetTextureName(l.File(0).c_str()); }},
            {"unlit", 0, 0,
             [](Description& d, const Line& l) { d.CurrentMaterial(l).SetUnlit(1); }},
            {"twosided", 0, 0,
             [](Description& d, const Line& l) { d.CurrentMaterial(l).SetTwoSided(1); }},
            {"transparent", 0, 0,
             [](Description& d, const Line& l) { d.CurrentMaterial(l).SetTransparent(1); }},
            {"mesh", 3, 3,
             [](Description& d, const Line& l)
             {
                 MeshEntry entry{std::make_unique<PMesh>(l.Name(0).c_str()), l.File(1), l.Name(2),
                                 nullptr};
                 entry.mesh->SetMaterialName(l.Name(2).c_str());
                 // The builder keeps a reference to the mesh. The mesh lives on the heap behind
                 // its unique_ptr, so the reference stays good when the entry moves into the
                 // vector or the vector grows.
                 entry.builder = std::make_unique<MeshBuilder>(*entry.mesh);
                 d.m_meshes.push_back(std::move(entry));
             }},
            {"box", 6, 6,
             [](Description& d, const Line& l)
             { d.CurrentMesh(l).builder->AddBox(Point(l, 0), Point(l, 3)); }},
            {"prism", 6, 6,
             [](Description& d, const Line& l)
             { d.CurrentMesh(l).builder->AddPrism(Point(l, 0), Point(l, 3)); }},
            {"dome", 6, 6,
             [](Description& d, const Line& l)
             { d.CurrentMesh(l).builder->AddDome(Point(l, 0), Point(l, 3)); }},
            {"plane", 5, 5,
             [](Description& d, const Line& l)
             {
                 d.CurrentMesh(l).builder->AddPlane(l.Number(0), l.Number(1), l.Number(2),
                                                    l.Number(3), l.Number(4));
             }},
            {"terrain", 7, SIZE_MAX,
             [](Description& d, const Line& l)
             {
                 const uint32_t columns = l.Count(4);
                 const uint32_t rows = l.Count(5);
                 // Checked before the sizes are used: with both at most 1024, columns + 1 can't
                 // wrap and the point count stays at or below 1025 x 1025 = 1050625.
                 if (columns == 0 || rows == 0 || columns > MAX_TERRAIN_CELLS ||
                     rows > MAX_TERRAIN_CELLS)
                 {
                     l.Fail("terrain needs 1 to " + std::to_string(MAX_TERRAIN_CELLS) +
                            " columns and rows");
                 }
                 const size_t points = size_t(columns + 1) * (rows + 1);
                 // Six arguments come before the heights, and the row's minimum of seven keeps
                 // this subtraction from wrapping. A patch of 2 x 1 cells has 3 x 2 = 6 points, so
                 // its line takes 12 arguments.
                 if (l.ArgumentCount() - 6 != points)
                 {
                     l.Fail("terrain of " + std::to_string(columns) + " x " + std::to_string(rows) +
                            " cells needs " + std::to_string(points) + " heights, not " +
                            std::to_string(l.ArgumentCount() - 6));
                 }
                 std::vector<float> heights;
                 for (size_t i = 0; i < points; ++i)
                 {
                     heights.push_back(l.Number(6 + i));
                 }
                 d.CurrentMesh(l).builder->AddTerrain(l.Number(0), l.Number(1), l.Number(2),
                                                      l.Number(3), columns, rows, heights);
             }},
            {"pivot", 3, 3,
             [](Description& d, const Line& l) { d.CurrentMesh(l).mesh->SetPivot(Point(l, 0)); }},
        };
        return table;
    }
};

MeshEntry& Description::CurrentMesh(const Line& line)
{
    if (m_meshes.empty())
    {
        line.Fail("\"" + line.Keyword() + "\" belongs to a mesh: a \"mesh\" line must come first");
    }
    // The reference holds only until the next "mesh" line, which may move the entries to new
    // storage.
    return m_meshes.back();
}

PMaterial& Description::CurrentMaterial(const Line& line)
{
    if (m_material == nullptr)
    {
        line.Fail("\"" + line.Keyword() +
                  "\" belongs to a material: a \"material\" line must come first");
    }
    return *m_material;
}

void Description::Apply(const Line& line)
{
    // Joined once, on the first call. The search stops at the first match, so a name present in
    // both tables would run the row from Keywords.
    static const std::vector<Keyword> keywords = []
    {
        std::vector<Keyword> all = Keywords::Table();
        all.insert(all.end(), SceneKeywords::Table().begin(), SceneKeywords::Table().end());
        return all;
    }();
    for (const Keyword& keyword : keywords)
    {
        if (line.Keyword() != keyword.name)
        {
            continue;
        }
        // This check lets the rows read their arguments by fixed index.
        const size_t count = line.ArgumentCount();
        if (count < keyword.minArguments || count > keyword.maxArguments)
        {
            // The wording knows two kinds of row: open-ended ones with SIZE_MAX, and those whose
            // minimum and maximum are equal. A row with another range would need its own wording
            // here.
            const std::string wanted = keyword.maxArguments == SIZE_MAX
                                           ? "at least " + std::to_string(keyword.minArguments)
                                           : std::to_string(keyword.minArguments);
            line.Fail("\"" + line.Keyword() + "\" takes " + wanted + " arguments, not " +
                      std::to_string(count));
        }
        keyword.apply(*this, line);
        return;
    }
    line.Fail("unknown keyword \"" + line.Keyword() + "\"");
}

// Can be called several times: meshes and materials add up, and the item begun last carries over
// into the next text. An error leaves the lines before it applied but skips the bounding boxes
// below.
void Description::Parse(const std::string& text, const std::string& source)
{
    std::istringstream lines(text);
    std::string content;
    uint32_t number = 0;
    while (std::getline(lines, content))
    {
        // Blank and comment lines count too, so that messages match the line numbers of the text.
        ++number;
        std::vector<std::string> words = Words(content);
        if (!words.empty())
        {
            Apply(Line(source, number, std::move(words)));
        }
    }
    // Once per reading rather than after every shape, which would cost time in the square of
    // the mesh's size.
    for (const MeshEntry& entry : m_meshes)
    {
        entry.mesh->CalcBoundingBox();
    }
}

std::string Description::MeshListText() const
{
    std::string text;
    for (const MeshEntry& entry : m_meshes)
    {
        // The file is written as the description gives it, without the output folder: "mesh hut
        // hut.msh wood" becomes "<hut> <hut.msh> <wood>".
        text += "<" + std::string(entry.mesh->GetName()) + "> <" + entry.file + "> <" +
                entry.material + ">\n";
    }
    return text;
}

void Description::Write(const std::string& folder) const
{
    namespace fs = std::filesystem;
    auto prepare = [&](const std::string& file)
    {
        const fs::path path = fs::path(folder) / file;
        // A folder that can't be made isn't reported here; the write that follows then fails and
        // names the full path.
        std::error_code ignored;
        fs::create_directories(path.parent_path(), ignored);
        return path;
    };
    for (const MeshEntry& entry : m_meshes)
    {
        const fs::path path = prepare(entry.file);
        CheckWritten(entry.mesh->Store(path.c_str()), path);
    }
    // A list or scene without a file name is skipped without an error; materials are treated more
    // strictly below.
    if (!m_meshListFile.empty())
    {
        WriteFile(prepare(m_meshListFile), MeshListText());
    }
    if (!m_sceneFile.empty())
    {
        const fs::path path = prepare(m_sceneFile);
        CheckWritten(m_scene.Store(path.c_str()), path);
    }
    if (m_materialListFile.empty())
    {
        // The pointer is null until a "material" line has run, so a description without materials
        // needs no list. This test comes last: when it throws, the meshes, mesh list and scene are
        // already on disk.
        if (m_material != nullptr)
        {
            throw DescriptionError("materials are described but no \"materiallist\" names "
                                   "their file");
        }
        return;
    }
    const fs::path path = prepare(m_materialListFile);
    CheckWritten(m_materials.Store(path.c_str()), path);
}

void ParseFile(Description& description, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Tests the input stream, not the text: copying an empty file sets the fail state on text
    // alone, so an empty file parses as an empty description, while one that can't be opened
    // throws.
    if (!in)
    {
        throw DescriptionError("cannot read " + path);
    }
    description.Parse(text.str(), path);
}
} // namespace meshtool
