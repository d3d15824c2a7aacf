/*
 * Swaps in a recording handler for the object's lifetime; the destructor hands back what
 * SetMessageBoxHandler returned at construction, so nested captures must end in reverse order.
 */
#include "tests/support/MessageBoxCapture.h"

namespace sv::test {

MessageBoxCapture::MessageBoxCapture() {
    previous_ = SetMessageBoxHandler([this](const MessageBoxRequest& request) {
        requests_.push_back(request);
        return answer_.value_or(request.defaultAnswer);
    });
}

MessageBoxCapture::~MessageBoxCapture() {
    SetMessageBoxHandler(previous_);
}

std::vector<std::string> MessageBoxCapture::Texts() const {
    std::vector<std::string> texts;
    for (const MessageBoxRequest& request : requests_) texts.push_back(request.text);
    return texts;
}

}  // namespace sv::test
