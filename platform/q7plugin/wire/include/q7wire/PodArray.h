// An owning array of plain values that is not zero-filled on allocation, so the memory of a large
// mesh array is touched only once, by whoever fills it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>

namespace q7wire {

template <typename T>
class PodArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PodArray() = default;
    explicit PodArray(size_t count) : data_(count ? new T[count] : nullptr), size_(count) {}
    PodArray(const T* source, size_t count) : PodArray(count)
    {
        if (count)
            std::memcpy(data_.get(), source, count * sizeof(T));
    }
    PodArray(PodArray&&) noexcept = default;
    PodArray& operator=(PodArray&&) noexcept = default;

    T* data() { return data_.get(); }
    const T* data() const { return data_.get(); }
    size_t size() const { return size_; }
    size_t bytes() const { return size_ * sizeof(T); }
    bool empty() const { return size_ == 0; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    const T* begin() const { return data_.get(); }
    const T* end() const { return data_.get() + size_; }

    friend bool operator==(const PodArray& a, const PodArray& b)
    {
        return a.size_ == b.size_ && (a.size_ == 0 || std::memcmp(a.data(), b.data(), a.bytes()) == 0);
    }

private:
    std::unique_ptr<T[]> data_;
    size_t size_ = 0;
};

} // namespace q7wire
