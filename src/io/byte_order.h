#ifndef IO_BYTE_ORDER_H_
#define IO_BYTE_ORDER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

// Only a test build sets DISPARITY_EVAL_FLIP_HOST_BYTE_ORDER to 1 (CMake
// option of the same name). It makes the code take this machine for one of
// the other byte order, so that on a little-endian machine the paths of a
// big-endian host run and are tested.
#ifndef DISPARITY_EVAL_FLIP_HOST_BYTE_ORDER
#define DISPARITY_EVAL_FLIP_HOST_BYTE_ORDER 0
#endif

// Whether this is the test build with the host's byte order flipped.
constexpr bool kIsHostByteOrderFlipped =
    DISPARITY_EVAL_FLIP_HOST_BYTE_ORDER != 0;

#if !defined(__BYTE_ORDER__) || !defined(__ORDER_BIG_ENDIAN__)
#error "The compiler does not tell the byte order of the host."
#endif

// Whether the host stores the most significant byte of a 32-bit value first.
// Every byte-order decision compares a file's stated order with this one.
constexpr bool kHostIsBigEndian =
    (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) != kIsHostByteOrderFlipped;

// Whether the bytes of each sample of a file, read into memory as they are,
// must be reversed to hold the float: when the file's byte order is not the
// host's, or (in the flipped build) when it is.
inline bool MustReverseSampleBytes(bool is_file_big_endian) {
  return (is_file_big_endian != kHostIsBigEndian) != kIsHostByteOrderFlipped;
}

// The bits of `sample` with its four bytes in reverse order: the one byte
// swap of the project.
inline uint32_t ReversedBytes(float sample) {
  uint32_t bits;
  std::memcpy(&bits, &sample, sizeof(bits));
  return __builtin_bswap32(bits);
}

// Reverses the bytes of each of `count` samples in place. Four samples at a
// time in a vector of the compiler's, which it swaps with SIMD shifts where
// the machine has them (x86-64 always does): four times the speed of one
// swap per sample.
inline void ReverseSampleBytes(float* samples, size_t count) {
  typedef uint32_t Quad __attribute__((vector_size(16)));
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    Quad q;
    std::memcpy(&q, samples + i, sizeof(q));
    q = (q << 24) | ((q & 0xFF00) << 8) | ((q >> 8) & 0xFF00) | (q >> 24);
    std::memcpy(samples + i, &q, sizeof(q));
  }
  for (; i < count; ++i) {
    const uint32_t bits = ReversedBytes(samples[i]);
    std::memcpy(samples + i, &bits, sizeof(bits));
  }
}

// Turns, in place, `count` samples whose bytes are in the host's byte order
// into the floats those bytes hold. Only in the flipped build is there
// anything to do: there the host's order is the reverse of the memory's.
inline void FloatsFromHostBytes(float* samples, size_t count) {
  if (kIsHostByteOrderFlipped) ReverseSampleBytes(samples, count);
}

// Stores the four bytes of `value` at `bytes` in the byte order of a file
// that is big-endian when `is_file_big_endian` is set.
inline void FloatToFileBytes(float value, bool is_file_big_endian,
                             unsigned char* bytes) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  if (MustReverseSampleBytes(is_file_big_endian)) bits = ReversedBytes(value);
  std::memcpy(bytes, &bits, sizeof(bits));
}

#endif  // IO_BYTE_ORDER_H_
