// The OpenGL entry points beyond version 1.1 that the device uses, looked up through SDL once a
// context exists. OpenGL 1.1 functions are called directly.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

namespace d3d8gl
{
struct Functions
{
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLBLENDEQUATIONPROC blendEquation = nullptr;
    PFNGLBLENDFUNCSEPARATEPROC blendFuncSeparate = nullptr;
    PFNGLFOGCOORDPOINTERPROC fogCoordPointer = nullptr;
    PFNGLSECONDARYCOLORPOINTERPROC secondaryColorPointer = nullptr;
    // Null where the driver cannot choose which vertex colours a flat primitive.
    PFNGLPROVOKINGVERTEXPROC provokingVertex = nullptr;
};

// The table of the current context; valid after a context was made.
const Functions& GL();
// Fills the table from the current context; false when an entry point is missing.
bool LoadGL();
} // namespace d3d8gl
