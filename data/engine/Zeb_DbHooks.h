#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// Unsubscribes its hook when destroyed (or reset). Every list the hook was
// copied into (a clone that took the hooks over) drops it at the same time,
// so a window that dies before or after its table never leaves a hook behind
// that calls into it.
class DbSubscription {
public:
    DbSubscription() = default;
    DbSubscription(DbSubscription &&) noexcept = default;
    DbSubscription &operator=(DbSubscription &&) noexcept = default;
    DbSubscription(const DbSubscription &) = delete;
    DbSubscription &operator=(const DbSubscription &) = delete;

    void reset() { token_.reset(); }
    bool active() const { return bool(token_); }

private:
    template <typename Result, typename Subject> friend class DbHookList;
    explicit DbSubscription(std::shared_ptr<int> token) : token_(std::move(token)) {}
    std::shared_ptr<int> token_;
};

// The subscribers of one event, called in the order they subscribed. Two kinds
// of entries: those with an owner key stay until the owner replaces them (the
// database module's own handlers, set once however often a table is opened),
// those from subscribe() live as long as their DbSubscription. Copying a list
// copies its entries, which is how a clone takes the hooks over.
template <typename Result, typename Subject> class DbHookList {
public:
    using Hook = std::function<Result(Subject &)>;

    [[nodiscard]] DbSubscription subscribe(Hook hook)
    {
        auto token = std::make_shared<int>(0);
        entries_.push_back({std::move(hook), token, nullptr});
        return DbSubscription(std::move(token));
    }

    // Sets the entry of `owner`, replacing the one it set before.
    void set(const void *owner, Hook hook)
    {
        for (Entry &entry : entries_) {
            if (entry.owner == owner) {
                entry.hook = std::move(hook);
                return;
            }
        }
        entries_.push_back({std::move(hook), {}, owner});
    }

    explicit operator bool() const
    {
        for (const Entry &entry : entries_) {
            if (entry.live())
                return true;
        }
        return false;
    }

    // Calls every live hook on a snapshot, so hooks may subscribe or
    // unsubscribe while they run. For "before" events (Result bool) the first
    // hook that answers false vetoes the operation and ends the round.
    Result operator()(Subject &subject)
    {
        prune();
        if (entries_.empty()) {
            if constexpr (std::is_same_v<Result, bool>)
                return true;
            else
                return;
        }
        const std::vector<Entry> snapshot = entries_;
        for (const Entry &entry : snapshot) {
            if (!entry.live())
                continue;
            if constexpr (std::is_same_v<Result, bool>) {
                if (!entry.hook(subject))
                    return false;
            } else {
                entry.hook(subject);
            }
        }
        if constexpr (std::is_same_v<Result, bool>)
            return true;
    }

private:
    struct Entry {
        Hook hook;
        std::weak_ptr<int> token; // expired once the subscription is gone
        const void *owner;
        bool live() const { return owner || !token.expired(); }
    };

    void prune()
    {
        std::erase_if(entries_, [](const Entry &entry) { return !entry.live(); });
    }

    std::vector<Entry> entries_;
};
