/*
 * Moves chunks of bytes from a producing thread to a consuming thread through one mutex-guarded
 * queue, and runs produce and consume as such a pair. push() takes a spare buffer under the lock,
 * copies into it outside the lock and appends it to m_full. pop() hands the previous chunk's
 * buffer back to m_spare before taking the next, so buffers circulate rather than being
 * reallocated. finish() and abandon() set flags that end the waits on either side. pipeline()
 * unwinds the producer with a private Abandoned exception when the consumer stops.
 */
#include "detail/ChunkQueue.h"

#include <thread>

namespace sheet {

// A zero slot count is raised to one, so the queue can always hold at least one chunk.
ChunkQueue::ChunkQueue(std::size_t slots)
    : m_slots(slots == 0 ? 1 : slots) {}

bool ChunkQueue::push(std::string_view chunk) {
    std::string buffer;
    {
        std::unique_lock lock(m_mutex);
        // The producer resumes only at half capacity: with 8 slots, a producer that finds the
        // queue full sleeps until at most 4 chunks remain.
        if (!m_abandoned && m_full.size() >= m_slots) {
            m_producerWaits = true;
            m_roomFreed.wait(lock, [&] { return m_abandoned || m_full.size() <= m_slots / 2; });
            m_producerWaits = false;
        }
        if (m_abandoned)
            return false;
        if (!m_spare.empty()) {
            buffer = std::move(m_spare.back());
            m_spare.pop_back();
        }
    }
    buffer.assign(chunk); // outside the lock: the consumer goes on meanwhile
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        // Checked again because abandon() may have run while the lock was released for the copy;
        // the buffer is then dropped, not queued.
        if (m_abandoned)
            return false;
        m_full.push_back(std::move(buffer));
        wake = m_consumerWaits;
    }
    // The notification is sent after the lock is released, so the woken consumer does not block on
    // the mutex at once.
    if (wake)
        m_chunkAdded.notify_one();
    return true;
}

void ChunkQueue::finish(std::exception_ptr error) {
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
        m_error = std::move(error);
    }
    m_chunkAdded.notify_one();
}

std::optional<std::string_view> ChunkQueue::pop() {
    bool wake = false;
    {
        std::unique_lock lock(m_mutex);
        // The chunk from the last pop() is finished with, since its view is valid only until this
        // call. Its buffer goes to m_spare for push() to reuse. A string with no capacity has no
        // buffer worth keeping.
        if (m_current.capacity() > 0) {
            m_spare.push_back(std::move(m_current));
            m_current = std::string();
        }
        if (m_full.empty() && !m_finished) {
            m_consumerWaits = true;
            m_chunkAdded.wait(lock, [&] { return !m_full.empty() || m_finished; });
            m_consumerWaits = false;
        }
        // This point is reached only once the queue is finished and empty, so every chunk pushed
        // before finish() is delivered before the error is thrown or nothing is returned.
        if (m_full.empty()) {
            if (m_error)
                std::rethrow_exception(m_error);
            return std::nullopt;
        }
        m_current = std::move(m_full.front());
        m_full.pop_front();
        wake = m_producerWaits && m_full.size() <= m_slots / 2;
    }
    if (wake)
        m_roomFreed.notify_one();
    return std::string_view(m_current);
}

void ChunkQueue::abandon() {
    {
        const std::lock_guard lock(m_mutex);
        m_abandoned = true;
        // Queued chunks are discarded. A producer waiting in push() wakes because m_abandoned ends
        // its wait, and its next push() returns false.
        m_full.clear();
    }
    m_roomFreed.notify_one();
}

namespace {
struct Abandoned {};
} // namespace

void pipelineOnThisThread(const std::function<void(const ChunkSink&)>& produce,
                          const ChunkSink& consume) {
    std::exception_ptr consumerError;
    try {
        // The consumer's exception is stored and replaced by Abandoned so that it can unwind
        // through produce. If produce swallows it and gives another chunk, Abandoned is thrown
        // again. Whatever finally leaves produce, the stored consumer error is the one rethrown.
        produce([&](std::string_view chunk) {
            if (consumerError)
                throw Abandoned{};
            try {
                consume(chunk);
            } catch (...) {
                consumerError = std::current_exception();
                throw Abandoned{};
            }
        });
    } catch (...) {
        if (consumerError)
            std::rethrow_exception(consumerError);
        throw;
    }
}

void pipeline(std::size_t slots, const std::function<void(const ChunkSink&)>& produce,
              const ChunkSink& consume) {
#ifdef WTALVERA_SHEET_ONE_THREAD
    (void)slots;
    pipelineOnThisThread(produce, consume);
#else
    ChunkQueue queue(slots);
    std::thread producer([&] {
        try {
            produce([&](std::string_view chunk) {
                if (!queue.push(chunk))
                    throw Abandoned{};
            });
            queue.finish();
        } catch (const Abandoned&) {
        } catch (...) {
            // Abandoned means the consumer stopped first, so nothing is reported. Any other
            // exception reaches the consumer through finish().
            queue.finish(std::current_exception());
        }
    });
    try {
        while (const auto chunk = queue.pop())
            consume(*chunk);
    } catch (...) {
        // The producer must be released and joined before rethrowing, because destroying a
        // joinable std::thread calls std::terminate.
        queue.abandon();
        producer.join();
        throw;
    }
    producer.join();
#endif
}

} // namespace sheet
