// Decoding the clip files of a script load on worker threads, ahead of the
// definitions that name them. The loading thread queues the files in the
// order of their first reference and takes each file's samples when the
// definitions reach it. One worker opens the queued files in that order (the
// audio library prints while it opens, and there is one error stream: the
// opener holds AudioErrorsLock and discards what it would print); the others
// decode the opened files, which prints nothing. Workers touch nothing else. Whatever is printed and cached is
// decided on the loading thread in reference order: a file a worker could
// not load is loaded again there, printing what a load without workers
// prints.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "audio/ClipDecoder.h"

namespace hx {

// Workers beside the loading thread at most (one opens, the others decode;
// opening takes a third of the time of decoding), and how far they may run
// ahead: files opened and not yet being decoded per decoder (each holds a
// descriptor and a decoder), and decoded samples not yet taken.
inline constexpr unsigned kMaxDecodeThreads = 4;
inline constexpr std::size_t kOpenedPerDecoder = 2;
inline constexpr std::size_t kDecodeAheadBytes = 64u << 20;

// Workers for this machine: one fewer than its hardware threads, at most
// kMaxDecodeThreads; 0 on a single core.
unsigned DecodeThreadsForThisMachine();

class ClipDecodeAhead {
public:
    explicit ClipDecodeAhead(unsigned threads);
    ~ClipDecodeAhead();
    ClipDecodeAhead(const ClipDecodeAhead&) = delete;
    ClipDecodeAhead& operator=(const ClipDecodeAhead&) = delete;

    // Queues a full path unless it was queued before. Loading thread only, as
    // is everything below.
    void Queue(const std::string& fullPath);
    // Starts the workers once more than one file is queued.
    void Start();

    // The first time a queued path is asked for: true with its samples,
    // waiting for the worker that decodes them. False otherwise (not queued,
    // asked for before, not begun by a worker, or it did not open or decode):
    // the caller then loads the file itself.
    bool Take(const std::string& fullPath, audio::DecodedSamples& out);

    // Held by every thread of the load around the audio library's calls that
    // may write its error stream, while workers run.
    std::unique_lock<std::mutex> AudioErrorsLock() {
        return std::unique_lock<std::mutex>(m_audioErrors);
    }

private:
    enum class State { Queued, Opening, Opened, Decoding, Done };
    struct Job {
        std::string path;
        std::unique_ptr<audio::ClipFile> file;  // from Opened until decoded
        audio::DecodedSamples decoded;          // the decoder's until Done
        State state = State::Queued;
        bool decodedOk = false;
        bool taken = false;  // loading thread only
    };

    void OpenFiles();
    void DecodeFiles();
    // Decodes an opened job on this thread (the lock held on entry and exit).
    void Decode(Job& job, std::unique_lock<std::mutex>& lock, bool fromWorker);

    const unsigned m_threadCount;
    std::vector<std::thread> m_threads;
    std::unordered_map<std::string, std::size_t> m_byPath;  // loading thread only
    std::mutex m_audioErrors;

    // Guarded by m_mutex: the job list (appended by the loading thread), the
    // states, what a worker looks at next, the bytes decoded and not taken.
    std::mutex m_mutex;
    std::condition_variable m_open;  // a file queued or taken for decoding, or stop
    std::condition_variable m_work;  // a file opened, bytes taken, or stop
    std::condition_variable m_done;  // a file opened or decoded
    std::deque<Job> m_jobs;          // references stay valid as it grows
    std::size_t m_nextToOpen = 0;
    std::size_t m_nextToDecode = 0;
    std::size_t m_opened = 0;  // Opened, waiting for a decoder
    std::size_t m_readyBytes = 0;
    bool m_stop = false;
};

}  // namespace hx
