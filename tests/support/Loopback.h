#pragma once

namespace testing_support {

// A listening TCP socket on a free loopback port; its port in `port`. Throws std::runtime_error.
int listenOnLoopback(int& port);

} // namespace testing_support
