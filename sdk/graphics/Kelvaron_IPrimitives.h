#ifndef KELVARON_IPRIMITIVES_H
#define KELVARON_IPRIMITIVES_H

// Pixels, lines, rectangles, colour conversion and pixel collision.
// One instance, created by Kelvaron.Init and destroyed by Kelvaron.Quit.
class Kelvaron_IPrimitives
{
public:
    Kelvaron_IPrimitives();
    ~Kelvaron_IPrimitives();
    Kelvaron_IPrimitives(const Kelvaron_IPrimitives&) = delete;
    Kelvaron_IPrimitives& operator=(const Kelvaron_IPrimitives&) = delete;
};

extern Kelvaron_IPrimitives* IPrimitives;

#endif
