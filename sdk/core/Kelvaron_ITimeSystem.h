#ifndef KELVARON_ITIMESYSTEM_H
#define KELVARON_ITIMESYSTEM_H

// Logic and render frame rates, the millisecond clock and frame statistics.
// One instance, created by Kelvaron.Init and destroyed by Kelvaron.Quit.
// Every getter returns -1 while the time system is not active.
class Kelvaron_ITimeSystem
{
public:
    Kelvaron_ITimeSystem();
    ~Kelvaron_ITimeSystem();
    Kelvaron_ITimeSystem(const Kelvaron_ITimeSystem&) = delete;
    Kelvaron_ITimeSystem& operator=(const Kelvaron_ITimeSystem&) = delete;

    // mode 0: full reset, both desired rates become 0 (unlimited); mode 1:
    // counters only, rates kept, only when already active; others: nothing.
    void Init(int mode);
    // Desired rendered (capped at 120) and logic (capped at 200) frames per
    // second; 0 is unlimited. Nothing while not active.
    void SetRate(unsigned int rfr, unsigned int lfr);

    int GetDesiredRFR();
    int GetDesiredLFR();
    int GetCurrentRFR();          // frames in the last full second
    int GetCurrentLFR();
    float GetRFR();               // averages since Init
    float GetLFR();
    int GetRenderedFrames();      // totals since Init
    int GetLogicFrames();
    float GetSeconds();           // seconds since Init at the last frame pass
    int GetTime();                // ms since Init at the last frame pass
    int GetTimeNow();             // ms since Init, read at the call
    void Info();                  // timer report in the log

private:
    friend struct MainLoopAccess; // the main loop drives the clock and counters
    void Update();                // end of every frame pass
    void IncRF();
    void IncLF();

    struct TimeState* st_;        // owned
};

extern Kelvaron_ITimeSystem* ITimeSystem;

#endif
