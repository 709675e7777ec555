#ifndef KELVARON_MAIN_INPUT_H
#define KELVARON_MAIN_INPUT_H

// Input recording and replay as the main loop sees it. Private to the core:
// each hook is a single call at its place in Kelvaron_Main_loop.cpp and does
// nothing (or passes the live value through) while no session runs.
#include <SDL.h>

class Kelvaron_Main;
struct InputSession;

InputSession* InputSessionCreate();
void InputSessionDestroy(InputSession* session);   // a recording still open stays cut off

namespace kelvaron
{

// Update's event source: SDL's queue (its events recorded while recording),
// or the replayed frame's events (live input dropped, a real quit still
// delivered). 1 when ev holds an event.
int InputPoll(Kelvaron_Main& k, SDL_Event* ev);

// At each logic step: starts a session on its first logic frame and closes
// the previous frame; while a session runs, puts the state the delivered
// events built into the mouse fields and *keys and returns 1, else returns 0
// and the caller takes the live state (a session never reads it after its
// first frame). keyRepeat (300 entries) starts afresh when a session starts
// or ends.
int InputLogicStep(Kelvaron_Main& k, Uint8** keys, int* keyRepeat);

// Logic pacing while replaying: exactly one logic frame per recorded frame,
// at the recorded rate or at once; the accumulator keeps whole frames.
void InputPaceLogic(Kelvaron_Main& k, int logicState, float* acc, float* due, int* pending);

// Render pacing while replaying: 1 when a render pass is due in logic time,
// 0 when not, -1 when not replaying (live pacing decides).
int InputPaceRender(Kelvaron_Main& k, int rfr);

// GetKeyPressed's clock (ms) and modifiers: logic time and the recorded
// modifiers while a session runs, else the live values given.
int InputTicks(Kelvaron_Main& k, int liveTicks);
int InputModifiers(Kelvaron_Main& k, int liveModifiers);

// Has a recording's writer thread look for frames to give to the file now
// rather than at its next look (it looks every 100 ms). For a benchmark that
// runs many seconds of logic time in a moment of wall time and gives the
// writer, between them, the turn a real program's pace would give it.
void InputWriterNudge(Kelvaron_Main& k);

// Quit: a recording is closed, a replay ends.
void InputShutdown(Kelvaron_Main& k);

} // namespace kelvaron

#endif
