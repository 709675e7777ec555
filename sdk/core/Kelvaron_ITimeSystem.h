#ifndef KELVARON_ITIMESYSTEM_H
#define KELVARON_ITIMESYSTEM_H

// Logic and render frame rates, the millisecond clock and frame statistics.
// One instance, created by Kelvaron.Init and destroyed by Kelvaron.Quit.
class Kelvaron_ITimeSystem
{
public:
    Kelvaron_ITimeSystem();
    ~Kelvaron_ITimeSystem();
    Kelvaron_ITimeSystem(const Kelvaron_ITimeSystem&) = delete;
    Kelvaron_ITimeSystem& operator=(const Kelvaron_ITimeSystem&) = delete;
};

extern Kelvaron_ITimeSystem* ITimeSystem;

#endif
