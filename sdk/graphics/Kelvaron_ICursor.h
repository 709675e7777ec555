#ifndef KELVARON_ICURSOR_H
#define KELVARON_ICURSOR_H

// Software cursors drawn over every frame.
// One instance, created by Kelvaron.Init and destroyed by Kelvaron.Quit.
class Kelvaron_ICursor
{
public:
    Kelvaron_ICursor();
    ~Kelvaron_ICursor();
    Kelvaron_ICursor(const Kelvaron_ICursor&) = delete;
    Kelvaron_ICursor& operator=(const Kelvaron_ICursor&) = delete;
};

extern Kelvaron_ICursor* ICursor;

#endif
