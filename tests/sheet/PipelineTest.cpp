#include "detail/ChunkQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

std::string numbered(int i) {
    return std::to_string(i) + ";";
}

using Produce = std::function<void(const sheet::ChunkSink&)>;

// Both ways of running a pipeline keep one contract; the slots mean nothing on one thread.
struct Way {
    const char* name;
    void (*run)(std::size_t slots, const Produce& produce, const sheet::ChunkSink& consume);
};
const Way ways[] = {
    {"threads", [](std::size_t slots, const Produce& p,
                   const sheet::ChunkSink& c) { sheet::pipeline(slots, p, c); }},
    {"this thread", [](std::size_t, const Produce& p,
                       const sheet::ChunkSink& c) { sheet::pipelineOnThisThread(p, c); }},
};

// Every number of slots, including those that leave no room to run ahead: all chunks arrive,
// in order, and the producer's error comes after the chunks it gave before it.
TEST(Pipeline, HandsOnEveryChunkInOrderThenTheProducersError) {
    for (const Way& way : ways)
        for (const std::size_t slots : {0u, 1u, 2u, 3u, 16u}) {
            std::string expected;
            for (int i = 0; i < 2000; ++i)
                expected += numbered(i);
            std::string received;
            way.run(
                slots,
                [](const sheet::ChunkSink& push) {
                    for (int i = 0; i < 2000; ++i)
                        push(numbered(i));
                },
                [&](std::string_view chunk) { received.append(chunk); });
            EXPECT_EQ(received, expected) << way.name << ", " << slots << " slots";

            received.clear();
            try {
                way.run(
                    slots,
                    [](const sheet::ChunkSink& push) {
                        for (int i = 0; i < 1200; ++i)
                            push(numbered(i));
                        throw std::runtime_error("producer");
                    },
                    [&](std::string_view chunk) { received.append(chunk); });
                ADD_FAILURE() << "no error";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "producer");
            }
            EXPECT_EQ(received, expected.substr(0, expected.find(numbered(1200))))
                << way.name << ", " << slots << " slots";
        }
}

// The consumer's error ends the producer at its next chunk instead of letting it run to the end.
TEST(Pipeline, TheConsumersErrorStopsTheProducer) {
    for (const Way& way : ways)
        for (const std::size_t slots : {1u, 4u}) {
            int produced = 0;
            try {
                way.run(
                    slots,
                    [&](const sheet::ChunkSink& push) {
                        for (; produced < 1000000; ++produced)
                            push(numbered(produced));
                    },
                    [](std::string_view chunk) {
                        if (chunk == numbered(10))
                            throw std::runtime_error("consumer");
                    });
                ADD_FAILURE() << "no error";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "consumer");
            }
            EXPECT_LE(produced, 10 + static_cast<int>(slots) + 2)
                << way.name << ", " << slots << " slots";
        }
}

// A producer that handles what its sink throws (to hand on what it holds, say) cannot make the
// consumer's error lost: later chunks are not consumed, and the consumer's error is the one told.
TEST(Pipeline, TheConsumersErrorIsToldEvenIfTheProducerGoesOn) {
    for (const Way& way : ways) {
        std::string received;
        try {
            way.run(
                2,
                [](const sheet::ChunkSink& push) {
                    try {
                        for (int i = 0; i < 1000; ++i)
                            push(numbered(i));
                    } catch (...) {
                        push("flushed;");
                    }
                    throw std::runtime_error("producer");
                },
                [&](std::string_view chunk) {
                    if (chunk == numbered(3))
                        throw std::runtime_error("consumer");
                    received.append(chunk);
                });
            ADD_FAILURE() << way.name << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "consumer") << way.name;
        }
        EXPECT_EQ(received, "0;1;2;") << way.name;
    }
}

} // namespace
