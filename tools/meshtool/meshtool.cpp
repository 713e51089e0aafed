// meshtool DESCRIPTION FOLDER: writes the binary meshes, the mesh list and the material list that
// the description asks for below FOLDER.
#include <cstdio>

#include "MeshTool.h"

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: meshtool DESCRIPTION FOLDER\n");
        return 2;
    }
    try
    {
        meshtool::Description description;
        meshtool::ParseFile(description, argv[1]);
        description.Write(argv[2]);
    }
    catch (const meshtool::DescriptionError& e)
    {
        std::fprintf(stderr, "meshtool: %s\n", e.what());
        return 1;
    }
    return 0;
}
