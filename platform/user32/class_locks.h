// The windows of a class that the user's other processes hold. A process with a window of a class
// holds an exclusive lock on one file named by the class in the user's runtime folder, which the
// kernel lets go when the process ends, however it ends; FindWindowA asks for it. Called under
// the window manager's lock. Never include from outside platform/user32/.
#pragma once

#include "platform/windef.h"

#include <string>

namespace wm {

// Whether another process holds the class; *holder gets its process id (0 when not known). When
// none does, this process takes the class in the same step, so that of two processes asking at
// once exactly one is told of the other.
bool ClassTakenElsewhere(const std::string &className, DWORD *holder);
// A window of the class made here: the class is taken when it is free.
void TakeClass(const std::string &className);
// No window of the class is left here (or it was unregistered with none): the class goes.
void LetClassGo(const std::string &className);
// Every class goes (the window manager's reset, as in a new process).
void LetEveryClassGo();

}  // namespace wm
