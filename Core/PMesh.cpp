#include "Core/PMesh.h"

PMesh::PMesh(const char* name) : PBaseItem(0, name) {}

PMesh::~PMesh()
{
    m_vertices.DeleteAll();
    m_faces.DeleteAll();
}
