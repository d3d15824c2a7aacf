// A model's change event: the listeners it calls in the order they were added. A listener added
// for good stays as long as the model; one added through Subscribe stays as long as the
// subscription it returns, so a view that keeps the subscription takes its listener along when
// it goes. One thread, like the models that own it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace sv {

class ChangeListeners {
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<std::function<void()>> call;
    };
    using Entries = std::vector<Entry>;

public:
    // Removes its listener when destroyed (or reset); does nothing once the event is gone.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept { *this = std::move(other); }
        Subscription& operator=(Subscription&& other) noexcept {
            if (this != &other) {
                Reset();
                entries_ = std::move(other.entries_);
                id_ = std::exchange(other.id_, 0);
            }
            return *this;
        }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { Reset(); }

        void Reset() {
            if (const std::shared_ptr<Entries> entries = entries_.lock()) {
                std::erase_if(*entries, [this](const Entry& e) { return e.id == id_; });
            }
            entries_.reset();
            id_ = 0;
        }

    private:
        friend class ChangeListeners;
        Subscription(std::weak_ptr<Entries> entries, std::uint64_t id) : entries_(std::move(entries)), id_(id) {}

        std::weak_ptr<Entries> entries_;
        std::uint64_t id_ = 0;
    };

    ChangeListeners() = default;
    ChangeListeners(const ChangeListeners&) = delete;
    ChangeListeners& operator=(const ChangeListeners&) = delete;

    void Add(std::function<void()> listener) { Append(std::move(listener)); }
    [[nodiscard]] Subscription Subscribe(std::function<void()> listener) {
        return Subscription(entries_, Append(std::move(listener)));
    }

    // Calls the listeners present when it starts, skipping those removed on the way.
    void Notify() const {
        const Entries snapshot = *entries_;
        for (const Entry& entry : snapshot) {
            const bool present = std::any_of(entries_->begin(), entries_->end(),
                                             [&entry](const Entry& e) { return e.id == entry.id; });
            if (present) (*entry.call)();
        }
    }
    std::size_t Count() const { return entries_->size(); }

private:
    std::uint64_t Append(std::function<void()> listener) {
        entries_->push_back({++lastId_, std::make_shared<std::function<void()>>(std::move(listener))});
        return lastId_;
    }

    std::shared_ptr<Entries> entries_ = std::make_shared<Entries>();
    std::uint64_t lastId_ = 0;
};

}  // namespace sv
