// The explanation of the 3D view: a button per topic (the side panel, moving colonists, the
// camera), each showing its picture and text.
#pragma once

#include "Core/PString.h"
#include "Core/PWindow.h"

class PActionEvent;

class Tutorial3D : public PWindow
{
public:
    explicit Tutorial3D(PControl* parent);

    void UpdateState() override;
    int ActionPerformed(PActionEvent* event) override;

    const PString& GetTopic() const { return m_topic; }

    static constexpr const char* NAME = "Tutorial3D";
    static constexpr const char* BACKGROUND = "3d/tlo_tut_3d.png";
    static constexpr const char* SCRIPT = "lua/Tutorial3D.lua";

private:
    PString m_topic;
};
