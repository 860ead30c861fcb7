/*
 * Passes string chunks from a producer to a consumer through at most m_slots filled buffers. Push
 * blocks while all of them are full, pop blocks until one is filled or finish has run, and abandon
 * frees a waiting producer. Spent buffers are kept as spares for push, so their capacity is
 * reused.
 */
#include "sheet/ChunkQueue.h"

namespace sheet {

// Zero slots would leave push waiting for ever, so zero becomes one.
ChunkQueue::ChunkQueue(std::size_t slots)
    : m_slots(slots == 0 ? 1 : slots)
{
}

bool ChunkQueue::push(std::string_view chunk)
{
    std::string buffer;
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_abandoned || m_full.size() < m_slots; });
        if (m_abandoned)
            return false;
        if (!m_spare.empty()) {
            buffer = std::move(m_spare.back());
            m_spare.pop_back();
        }
    }
    buffer.assign(chunk); // outside the lock: the consumer goes on meanwhile
    {
        const std::lock_guard lock(m_mutex);
        // abandon may have run while the chunk was being copied.
        if (m_abandoned)
            return false;
        m_full.push_back(std::move(buffer));
    }
    m_changed.notify_all();
    return true;
}

void ChunkQueue::finish(std::exception_ptr error)
{
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
        m_error = std::move(error);
    }
    m_changed.notify_all();
}

std::optional<std::string_view> ChunkQueue::pop()
{
    {
        std::unique_lock lock(m_mutex);
        // The view handed out by the last pop ends here: its buffer goes to the spares for push to
        // reuse.
        if (m_current.capacity() > 0) {
            m_spare.push_back(std::move(m_current));
            m_current = std::string();
        }
        m_changed.wait(lock, [&] { return !m_full.empty() || m_finished; });
        // A stored error is rethrown only after every filled chunk has been consumed.
        if (m_full.empty()) {
            if (m_error)
                std::rethrow_exception(m_error);
            return std::nullopt;
        }
        m_current = std::move(m_full.front());
        m_full.pop_front();
    }
    m_changed.notify_all();
    return std::string_view(m_current);
}

void ChunkQueue::abandon()
{
    {
        const std::lock_guard lock(m_mutex);
        m_abandoned = true;
        m_full.clear();
    }
    m_changed.notify_all();
}

} // namespace sheet
