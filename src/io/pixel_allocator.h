#ifndef IO_PIXEL_ALLOCATOR_H_
#define IO_PIXEL_ALLOCATOR_H_

#include <sys/mman.h>

#include <cstddef>
#include <new>
#include <vector>

// Buffers of at least this many bytes are aligned to it and advised to the
// kernel as candidates for huge pages.
constexpr size_t kHugePageBytes = size_t{2} << 20;

// Gives the pages of a big buffer back to the kernel before the buffer is
// freed. The batch tool's workers free their buffers close together near
// the end of a run: munmap frees the pages under the process's memory
// map lock held for writing, one worker after another, while MADV_DONTNEED
// frees them under the lock held for reading, side by side, and leaves the
// munmap that follows no page to free. Only whole pages of `bytes` go.
inline void ReleasePages(void* memory, size_t bytes) {
  madvise(memory, bytes / 4096 * 4096, MADV_DONTNEED);
}

// An allocator for pixel buffers that a reader fills at once: resize leaves
// new elements uninitialised instead of zeroing them (which, on memory fresh
// from the kernel, is a second pass over every page), and a big buffer is
// placed on huge pages where the kernel allows, so that it takes one fault
// per 2 MiB instead of one per 4 KiB. A failed allocation runs the
// new-handler, as operator new does.
template <typename T>
struct PixelAllocator {
  using value_type = T;

  PixelAllocator() = default;
  template <typename U>
  PixelAllocator(const PixelAllocator<U>&) {}

  T* allocate(size_t count) {
    // The vector has checked `count` against max_size().
    const size_t bytes = count * sizeof(T);
    if (bytes < kHugePageBytes) {
      return static_cast<T*>(::operator new(bytes));
    }
    void* memory = ::operator new (bytes, std::align_val_t{kHugePageBytes});
    // Only advice: without it the buffer works the same, on small pages.
    madvise(memory, bytes, MADV_HUGEPAGE);
    return static_cast<T*>(memory);
  }

  void deallocate(T* memory, size_t count) {
    const size_t bytes = count * sizeof(T);
    if (bytes < kHugePageBytes) {
      ::operator delete(memory);
      return;
    }
    ReleasePages(memory, bytes);
    ::operator delete (memory, std::align_val_t{kHugePageBytes});
  }

  // Value-initialisation (resize, the one-argument constructor) leaves the
  // element as it was; every other construction is the usual one.
  template <typename U>
  void construct(U* element) noexcept {
    ::new (static_cast<void*>(element)) U;
  }
  template <typename U, typename... Arguments>
  void construct(U* element, Arguments&&... arguments) {
    ::new (static_cast<void*>(element))
        U(static_cast<Arguments&&>(arguments)...);
  }
};

template <typename T, typename U>
bool operator==(const PixelAllocator<T>&, const PixelAllocator<U>&) {
  return true;
}
template <typename T, typename U>
bool operator!=(const PixelAllocator<T>&, const PixelAllocator<U>&) {
  return false;
}

// The samples of a map: a vector whose resize does not zero.
using FloatPixels = std::vector<float, PixelAllocator<float>>;

#endif  // IO_PIXEL_ALLOCATOR_H_
