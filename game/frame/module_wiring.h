// The one place the game's modules are linked to their siblings, and the check that none is left
// without one.
#pragma once

#include <string>
#include <vector>

class CurGame;

// Sets every link of every module of the game (each module's `...Links` record) to the game's own
// modules, and binds the actors' field entries to its physics and field objects.
void WireModules(CurGame &game);

// The modules of the game with a link still null, by member name; empty when every module has all
// its siblings.
std::vector<std::string> ModulesMissingLinks(const CurGame &game);
