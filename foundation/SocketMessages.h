// Messages between this process and a child it made, over a stream socket: whole byte runs, and
// framed texts (a 32-bit length, then the text).
#pragma once

#include <cstddef>
#include <string>

namespace sv {

// Writes or reads exactly `size` bytes; false when the peer is gone.
bool WriteAll(int fd, const void* data, std::size_t size);
bool ReadExactly(int fd, void* data, std::size_t size);

// One framed message. WriteFrame: false when the peer is gone.
bool WriteFrame(int fd, const std::string& text);
// ReadFrame: the next message, waiting at most timeoutMs for what of it has not come (negative: no
// limit; what has come is read however late); one longer than maxBytes is not read (Closed: the
// stream cannot be followed further).
enum class FrameResult { Ok, Closed, TimedOut };
inline constexpr std::size_t kMaxFrameBytes = std::size_t{1} << 30;
FrameResult ReadFrame(int fd, std::string& text, int timeoutMs, std::size_t maxBytes = kMaxFrameBytes);

}  // namespace sv
