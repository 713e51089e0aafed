#include "Core/PRenderSystem.h"

#include "Core/PIMRenderer.h"
#include "Core/PTexture.h"

PRenderSystem::~PRenderSystem()
{
    delete m_textureMgr;
    m_textureMgr = nullptr;
    delete m_imRenderer;
    m_imRenderer = nullptr;
}
