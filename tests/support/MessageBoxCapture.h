// Message-box capture for tests: while the object lives, every message box is recorded
// instead of shown and answered with its default answer (or a chosen one).
#pragma once

#include "foundation/MessageBox.h"

#include <optional>
#include <string>
#include <vector>

namespace sv::test {

class MessageBoxCapture {
public:
    MessageBoxCapture();
    ~MessageBoxCapture();
    MessageBoxCapture(const MessageBoxCapture&) = delete;
    MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;

    // The boxes shown so far, oldest first.
    const std::vector<MessageBoxRequest>& Requests() const { return requests_; }
    // Their texts.
    std::vector<std::string> Texts() const;
    void Clear() { requests_.clear(); }
    // Answers every following box with `answer` (std::nullopt: its default answer again).
    void AnswerWith(std::optional<MsgAnswer> answer) { answer_ = answer; }

private:
    std::vector<MessageBoxRequest> requests_;
    std::optional<MsgAnswer> answer_;
    MessageBoxHandler previous_;
};

}  // namespace sv::test
