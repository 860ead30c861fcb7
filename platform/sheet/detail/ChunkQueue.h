#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sheet {

// Hands chunks of bytes from one producing thread to one consuming thread. It holds at most
// `slots` chunks, so the producer runs that far ahead of the consumer and no further, and it
// reuses their buffers. Either side can end the exchange: the producer with finish() (with its
// error, which the consumer then receives), the consumer with abandon().
class ChunkQueue {
public:
    explicit ChunkQueue(std::size_t slots);

    // Producer: copies the chunk in, waiting while every slot is taken. False once the consumer
    // has abandoned the exchange: the producer should stop.
    bool push(std::string_view chunk);
    // Producer: no more chunks; with an error, the consumer's next pop() throws it.
    void finish(std::exception_ptr error = nullptr);

    // Consumer: the next chunk, valid until the next call; nothing once the producer has finished.
    // Throws the producer's error in its place among the chunks.
    std::optional<std::string_view> pop();
    // Consumer: no more chunks are wanted; a waiting producer is released.
    void abandon();

private:
    const std::size_t m_slots;
    std::mutex m_mutex;
    // Each side is woken only when it waits and there is reason to go on: the producer once half
    // the slots are free again, so that the two trade batches of chunks rather than every chunk.
    std::condition_variable m_roomFreed;
    std::condition_variable m_chunkAdded;
    bool m_producerWaits = false;
    bool m_consumerWaits = false;
    std::deque<std::string> m_full;
    std::vector<std::string> m_spare;
    std::string m_current; // the consumer's chunk
    bool m_finished = false;
    bool m_abandoned = false;
    std::exception_ptr m_error;
};

using ChunkSink = std::function<void(std::string_view)>;

// Runs `produce` on a thread of its own, handing each chunk it gives its sink to `consume` on
// this thread, at most `slots` chunks ahead. An error of `produce` reaches this thread after the
// chunks it gave before; an error of `consume` stops `produce` at its next chunk. Returns, or
// throws the error, once both sides are done.
// Built with WTALVERA_SHEET_ONE_THREAD (the fuzzing build, whose runs must not depend on how
// threads meet), it runs as pipelineOnThisThread() does.
void pipeline(std::size_t slots, const std::function<void(const ChunkSink&)>& produce,
              const ChunkSink& consume);

// pipeline()'s contract on the calling thread: each chunk is consumed as soon as it is produced.
// An error of `consume` is the one thrown, even if `produce` goes on to give chunks or fail.
void pipelineOnThisThread(const std::function<void(const ChunkSink&)>& produce,
                          const ChunkSink& consume);

} // namespace sheet
