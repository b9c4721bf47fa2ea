#include "sound/core/ClipDecodeAhead.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <system_error>

namespace hx {

unsigned DecodeThreadsForThisMachine() {
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware <= 1 ? 0 : std::min(hardware - 1, kMaxDecodeThreads);
}

ClipDecodeAhead::ClipDecodeAhead(unsigned threads) : m_threadCount(threads) {}

ClipDecodeAhead::~ClipDecodeAhead() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_open.notify_all();
    m_work.notify_all();
    for (std::thread& thread : m_threads) thread.join();
}

void ClipDecodeAhead::Queue(const std::string& fullPath) {
    if (!m_byPath.try_emplace(fullPath, m_jobs.size()).second) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.emplace_back().path = fullPath;
    }
    m_open.notify_one();
}

void ClipDecodeAhead::Start() {
    if (!m_threads.empty() || m_jobs.size() < 2 || m_threadCount == 0) return;
    audio::PrepareFileReaders();  // before the opener opens a file
    try {
        m_threads.emplace_back([this] { OpenFiles(); });
        while (m_threads.size() < m_threadCount) m_threads.emplace_back([this] { DecodeFiles(); });
    } catch (const std::system_error&) {
        // Fewer workers, or none: the loading thread loads what they leave.
    }
}

// In queue order, a few files ahead of the decoders. A file that does not
// open is left to the loading thread, which opens it again at its reference
// and so prints the audio library's message where a load without workers
// prints it.
void ClipDecodeAhead::OpenFiles() {
    const std::size_t decoders = m_threadCount > 1 ? m_threadCount - 1 : 1;
    const std::size_t window = kOpenedPerDecoder * decoders;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        auto nextQueued = [this] {
            while (m_nextToOpen < m_jobs.size() && m_jobs[m_nextToOpen].state != State::Queued)
                ++m_nextToOpen;
            return m_nextToOpen < m_jobs.size();
        };
        m_open.wait(lock, [&] { return m_stop || (m_opened < window && nextQueued()); });
        if (m_stop) return;
        Job& job = m_jobs[m_nextToOpen++];
        job.state = State::Opening;
        lock.unlock();
        std::unique_ptr<audio::ClipFile> file;
        bool opened = false;
        try {
            file = std::make_unique<audio::ClipFile>();
            std::unique_lock<std::mutex> audioErrors = AudioErrorsLock();
            audio::QuietAudioErrors quiet;
            opened = file->Open(job.path);
        } catch (...) {
            opened = false;  // out of memory: the loading thread tries it again
        }
        if (!opened) file.reset();
        lock.lock();
        if (opened) {
            job.file = std::move(file);
            job.state = State::Opened;
            ++m_opened;
            m_work.notify_one();
        } else {
            job.state = State::Done;
        }
        m_done.notify_all();
    }
}

void ClipDecodeAhead::Decode(Job& job, std::unique_lock<std::mutex>& lock, bool fromWorker) {
    job.state = State::Decoding;
    --m_opened;
    m_open.notify_one();
    lock.unlock();
    bool ok = false;
    try {
        ok = job.file->Decode(job.decoded);
    } catch (...) {
        ok = false;  // out of memory: the loading thread tries it again
    }
    if (!ok) job.decoded = audio::DecodedSamples();
    job.file.reset();
    lock.lock();
    job.decodedOk = ok;
    job.state = State::Done;
    if (fromWorker) m_readyBytes += job.decoded.samples.size() * sizeof(std::int16_t);
}

void ClipDecodeAhead::DecodeFiles() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // The next opened file in queue order; one not opened yet waits.
        auto nextOpened = [this] {
            while (m_nextToDecode < m_jobs.size()) {
                const State state = m_jobs[m_nextToDecode].state;
                if (state == State::Opened) return true;
                if (state == State::Queued || state == State::Opening) return false;
                ++m_nextToDecode;
            }
            return false;
        };
        m_work.wait(lock, [&] { return m_stop || (m_readyBytes < kDecodeAheadBytes && nextOpened()); });
        if (m_stop) return;
        Decode(m_jobs[m_nextToDecode++], lock, true);
        m_done.notify_all();
    }
}

bool ClipDecodeAhead::Take(const std::string& fullPath, audio::DecodedSamples& out) {
    auto it = m_byPath.find(fullPath);
    if (it == m_byPath.end()) return false;
    Job& job = m_jobs[it->second];
    if (job.taken) return false;
    job.taken = true;

    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (job.state == State::Queued) {
            job.state = State::Done;  // not opened yet: the caller loads it
            return false;
        }
        if (job.state == State::Opened) {
            Decode(job, lock, false);  // no decoder has begun it: decoding here beats waiting
            break;
        }
        if (job.state == State::Done) {
            const std::size_t bytes = job.decoded.samples.size() * sizeof(std::int16_t);
            m_readyBytes -= bytes;
            if (bytes) m_work.notify_all();
            break;
        }
        m_done.wait(lock);  // being opened or decoded
    }
    if (!job.decodedOk) return false;
    out = std::move(job.decoded);
    job.decoded = audio::DecodedSamples();
    return true;
}

}  // namespace hx
