#ifndef KELVARON_INTERNAL_QUIT_SIGNALS_H
#define KELVARON_INTERNAL_QUIT_SIGNALS_H

// SIGINT and SIGTERM as SDL_QUIT events, delivered from a thread instead of
// from the signal handler.
//
// SDL 1.2 pushes the quit event from inside its own handler. Pushing takes
// the event queue's mutex; when the signal lands while the interrupted thread
// holds that mutex (it is polling events, which a game's main loop does most
// of the time), the process deadlocks. Our handler only writes one byte to a
// pipe; a thread reading the pipe pushes the event the ordinary way.
namespace kelvaron
{

// Before SDL_Init: notes which of the two signals have their default action
// (SDL installs its handler only on those).
void QuitSignalsNote();
// After SDL_Init: takes over each noted signal that SDL gave a handler (a
// handler the application set itself, or an ignored signal, is left alone).
void QuitSignalsTake();
// Before SDL_Quit: the default actions again, the thread joined.
void QuitSignalsRelease();

} // namespace kelvaron

#endif
