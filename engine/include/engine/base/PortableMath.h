// PortableMath: the few transcendental functions the engine and the game compute with, of our
// own, so that a game gives the same bits on every machine and in the browser.
//
// The C libraries differ in the last bit of sinf, cosf, atan2f and hypotf for about one
// argument in a hundred (glibc and the browser's musl, and glibc's own FMA and plain builds),
// which is enough for a replay of a phone's game to part from it on the desktop. These are
// evaluated in double precision with additions, multiplications, divisions and square roots
// only (exact in IEEE arithmetic everywhere), then rounded once to float: nearly always the
// correctly rounded result.
#pragma once

namespace engine::math {

float sin(float x);
float cos(float x);
float atan2(float y, float x);
float pow(float x, float y);
float hypot(float x, float y);

// Recordings made before the game computed with these functions replay with the C library's
// (the arithmetic they were made with). The runner chooses before the game starts; off by
// default.
void useCLibraryFunctions(bool use);
bool usesCLibraryFunctions();

}  // namespace engine::math
