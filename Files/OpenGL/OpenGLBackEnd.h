// The OpenGL back end behind the Graphics:: calls. The window layer makes an
// OpenGL context current and then installs the back end; OpenWindow loads the
// entry points from that context (unless a table was installed already, as
// the tests' recording shim does) and sets the context up.
#pragma once

class IGraphicsBackEnd;

// The back end (one per process).
IGraphicsBackEnd* OpenGL_BackEnd();
// Installs it as the Graphics:: back end.
void OpenGL_Install();

// Every file of the back end to its start values, the batch and the shader
// list freed (tests).
void OpenGL_Reset();
