#ifndef KELVARON_IVIDEO_QUEUE_H
#define KELVARON_IVIDEO_QUEUE_H

// Decoded video frames on their way from smpeg's thread to the caller's.
// smpeg's thread copies each new frame into a free slot; the caller's thread
// draws the oldest one and then frees its slot, so a slow pass of the caller's
// thread (an effect, its callback, the scheduler) delays frames instead of
// merging them. A frame that finds every slot taken is dropped and counted.
// Never installed.
#include <SDL.h>

#include <atomic>

namespace kelvaron
{

class FrameQueue
{
public:
    static constexpr int kSlots = 4;

    FrameQueue() = default;
    ~FrameQueue() { Destroy(); }
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;

    // Slots shaped like `like` (size and pixel format); false when one cannot be made.
    bool Create(const SDL_Surface* like);
    void Destroy();
    // smpeg's thread: copies frame (shaped like the slots) into the next free
    // slot; false when every slot is taken and the frame is dropped.
    bool Push(const SDL_Surface* frame);
    // Caller's thread: the oldest frame not yet drawn, or null. The slot stays
    // taken until Pop, so the frame can be read meanwhile.
    SDL_Surface* Front();
    void Pop();
    int Pending();
    int Delivered() const { return delivered_; }   // frames given to Push
    int Dropped() const { return dropped_; }       // of those, found the queue full

private:
    SDL_Surface* slots_[kSlots] = {};   // owned
    SDL_mutex* lock_ = nullptr;         // owned; guards head_ and count_
    int head_ = 0;                      // slot of the oldest frame
    int count_ = 0;                     // frames waiting, the one being drawn included
    std::atomic<int> delivered_{0};
    std::atomic<int> dropped_{0};
};

// Frames of the last PlayMPEG: delivered by smpeg, drawn, and dropped because
// the queue was full. The caller's only view of smpeg's deliveries.
struct VideoFrameCounts
{
    int delivered;
    int shown;
    int dropped;
};
VideoFrameCounts LastVideoFrames();

} // namespace kelvaron

#endif
