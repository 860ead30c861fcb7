#pragma once

namespace db {

// Waits until the socket can be read, or written too when `writing`, for at most `timeoutMs`
// milliseconds; a signal does not cut the wait short. False when the time ran out; true otherwise,
// a failed wait included (the next read or write on the socket then says what failed).
bool waitForSocket(int socket, bool writing, int timeoutMs);

} // namespace db
