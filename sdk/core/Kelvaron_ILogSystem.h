#ifndef KELVARON_ILOGSYSTEM_H
#define KELVARON_ILOGSYSTEM_H

// The SDK's single message channel: a text file, standard output and the
// in-game console, filtered by level, plus a small section profiler.
// One global object, ILogSystem, lives as long as the library is loaded.
class Kelvaron_ILogSystem
{
public:
    Kelvaron_ILogSystem();
    ~Kelvaron_ILogSystem();
    Kelvaron_ILogSystem(const Kelvaron_ILogSystem&) = delete;
    Kelvaron_ILogSystem& operator=(const Kelvaron_ILogSystem&) = delete;

    // outputs: 0x02 new file, 0x04 append to file, 0x08 standard output,
    // 0x10 console. level 0..5 (clamped). Writes the framed header to the file.
    void Init(const char* fileName, signed char outputs, signed char level, const char* title,
              const char* text1 = 0, const char* text2 = 0, const char* text3 = 0);
    // printf-style; the text carries its own line breaks. Thread-safe.
    void Msg(signed char level, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;
    void Halt();                 // active -> halted
    void Resume();               // halted -> active
    unsigned char GetState();    // 0 inactive, 1 active, 2 halted
    void ShowTime(signed char on);

    void ProfileBegin(const char* name);
    void ProfileEnd(const char* name);
    void ProfileShow();          // prints the table and starts a new period

private:
    struct LogState* st_;        // owned
};

extern Kelvaron_ILogSystem ILogSystem;

#endif
