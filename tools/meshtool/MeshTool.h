// The mesh tool: reads a text description of the game's meshes and materials and writes binary
// meshes, the mesh list and the material list with the engine's own store operations.
//
// A description holds one keyword per line with its arguments, separated by blanks; "#" starts a
// comment that runs to the end of the line. Names are single words without "<" or ">"; output
// files are relative paths below the output folder.
//
//   meshlist FILE                  the mesh list to write: one line per mesh, in order
//   materiallist FILE              the material list to write
//   material NAME                  starts a material (white diffuse, black otherwise)
//     ambient|diffuse|specular|emissive R G B A
//     power P
//     texture FILE
//     unlit | twosided | transparent
//   mesh NAME FILE MATERIAL        starts a mesh, stored as FILE, drawn with MATERIAL
//     box X0 Y0 Z0 X1 Y1 Z1        a box between two corners
//     prism X0 Y0 Z0 X1 Y1 Z1      a roof over that box, its ridge along x
//     plane X0 Z0 X1 Z1 Y          a rectangle facing up at height Y
//     terrain X0 Z0 X1 Z1 C R H... a grid of C x R cells with (C + 1) x (R + 1) heights, row by
//                                  row along x
//     pivot X Y Z                  the mesh's pivot
//   scene FILE                     the scene file to write: the lights, entities and water below
//   light X Y Z                    starts a light at the point (white, intensity 1, range 1000)
//     lightcolour R G B A          its colour
//     intensity I
//     range R
//   entity MESH X Y Z              starts an entity showing a mesh of the description
//     slot plantation|building|bigbuilding
//   water X0 Y0 Z0 X1 Y1 Z1 D      starts a water sheet over that box, its texture repeated D times
//     frames FILE...               its texture frames, in order (several lines add up)
//   rotate X Y Z                   turns the item begun last (radians)
//   scale X Y Z                    scales it
//
// Every error names the description and the line: "island.txt:12: box needs 6 numbers".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Core/PMaterial.h"
#include "Core/PMesh.h"
#include "Core/PScene.h"
#include "MeshShapes.h"

namespace meshtool
{
class DescriptionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One line of a description: its keyword and arguments, and where it stands.
class Line
{
public:
    Line(std::string source, uint32_t number, std::vector<std::string> words);

    const std::string& Keyword() const { return m_words.front(); }
    size_t ArgumentCount() const { return m_words.size() - 1; }
    // Argument i (from 0) as a name, a number or a count; anything else is an error.
    const std::string& Name(size_t i) const;
    // A relative path below the output folder, without ".." parts.
    const std::string& File(size_t i) const;
    float Number(size_t i) const;
    uint32_t Count(size_t i) const;
    // Throws DescriptionError "source:number: message".
    [[noreturn]] void Fail(const std::string& message) const;

private:
    std::string m_source;
    uint32_t m_number;
    std::vector<std::string> m_words;
};

// Arguments first to first + 2 of a line as a point.
PVector3 Point(const Line& line, size_t first);

// A mesh of the description: its mesh, the file it goes to, the material it names and the
// builder that adds its shapes. One builder serves all the mesh's lines, so that the index of the
// positions and texture pairs it shares is made once.
struct MeshEntry
{
    std::unique_ptr<PMesh> mesh;
    std::string file;
    std::string material;
    std::unique_ptr<MeshBuilder> builder;
};

// What a description asks for.
class Description
{
public:
    // Adds what the text describes; source names it in messages.
    void Parse(const std::string& text, const std::string& source);
    // Writes every mesh, the mesh list, the material list and the scene below folder (whose
    // subfolders are made as needed). Throws DescriptionError naming a file that could not be
    // written.
    void Write(const std::string& folder) const;

    const std::vector<MeshEntry>& Meshes() const { return m_meshes; }
    PMaterialMgr& Materials() { return m_materials; }
    const std::string& MeshListFile() const { return m_meshListFile; }
    const std::string& MaterialListFile() const { return m_materialListFile; }
    PSceneMgr& Scene() { return m_scene; }
    const std::string& SceneFile() const { return m_sceneFile; }
    // The text of the mesh list: "<name> <file> <material>" per mesh.
    std::string MeshListText() const;

    // A keyword with the number of arguments it takes (maxArguments SIZE_MAX: any number from
    // minArguments up) and what it does.
    struct Keyword
    {
        const char* name;
        size_t minArguments;
        size_t maxArguments;
        std::function<void(Description&, const Line&)> apply;
    };

private:
    void Apply(const Line& line);
    MeshEntry& CurrentMesh(const Line& line);
    PMaterial& CurrentMaterial(const Line& line);
    // The scene item begun last, which must be of the class T; kind and starters name it and
    // the lines that begin one in the message.
    template <class T> T& CurrentItem(const Line& line, const char* kind, const char* starters);

    std::vector<MeshEntry> m_meshes;
    PMaterialMgr m_materials;
    PMaterial* m_material = nullptr; // the one being described, owned by m_materials
    std::string m_meshListFile;
    std::string m_materialListFile;
    // Built with the engine's own scene, which stores it; it draws nothing and holds no
    // render-system light slots.
    mutable PSceneMgr m_scene;
    PSceneItem* m_item = nullptr; // the one being described, owned by m_scene
    std::string m_sceneFile;

    friend struct Keywords;
    friend struct SceneKeywords;
};

// Reads and parses a description file; a file that cannot be read is a DescriptionError.
void ParseFile(Description& description, const std::string& path);
} // namespace meshtool
