// The library started once, headless, for the model and movie fuzz entry points, so that a model
// has its model system, textures their device and a movie its graph and sound, with the back
// screen as draw target. The driver's end
// hook (FuzzerEnd) ends it. Each entry point writes its input into a folder of the driver's own.
#pragma once

#include <cstddef>
#include <string>

// Starts the library on the first call; false when it did not start (the input is then skipped).
bool FuzzLibraryStarted();
// The input written as the file `name` in the driver's folder (removed when the driver ends); its
// path.
std::string WriteFuzzFile(const char *name, const void *bytes, size_t size);
// LoadModel's whole road for the file, then the model scaled and placed in the middle of the
// cleared back screen and drawn twice, turned one way and then half a turn further; the model is
// deleted after.
void LoadAndDrawModel(const std::string &path);
