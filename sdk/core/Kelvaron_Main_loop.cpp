#include "Kelvaron_Main.h"
#include "Kelvaron_Main_state.h"

struct LoopState
{
    void (*render)(int);   // application's render callback; borrowed
    unsigned char renderNeeded;
};

LoopState* LoopStateCreate() { return new LoopState(); }

void LoopStateDestroy(LoopState* loop) { delete loop; }
