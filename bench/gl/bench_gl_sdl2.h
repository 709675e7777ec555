#ifndef KELVARON_BENCH_GL_SDL2_H
#define KELVARON_BENCH_GL_SDL2_H

// SDL2's renderer as the reference, loaded at run time beside SDL 1.2 (the
// two libraries export the same names, so SDL2 is opened with its own symbol
// scope and reached through the pointers it hands back).
#include <cstdint>
#include <string>
#include <vector>

namespace sdl2peer
{

// Opens SDL2, a w x h window and its OpenGL renderer; false with the reason.
bool Open(int w, int h, std::string* why);
// A w x h sprite from RGBA bytes (tight rows), blended, colour and alpha modulated.
bool MakeSprite(const std::uint8_t* rgba, int w, int h, std::uint8_t alpha, std::uint8_t r, std::uint8_t g,
                std::uint8_t b);
// count quads of the sprite, each turned by its own angle, then waits until
// OpenGL has drawn them.
void DrawQuads(int count, int frame);
// The window's pixels, 4 bytes each.
void ReadBack(std::vector<std::uint8_t>* out);
void Close();

} // namespace sdl2peer

#endif
