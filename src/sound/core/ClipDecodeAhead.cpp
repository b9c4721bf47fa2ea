#include "sound/core/ClipDecodeAhead.h"

#include <algorithm>
#include <memory>
#include <exception>

#include "audio/Device.h"
#include "platform/Platform.h"

namespace hx {

// Asked once: the C library reads the count from the system's files on every
// call, which cost a script load more than its parse of a small script.
unsigned DecodeThreadsForThisMachine() {
    static const unsigned threads = [] {
        const unsigned usable = platform::UsableProcessors();
        return usable <= 1 ? 0 : std::min(usable - 1, kMaxDecodeThreads);
    }();
    return threads;
}

ClipDecodeAhead::ClipDecodeAhead(unsigned threads) : m_threadCount(threads) {}

ClipDecodeAhead::~ClipDecodeAhead() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_work.notify_all();
    for (std::thread& thread : m_threads) thread.join();
    // What the workers' decoding arrays took stays with their heaps otherwise:
    // the load's steady memory would be that much above its samples.
    if (!m_threads.empty()) platform::ReturnFreeMemory();
}

void ClipDecodeAhead::Queue(const std::string& fullPath) {
    auto [it, added] = m_byPath.try_emplace(fullPath, kNotQueued);
    if (!added) return;
    std::uint64_t size = 0;
    if (!platform::RegularFileSize(fullPath.c_str(), size)) return;
    it->second = m_jobs.size();
    m_queuedBytes += size;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.emplace_back().path = fullPath;
    }
    m_work.notify_one();
}

void ClipDecodeAhead::Start() {
    if (m_jobs.size() < 2) return;
    const std::uint64_t byBytes = m_queuedBytes / kQueuedBytesPerWorker;
    const std::size_t wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>({m_threadCount, m_jobs.size(), byBytes}));
    if (m_threads.size() >= wanted) return;
    if (m_threads.empty()) audio::PrepareFileReaders();  // before any worker opens a file
    try {
        while (m_threads.size() < wanted) m_threads.emplace_back([this] { Work(); });
    } catch (const std::exception&) {  // no thread, or no memory for one
        // Fewer workers, or none: the loading thread loads what they leave.
    }
}

// Opening is where the audio library prints; a worker's open prints nothing,
// and the loading thread's own load of a failed file prints it in order.
bool ClipDecodeAhead::Load(Job& job) {
    audio::ClipFile file;
    bool opened = false;
    {
        std::unique_lock<std::mutex> lock = AudioErrorsLock();
        audio::QuietAudioErrors quiet;
        opened = file.Open(job.path);
    }
    if (!opened || !file.Decode(job.clip.decoded)) return false;
    // OpenAL takes buffers from any thread: the copy into it is made here,
    // and the decoded array freed at once, when that prints nothing.
    if (audio::MakesBufferQuietly(job.clip.decoded, audio::DeviceIsOpen())) {
        audio::SampleBuffer made;
        if (audio::MakeSampleBuffer(job.clip.decoded, made)) {
            job.clip.buffer = std::move(made);
            job.clip.decoded.samples = std::vector<std::int16_t>();
        }
    }
    return true;
}

// Whether a file no one has begun waits, in queue order, and room is left
// for its samples; m_mutex held.
bool ClipDecodeAhead::MayBeginNext() {
    while (m_nextForWorker < m_jobs.size() && m_jobs[m_nextForWorker].state != State::Queued) ++m_nextForWorker;
    return m_readyBytes < kDecodeAheadBytes && m_nextForWorker < m_jobs.size();
}

// Decodes that file, with m_mutex released meanwhile.
void ClipDecodeAhead::DecodeNext(std::unique_lock<std::mutex>& lock) { Decode(m_jobs[m_nextForWorker++], lock); }

void ClipDecodeAhead::Decode(Job& job, std::unique_lock<std::mutex>& lock) {
    job.state = State::Decoding;
    lock.unlock();
    bool ok = false;
    try {
        ok = Load(job);
    } catch (...) {
        ok = false;  // out of memory: the loading thread tries it again
    }
    if (!ok) job.clip = AheadClip();
    lock.lock();
    job.decodedOk = ok;
    job.state = State::Done;
    m_readyBytes += job.clip.decoded.samples.size() * sizeof(std::int16_t);
    m_done.notify_all();
}

void ClipDecodeAhead::Work() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [&] { return m_stop || MayBeginNext(); });
        if (m_stop) return;
        DecodeNext(lock);
    }
}

bool ClipDecodeAhead::Take(const std::string& fullPath, AheadClip& out) {
    auto it = m_byPath.find(fullPath);
    if (it == m_byPath.end() || it->second == kNotQueued) return false;
    Job& job = m_jobs[it->second];
    if (job.taken) return false;
    job.taken = true;

    std::unique_lock<std::mutex> lock(m_mutex);
    if (job.state == State::Queued) Decode(job, lock);  // no one has begun it

    // Rather than wait for the worker on it, decode a file no one has begun:
    // on two cores the loading thread is half the decoding.
    while (job.state != State::Done) {
        if (MayBeginNext())
            DecodeNext(lock);
        else
            m_done.wait(lock);
    }
    const std::size_t bytes = job.clip.decoded.samples.size() * sizeof(std::int16_t);
    m_readyBytes -= bytes;
    if (bytes) m_work.notify_all();
    if (!job.decodedOk) return false;
    out = std::move(job.clip);
    job.clip = AheadClip();
    return true;
}

}  // namespace hx
