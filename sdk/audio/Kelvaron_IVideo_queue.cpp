/*
 * Carries frames between two threads through a ring of preallocated surfaces. Push fills the slot
 * after the waiting frames, while Front lends out the oldest and Pop gives its slot back. Both
 * threads must be finished with the queue before Destroy, which frees the lock along with the
 * slots.
 */
#include "Kelvaron_IVideo_queue.h"

#include <cstring>

namespace kelvaron
{

bool FrameQueue::Create(const SDL_Surface* like)
{
    Destroy();
    lock_ = SDL_CreateMutex();
    if (!lock_ || !like)
        return Destroy(), false;
    const SDL_PixelFormat* f = like->format;
    for (SDL_Surface*& slot : slots_)
    {
        slot = SDL_CreateRGBSurface(SDL_SWSURFACE, like->w, like->h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask,
                                    f->Amask);
        if (!slot)
            return Destroy(), false;
    }
    return true;
}

void FrameQueue::Destroy()
{
    for (SDL_Surface*& slot : slots_)
    {
        SDL_FreeSurface(slot);
        slot = nullptr;
    }
    if (lock_)
        SDL_DestroyMutex(lock_);
    lock_ = nullptr;
    head_ = count_ = 0;
    delivered_ = dropped_ = 0;
}

bool FrameQueue::Push(const SDL_Surface* frame)
{
    delivered_++;
    SDL_mutexP(lock_);
    // With head_ 3 and count_ 2, slots 3 and 0 wait and (3 + 2) % 4 picks slot 1. A Pop during the
    // copy moves both fields but keeps their sum, so the choice holds.
    SDL_Surface* slot = count_ < kSlots ? slots_[(head_ + count_) % kSlots] : nullptr;
    SDL_mutexV(lock_);
    if (!slot || frame->w != slot->w || frame->h != slot->h || frame->pitch != slot->pitch)
    {
        dropped_++;
        return false;
    }
    // The slot is free and only this thread fills slots: no lock for the copy.
    std::memcpy(slot->pixels, frame->pixels, std::size_t(slot->pitch) * std::size_t(slot->h));
    // Counting the frame only after the copy keeps Front from returning a half-written slot.
    SDL_mutexP(lock_);
    count_++;
    SDL_mutexV(lock_);
    return true;
}

SDL_Surface* FrameQueue::Front()
{
    SDL_mutexP(lock_);
    SDL_Surface* slot = count_ > 0 ? slots_[head_] : nullptr;
    SDL_mutexV(lock_);
    return slot;
}

void FrameQueue::Pop()
{
    SDL_mutexP(lock_);
    if (count_ > 0)
    {
        head_ = (head_ + 1) % kSlots;
        count_--;
    }
    SDL_mutexV(lock_);
}

int FrameQueue::Pending()
{
    SDL_mutexP(lock_);
    int n = count_;
    SDL_mutexV(lock_);
    return n;
}

} // namespace kelvaron
