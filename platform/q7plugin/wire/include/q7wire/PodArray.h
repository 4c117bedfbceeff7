// An array of plain values that is not zero-filled on allocation, so the memory of a large mesh
// array is touched only once, by whoever fills it. It either owns its memory or views part of a
// block shared with other arrays (a mesh received in one piece).
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

namespace q7wire {

template <typename T>
class PodArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PodArray() = default;
    explicit PodArray(size_t count) : size_(count)
    {
        if (count) {
            std::shared_ptr<T[]> storage(new T[count]);
            data_ = storage.get();
            storage_ = std::move(storage);
        }
    }
    PodArray(const T* source, size_t count) : PodArray(count)
    {
        if (count)
            std::memcpy(data_, source, count * sizeof(T));
    }
    // A view of `count` values at `data`, kept alive by `owner`.
    PodArray(std::shared_ptr<void> owner, T* data, size_t count) : data_(data), size_(count), storage_(std::move(owner)) {}
    PodArray(PodArray&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)), storage_(std::move(other.storage_))
    {
    }
    PodArray& operator=(PodArray&& other) noexcept
    {
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        storage_ = std::move(other.storage_);
        return *this;
    }

    T* data() { return data_; }
    const T* data() const { return data_; }
    size_t size() const { return size_; }
    size_t bytes() const { return size_ * sizeof(T); }
    bool empty() const { return size_ == 0; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

    friend bool operator==(const PodArray& a, const PodArray& b)
    {
        return a.size_ == b.size_ && (a.size_ == 0 || std::memcmp(a.data_, b.data_, a.bytes()) == 0);
    }

private:
    T* data_ = nullptr;
    size_t size_ = 0;
    std::shared_ptr<void> storage_;
};

} // namespace q7wire
