#include "sheet/ChunkQueue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

std::string numbered(int i) { return std::to_string(i) + ";"; }

// Every number of slots, including those that leave no room to run ahead: all chunks arrive,
// in order, and the producer's error comes after the chunks it gave before it.
TEST(Pipeline, HandsOnEveryChunkInOrderThenTheProducersError)
{
    for (const std::size_t slots : {0u, 1u, 2u, 3u, 16u}) {
        std::string expected;
        for (int i = 0; i < 2000; ++i)
            expected += numbered(i);
        std::string received;
        sheet::pipeline(
            slots, [](const sheet::ChunkSink& push) {
                for (int i = 0; i < 2000; ++i)
                    push(numbered(i));
            },
            [&](std::string_view chunk) { received.append(chunk); });
        EXPECT_EQ(received, expected) << slots << " slots";

        received.clear();
        try {
            sheet::pipeline(
                slots, [](const sheet::ChunkSink& push) {
                    for (int i = 0; i < 1200; ++i)
                        push(numbered(i));
                    throw std::runtime_error("producer");
                },
                [&](std::string_view chunk) { received.append(chunk); });
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "producer");
        }
        EXPECT_EQ(received, expected.substr(0, expected.find(numbered(1200)))) << slots << " slots";
    }
}

// The consumer's error ends the producer at its next chunk instead of letting it run to the end.
TEST(Pipeline, TheConsumersErrorStopsTheProducer)
{
    for (const std::size_t slots : {1u, 4u}) {
        int produced = 0;
        try {
            sheet::pipeline(
                slots, [&](const sheet::ChunkSink& push) {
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
        EXPECT_LE(produced, 10 + static_cast<int>(slots) + 2) << slots << " slots";
    }
}

} // namespace
