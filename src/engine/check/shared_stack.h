#pragma once

// A stack whose copies share what they hold in common. The check follows each way
// through an IF or SWITCH with a copy of what holds at its head (the loops open, the
// names declared); a copy costs nothing here, and a push or pop makes a new top for the
// copy alone, so that code nested deep costs no more than flat code. Entries are freed
// one by one, never by a recursion as deep as the stack.

#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>

namespace tarnwell {

template <typename T>
class SharedStack {
  struct Node {
    T value;                     // the entry
    std::shared_ptr<Node> below; // the entries below it
    std::size_t size = 0;        // the number of entries from here down
  };

 public:
  // Walks the entries from the top down.
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    Iterator() = default;
    explicit Iterator(const Node* node) : node_(node) {}
    const T& operator*() const { return node_->value; }
    const T* operator->() const { return &node_->value; }
    Iterator& operator++() {
      node_ = node_->below.get();
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    // Equal where two stacks share the rest: the same entries from here down.
    friend bool operator==(const Iterator&, const Iterator&) = default;
    // The number of entries from here down.
    std::size_t size() const { return node_ == nullptr ? 0 : node_->size; }

   private:
    const Node* node_ = nullptr;  // the entry, null past the bottom
  };

  SharedStack() = default;
  SharedStack(const SharedStack&) = default;
  SharedStack(SharedStack&&) noexcept = default;
  SharedStack& operator=(const SharedStack& other) {
    std::shared_ptr<Node> kept = other.top_;
    release(std::exchange(top_, std::move(kept)));
    return *this;
  }
  SharedStack& operator=(SharedStack&& other) noexcept {
    if (this != &other) release(std::exchange(top_, std::move(other.top_)));
    return *this;
  }
  ~SharedStack() { release(std::move(top_)); }

  bool empty() const { return top_ == nullptr; }
  std::size_t size() const { return top_ == nullptr ? 0 : top_->size; }
  const T& top() const { return top_->value; }
  void push(T value) {
    const std::size_t size = this->size() + 1;
    top_ = std::make_shared<Node>(Node{std::move(value), std::move(top_), size});
  }
  void pop() {
    std::shared_ptr<Node> old = std::exchange(top_, top_->below);
    release(std::move(old));
  }
  Iterator begin() const { return Iterator(top_.get()); }
  Iterator end() const { return Iterator(nullptr); }

 private:
  // Frees the entries no other stack shares, from the top down.
  static void release(std::shared_ptr<Node> node) {
    while (node != nullptr && node.use_count() == 1) node = std::move(node->below);
  }

  std::shared_ptr<Node> top_;  // the top entry, null when empty
};

}  // namespace tarnwell
