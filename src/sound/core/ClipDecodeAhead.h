// Decoding the clip files of a script load on worker threads, ahead of the
// definitions that name them. The loading thread queues the files in the
// order of their first reference and takes each file's samples when the
// definitions reach it, decoding queued files itself while it waits for one;
// workers open and decode the queued files, and make their buffers when that
// cannot print, and touch nothing else but the audio library's error stream,
// under AudioErrorsLock, while it discards what they would print. Whatever is printed and cached is
// decided on the loading thread in reference order: a file a worker could
// not load is loaded again there, printing what a load without workers
// prints.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "audio/ClipDecoder.h"

namespace hx {

// Workers beside the loading thread at most (a bound on threads for very
// large machines, not a limit on decoding), and how far they may run ahead
// in decoded samples not yet taken.
inline constexpr unsigned kMaxDecodeThreads = 63;
inline constexpr std::size_t kDecodeAheadBytes = 64u << 20;
// One worker for each this many bytes of queued files: starting and joining
// a thread costs more than decoding a few small files on the loading thread
// (a reload queues only the files that failed before, mostly tiny or absent).
inline constexpr std::uint64_t kQueuedBytesPerWorker = 16u << 10;

// What a worker made of a file: its samples, or the buffer made from them
// (then the samples are gone) where making it could print nothing.
struct AheadClip {
    audio::DecodedSamples decoded;
    std::optional<audio::SampleBuffer> buffer;  // none made yet: a buffer holds the device open
};

// Workers for this process: one fewer than the processors it may run on, at
// most kMaxDecodeThreads; 0 on a single one.
unsigned DecodeThreadsForThisMachine();

class ClipDecodeAhead {
public:
    explicit ClipDecodeAhead(unsigned threads);
    ~ClipDecodeAhead();
    ClipDecodeAhead(const ClipDecodeAhead&) = delete;
    ClipDecodeAhead& operator=(const ClipDecodeAhead&) = delete;

    // Queues a full path unless it was queued before, or it is not a regular
    // file (the caller's own load fails on it at once). Loading thread only,
    // as is everything below.
    void Queue(const std::string& fullPath);
    // Once more than one file is queued, starts workers up to one for each
    // kQueuedBytesPerWorker queued, no more than files queued or the count
    // this was made with.
    void Start();
    unsigned Workers() const { return static_cast<unsigned>(m_threads.size()); }

    // The first time a queued path is asked for: true with its samples (or
    // their buffer), decoded here when no one has begun it, and other files
    // no one has begun decoded here while a worker finishes it. False
    // otherwise (not queued, asked for before, or it did not open, decode or
    // fit in memory): the caller then loads the file itself, printing what it
    // prints.
    bool Take(const std::string& fullPath, AheadClip& out);

    // Held by every thread of the load around the audio library's calls that
    // may write its error stream, while workers run.
    std::unique_lock<std::mutex> AudioErrorsLock() {
        return std::unique_lock<std::mutex>(m_audioErrors);
    }

private:
    enum class State { Queued, Decoding, Done };
    struct Job {
        std::string path;
        AheadClip clip;  // the worker's until Done
        State state = State::Queued;
        bool decodedOk = false;
        bool taken = false;  // loading thread only
    };

    void Work();
    bool MayBeginNext();
    void DecodeNext(std::unique_lock<std::mutex>& lock);
    void Decode(Job& job, std::unique_lock<std::mutex>& lock);
    bool Load(Job& job);

    const unsigned m_threadCount;
    std::vector<std::thread> m_threads;
    // Loading thread only: each path asked to queue, with its job (kNotQueued
    // for a path that is not a regular file), and the bytes of the files queued.
    static constexpr std::size_t kNotQueued = static_cast<std::size_t>(-1);
    std::unordered_map<std::string, std::size_t> m_byPath;
    std::uint64_t m_queuedBytes = 0;
    std::mutex m_audioErrors;

    // Guarded by m_mutex: the job list (appended by the loading thread), the
    // states, what a worker looks at next, the bytes decoded and not taken.
    std::mutex m_mutex;
    std::condition_variable m_work;  // a file queued, bytes taken, or stop
    std::condition_variable m_done;  // a file decoded
    std::deque<Job> m_jobs;          // references stay valid as it grows
    std::size_t m_nextForWorker = 0;
    std::size_t m_readyBytes = 0;
    bool m_stop = false;
};

}  // namespace hx
