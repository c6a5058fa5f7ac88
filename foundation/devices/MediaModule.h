// The Qt Multimedia module (the camera and the wave prompts), loaded by the first program
// part that needs it, from the program's folder (or the build's, for the tests).
#pragma once

#include <QtGlobal>

namespace korvane {

// A function of the module by its name; null when the module or the function cannot be
// had, which is logged with the loader's reason once.
QFunctionPointer mediaModuleFunction(const char* name);

} // namespace korvane
